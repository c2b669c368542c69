// The share flow of the two share buttons: the share dialog, then the build the page names, the
// exchange with the share service, and the answer: the success dialog, "too often", or
// "分享失败".
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "share/share_form.h"

class QWidget;

namespace vexa {

class CMatchDatabase;

struct ShareFlow {
  std::string ConfigPath;   // config.ini: the service, the probe address, the author name
  QString TooOftenMessage;  // the pages word "-2" differently
  // Replace the two dialogs, for tests: the first fills author and remark and returns false for
  // a dialog not confirmed; the second receives the page address.
  std::function<bool(std::string& author, std::string& remark)> AskAuthorAndRemark;
  std::function<void(const QString& address)> ShowPublished;
};

// Runs the flow from `page`. `build` gives the build to share (author and remark left empty),
// or nothing when the page has no build selected: then nothing is sent and nothing said.
// `afterExchange` runs once the service has answered, whatever the answer.
void RunShareFlow(QWidget* page, CMatchDatabase& db, const ShareFlow& flow,
                  const std::function<std::optional<ShareRequest>()>& build,
                  const std::function<void()>& afterExchange = {});

}  // namespace vexa
