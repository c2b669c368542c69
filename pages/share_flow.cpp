#include "pages/share_flow.h"

#include <QApplication>
#include <QCursor>

#include "pages/share_dialog.h"
#include "pages/share_succeed_dialog.h"
#include "share/share_client.h"
#include "store/match_database.h"
#include "store/report.h"
#include "widgets/qt_text.h"

namespace vexa {

void RunShareFlow(QWidget* page, CMatchDatabase& db, const ShareFlow& flow,
                  const std::function<std::optional<ShareRequest>()>& build,
                  const std::function<void()>& afterExchange) {
  std::string author, remark;
  if (flow.AskAuthorAndRemark) {
    if (!flow.AskAuthorAndRemark(author, remark)) return;
  } else {
    CMatchShareDlg dialog(flow.ConfigPath, page);
    if (dialog.exec() != QDialog::Accepted) return;
    author = dialog.Author();
    remark = dialog.Remark();
  }
  std::optional<ShareRequest> request = build();
  if (!request) return;
  request->Author = author;
  request->Remark = remark;

  // The window waits for the exchange, which its time-outs bound.
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const ShareResult result = ShareBuild(db.Catalogue(), ShareSettings::Load(flow.ConfigPath), *request);
  QApplication::restoreOverrideCursor();
  if (afterExchange) afterExchange();

  switch (ClassifyAnswer(result.Answer)) {
    case ShareOutcome::Published: {
      const QString address = FromLocal(result.Answer);
      if (flow.ShowPublished) {
        flow.ShowPublished(address);
      } else {
        CShareSucceedDlg dialog(QStringLiteral("分享成功"),
                                QStringLiteral("分享成功，请到以下网址查看你分享的配装："), address,
                                page);
        dialog.exec();
      }
      break;
    }
    case ShareOutcome::TooFrequent:
      ReportMessage(ToLocalText(flow.TooOftenMessage));
      break;
    case ShareOutcome::Failed:
      ReportMessage(ToLocalText(QStringLiteral("分享失败")));
      break;
  }
}

}  // namespace vexa
