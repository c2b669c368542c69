/*
 * Creates the buttons that act on the chosen build, disabled at first, and keeps their enabled
 * state in step with the choice. No build is stored here: every action asks the page through
 * `chosen_` when it runs, and does nothing when the answer is empty. Copying, saving and coding
 * the build run straight from the click, while sharing is handed to the ShareFlow, which reports
 * its changes back through Update. The page must therefore call Update whenever its choice
 * changes.
 */
#include "pages/build_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include "pages/build_details_panel.h"
#include "pages/save_build_dialog.h"
#include "pages/share_code_dialog.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/build_details.h"
#include "views/saved_builds.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {

BuildActions::BuildActions(CMatchDatabase& db, QWidget* page, BuildDetailsPanel* details,
                           const std::string& configPath, Chosen chosen, CharmName charmName)
    : QObject(page),
      db_(db),
      page_(page),
      chosen_(std::move(chosen)),
      charmName_(std::move(charmName)) {
  auto button = [page, this](const QString& text, const char* name, void (BuildActions::*slot)()) {
    auto* made = Named(new QPushButton(text, page), name);
    made->setAutoDefault(false);
    made->setEnabled(false);  // until a build is chosen
    connect(made, &QPushButton::clicked, this, slot);
    return made;
  };
  save_ = button(QStringLiteral("收藏配装"), "save", &BuildActions::Save);
  share_ = button(QStringLiteral("分享配装"), "share", &BuildActions::Share);
  copy_ = button(QStringLiteral("复制配装"), "copy", &BuildActions::Copy);
  copy_->setToolTip(QStringLiteral("把配装信息复制到剪贴板"));
  copyCode_ = button(QStringLiteral("复制分享码"), "copyCode", &BuildActions::CopyCode);
  copyCode_->setToolTip(QStringLiteral("把这个配装写成一行分享码，复制到剪贴板，发给别人就能导入"));
  shareFlow_ = std::make_unique<ShareFlow>(
      page, share_, configPath, QStringLiteral("您分享配装过于频繁，注意休息哦，注意休息哦"));
  // Update reads `shareFlow_`, so the hook is set only once the flow exists. Each change the flow
  // reports recomputes all four buttons.
  shareFlow_->ButtonsChanged = [this] { Update(); };
  // Two rows of buttons keep the box narrow; 取消 appears beside 分享配装 during a share.
  auto* keep = new QHBoxLayout;
  keep->addWidget(copy_);
  keep->addStretch();
  keep->addWidget(save_);
  auto* share = new QHBoxLayout;
  share->addWidget(copyCode_);
  share->addStretch();
  share->addWidget(share_);
  share->addWidget(shareFlow_->CancelButton());
  details->AddButtonRow(keep);
  details->AddButtonRow(share);
}

BuildActions::~BuildActions() = default;

void BuildActions::Update() {
  const bool chosen = chosen_().has_value();
  for (QPushButton* button : {save_, copy_, copyCode_}) button->setEnabled(chosen);
  // A running share blocks only this button; the other three stay usable meanwhile.
  share_->setEnabled(chosen && !shareFlow_->Sharing());
}

void BuildActions::Copy() {
  const std::optional<Build> chosen = chosen_();
  if (!chosen) return;
  const std::string text = ComposeCopyText(db_.Catalogue(), *chosen, charmName_());
  QGuiApplication::clipboard()->setText(FromLocalLines(text));
}

void BuildActions::Save() {
  if (!chosen_()) return;  // nothing to save: no dialog either
  std::string name, remark;
  if (SaveDialog) {
    if (!SaveDialog(name, remark)) return;
  } else if (!AskBuildNameAndRemark(page_, name, remark)) {
    return;
  }
  // The choice is read again after the dialog returns, so the build stored is the one chosen at
  // that moment. If the choice has gone by then, nothing is stored and the name and remark are
  // dropped.
  const std::optional<Build> chosen = chosen_();
  if (!chosen) return;
  // 0 means stored; for another result no message is shown from here.
  if (AddSavedBuild(db_, name, remark, *chosen) == 0) {
    ReportMessage(ToLocalText(QStringLiteral("收藏成功")));
  }
}

void BuildActions::CopyCode() {
  const std::optional<Build> chosen = chosen_();
  if (!chosen) return;
  CodedBuild build;
  build.Value = *chosen;
  CopyShareCode(build, copyCode_);
}

void BuildActions::Share() {
  // The flow gets a function instead of a build, and nullopt tells it that there is nothing to
  // share.
  shareFlow_->Run(db_.Catalogue(), [this]() -> std::optional<ShareRequest> {
    const std::optional<Build> chosen = chosen_();
    if (!chosen) return std::nullopt;
    ShareRequest request;
    request.Value = *chosen;
    return request;
  });
}

}  // namespace vexa
