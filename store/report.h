// The one place through which the system shows a message to the player.
//
// The program installs a reporting function at start: the desktop application shows a modal
// message box with a single OK button, the command-line tool writes to stderr, tests record
// the texts. Texts are GBK, like every text inside the system.
#pragma once

#include <functional>
#include <string>

namespace vexa {

using ReportFunction = std::function<void(const std::string& gbkText)>;

// Installs `fn` as the reporting function and returns the one it replaces. Without an
// installed function, messages go to stderr in UTF-8.
ReportFunction InstallReporter(ReportFunction fn);

// Shows `gbkText` and returns when the player has acknowledged it. May be called from any
// thread; the installed function decides how to reach the player from there.
void ReportMessage(const std::string& gbkText);

}  // namespace vexa
