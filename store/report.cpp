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

void ReportMessage(const std::string& gbkText) {
  ReportFunction fn;
  {
    std::lock_guard<std::mutex> lock(ReporterMutex());
    fn = Reporter();
  }
  if (fn) {
    fn(gbkText);
    return;
  }
  std::fprintf(stderr, "%s\n", ToUtf8(gbkText).c_str());
}

}  // namespace vexa
