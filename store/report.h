// The one place through which the system shows a message to the player.
//
// The program installs a reporting function at start: the desktop application shows a modal
// message box with a single OK button, the command-line tool writes to stderr, tests record
// the texts. Texts are GBK, like every text inside the system.
#pragma once

#include <functional>
#include <string>

namespace vexa {

// A notice has one OK button; a question has Yes and No. Message boxes carry no caption of
// their own unless one is given.
enum class MessageKind { Notice, Question };

struct Message {
  std::string Text;     // GBK
  std::string Caption;  // GBK; empty for none
  MessageKind Kind = MessageKind::Notice;
};

// Shows the message; for a question returns true when the player answered Yes. The return
// value of a notice is ignored.
using ReportFunction = std::function<bool(const Message& message)>;

// Installs `fn` as the reporting function and returns the one it replaces. Without an
// installed function, messages go to stderr in UTF-8 and questions are answered No.
ReportFunction InstallReporter(ReportFunction fn);

// Shows `gbkText` and returns when the player has acknowledged it. May be called from any
// thread; the installed function decides how to reach the player from there.
void ReportMessage(const std::string& gbkText, const std::string& gbkCaption = {});

// Asks a Yes/No question; true on Yes.
bool AskQuestion(const std::string& gbkText, const std::string& gbkCaption = {});

}  // namespace vexa
