// Why a search found nothing, as the matching page and the command-line tool say it.
#pragma once

#include <string>

namespace vexa {

struct NoBuildExplanation;

// The explanation as a few lines of GBK text ("\r\n" between them). When builds exist among
// every wearable piece, the text says so first and ends that line with `strongestHint` (GBK),
// which tells how this front end lists them (a button, a command-line option).
std::string ExplanationText(const NoBuildExplanation& explanation,
                            const std::string& strongestHint);

}  // namespace vexa
