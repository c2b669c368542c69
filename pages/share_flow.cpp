/*
 * Takes one share from the dialog to the reported answer. Run() gathers the input and builds the
 * whole request body on the calling thread, then a background job does the exchange and its
 * completion leads to Answered(). The job's running state is what Sharing() reports, and
 * ShowSharing() brings both buttons in line with each start, finish or cancel.
 */
#include "pages/share_flow.h"

#include <QPushButton>
#include <utility>

#include "pages/share_dialog.h"
#include "pages/share_succeed_dialog.h"
#include "store/report.h"
#include "widgets/qt_text.h"

namespace vexa {

// The button's present text is saved as the one to restore after a share. The page owns the new
// button, but its click handler captures this flow, which must therefore still exist whenever the
// button can be clicked.
ShareFlow::ShareFlow(QWidget* page, QPushButton* shareButton, std::string configPath,
                     QString tooOftenMessage)
    : page_(page),
      share_(shareButton),
      cancel_(new QPushButton(QStringLiteral("取消"), page)),
      shareText_(shareButton->text()),
      configPath_(std::move(configPath)),
      tooOftenMessage_(std::move(tooOftenMessage)),
      job_(page) {
  cancel_->setObjectName(QStringLiteral("cancelShare"));
  cancel_->setToolTip(QStringLiteral("停止这次分享"));
  cancel_->setAutoDefault(false);
  cancel_->hide();
  QObject::connect(cancel_, &QPushButton::clicked, page, [this] { Cancel(); });
}

// Nothing is sent until the dialog is confirmed and `build` has returned a request. `build` is
// called after the dialog closes and only within this call, while `afterExchange` is moved into
// the job's completion and must stay valid until then.
void ShareFlow::Run(const GameCatalogue& catalogue,
                    const std::function<std::optional<ShareRequest>()>& build,
                    std::function<void()> afterExchange) {
  if (Sharing()) return;  // one share at a time
  std::string author, remark;
  if (AskAuthorAndRemark) {
    if (!AskAuthorAndRemark(author, remark)) return;
  } else {
    CMatchShareDlg dialog(configPath_, page_);
    if (dialog.exec() != QDialog::Accepted) return;
    author = dialog.Author();
    remark = dialog.Remark();
  }
  std::optional<ShareRequest> request = build();
  if (!request) return;
  request->Author = author;
  request->Remark = remark;

  const ShareSettings settings = ShareSettings::Load(configPath_);
  // The body is finished here so that the job needs neither the catalogue, held only by reference,
  // nor the page. The job gets its own copies of the settings and limits, so changing Limits later
  // does not affect the exchange under way.
  std::string body = ShareBody(catalogue, settings, std::move(*request));
  job_.Start<ShareResult>(
      [settings, body = std::move(body), limits = Limits](const std::atomic<bool>& cancelled) {
        return ExchangeShare(settings, body, limits, &cancelled);
      },
      [this, settings, afterExchange = std::move(afterExchange)](ShareResult result) {
        // The buttons are restored first because Answered() may open a modal dialog; otherwise the
        // page would still read "分享中…" behind it.
        ShowSharing(false);
        Answered(result, settings, afterExchange);
      });
  ShowSharing(true);
}

// Besides dropping the answer, the job's cancel flag is handed to ExchangeShare() by address, so
// the exchange can see it while running.
void ShareFlow::Cancel() {
  if (!Sharing()) return;
  job_.Cancel();
  ShowSharing(false);
}

// ButtonsChanged runs last, so the page sees the buttons in their new state.
void ShareFlow::ShowSharing(bool sharing) {
  share_->setText(sharing ? QStringLiteral("分享中…") : shareText_);
  share_->setEnabled(!sharing);
  cancel_->setVisible(sharing);
  if (ButtonsChanged) ButtonsChanged();
}

// The status is reported and `afterExchange` has run before any dialog or message, so the page is
// up to date while the user reads it. A published answer is itself the address to show; a failed
// one is worded together with the settings and limits used.
void ShareFlow::Answered(const ShareResult& result, const ShareSettings& settings,
                         const std::function<void()>& afterExchange) {
  ReportStatus(result);
  if (afterExchange) afterExchange();
  switch (ClassifyAnswer(result.Answer)) {
    case ShareOutcome::Published: {
      const QString address = FromLocal(result.Answer);
      if (ShowPublished) {
        ShowPublished(address);
      } else {
        CShareSucceedDlg dialog(QStringLiteral("分享成功"),
                                QStringLiteral("分享成功，请到以下网址查看你分享的配装："), address,
                                page_);
        dialog.exec();
      }
      break;
    }
    case ShareOutcome::TooFrequent:
      ReportMessage(ToLocalText(tooOftenMessage_));
      break;
    case ShareOutcome::Failed:
      ReportMessage(ShareFailedMessage(result, settings, Limits));
      break;
  }
}

}  // namespace vexa
