/*
 * Routes notices and questions through one process-wide function guarded by a mutex, falling back
 * to stderr when none is installed.
 */
#include "store/report.h"

#include <cstdio>
#include <mutex>

#include "store/encoding.h"

namespace vexa {
namespace {

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

ReportFunction& Reporter() {
  static ReportFunction reporter;
  return reporter;
}

}  // namespace

ReportFunction InstallReporter(ReportFunction fn) {
  std::lock_guard<std::mutex> lock(ReporterMutex());
  ReportFunction previous = std::move(Reporter());
  Reporter() = std::move(fn);
  return previous;
}

namespace {

bool Show(const Message& message) {
  ReportFunction fn;
  {
    // Only the copy is made under the lock. The call runs outside it, so a message box left open
    // blocks no other thread here, and a reporter may itself report or install another without
    // deadlocking.
    std::lock_guard<std::mutex> lock(ReporterMutex());
    fn = Reporter();
  }
  if (fn) return fn(message);
  std::fprintf(stderr, "%s\n", ToUtf8(message.Text).c_str());
  return false;
}

}  // namespace

void ReportMessage(const std::string& gbkText, const std::string& gbkCaption) {
  Show(Message{gbkText, gbkCaption, MessageKind::Notice});
}

bool AskQuestion(const std::string& gbkText, const std::string& gbkCaption) {
  return Show(Message{gbkText, gbkCaption, MessageKind::Question});
}

}  // namespace vexa
