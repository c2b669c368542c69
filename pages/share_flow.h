// The share flow of the two share buttons: the share dialog, then the build the page names, the
// exchange with the share service off the UI thread, and the answer: the success dialog, "too
// often", or "分享失败" with the reason on a second line. While a share is under way the share
// button reads "分享中…" and takes no click, and a "取消" button beside it ends the share at once:
// nothing more is said of it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pages/background_job.h"
#include "share/share_client.h"
#include "transfer/share_form.h"

class QPushButton;
class QWidget;

namespace vexa {

class GameCatalogue;

class ShareFlow {
 public:
  // `shareButton` is the page's "分享配装"; the flow makes the "取消" button (object name
  // "cancelShare", hidden until a share is under way), which the page puts beside it.
  ShareFlow(QWidget* page, QPushButton* shareButton, std::string configPath,
            QString tooOftenMessage);

  QPushButton* CancelButton() const { return cancel_; }

  // Runs the flow. `build` gives the build to share (author and remark left empty), or nothing
  // when the page has no build selected: then nothing is sent and nothing said. `afterExchange`
  // runs once the service has answered, whatever the answer (not for a cancelled share).
  void Run(const GameCatalogue& catalogue,
           const std::function<std::optional<ShareRequest>()>& build,
           std::function<void()> afterExchange = {});
  // Ends a share under way: its answer is dropped and the buttons are as before.
  void Cancel();
  bool Sharing() const { return job_.Running(); }

  const std::string& ConfigPath() const { return configPath_; }

  // Replace the two dialogs, for tests: the first fills author and remark and returns false for
  // a dialog not confirmed; the second receives the page address.
  std::function<bool(std::string& author, std::string& remark)> AskAuthorAndRemark;
  std::function<void(const QString& address)> ShowPublished;
  // Replaces the exchange's bounds, for tests.
  ShareLimits Limits;
  // Called after the share buttons changed (a share started or ended), so that the page can
  // set what else depends on them.
  std::function<void()> ButtonsChanged;

 private:
  void ShowSharing(bool sharing);
  void Answered(const ShareResult& result, const ShareSettings& settings,
                const std::function<void()>& afterExchange);

  QWidget* page_;
  QPushButton* share_;
  QPushButton* cancel_;
  QString shareText_;
  std::string configPath_;
  QString tooOftenMessage_;
  BackgroundJob job_;
};

}  // namespace vexa
