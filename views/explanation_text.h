// Why a search found nothing, as the matching page and the command-line tool say it.
#pragma once

#include <string>

namespace vexa {

struct NoBuildExplanation;

// The explanation as a few lines of GBK text ("\r\n" between them).
std::string ExplanationText(const NoBuildExplanation& explanation);

}  // namespace vexa
