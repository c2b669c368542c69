// The desktop program's reporting function: every message of the system as a modal message
// box, a notice with OK and a question with Yes and No.
#pragma once

#include "store/report.h"

namespace vexa {

// Installs the message boxes as the reporting function. Messages from another thread wait
// until the user-interface thread has shown them.
void InstallMessageBoxes();

}  // namespace vexa
