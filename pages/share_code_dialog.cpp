/*
 * Handles share codes in both directions. The import dialog decodes its field again at each text
 * change and keeps either a build, shown in the details panel, or none, with the reason in the
 * state label; saving is possible only while a build is held. The CopyShareCode() overloads encode
 * a build to the clipboard, the saved-row one by first converting the row and then calling the
 * other.
 */
#include "pages/share_code_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "pages/build_details_panel.h"
#include "store/match_database.h"
#include "store/report.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/qt_text.h"

namespace vexa {

CImportCodeDlg::CImportCodeDlg(CMatchDatabase& db, const QString& initial, QWidget* parent)
    : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("导入分享码"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(QStringLiteral("把别人给你的分享码粘贴在这里："), this));
  code_ = new QLineEdit(this);
  code_->setObjectName(QStringLiteral("code"));
  code_->setPlaceholderText(QStringLiteral("BT1…"));
  column->addWidget(code_);
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("codeState"));
  state_->setWordWrap(true);
  column->addWidget(state_);
  details_ = new BuildDetailsPanel(db.Catalogue(),
                                   {.Needs = true,
                                    .Wording = DetailsWording::FavouritesPage,
                                    .BoxTitle = QStringLiteral("详细信息")},
                                   this);
  details_->Totals()->setMinimumWidth(details_->Totals()->WidthForColumns());
  details_->Description()->setReadOnly(true);
  column->addWidget(details_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  save_ = new QPushButton(QStringLiteral("保存"), this);
  save_->setObjectName(QStringLiteral("saveCode"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("cancelCode"));
  // Keeps Enter from choosing "取消"; ReadCode() decides whether "保存" is the default button.
  cancel->setAutoDefault(false);
  buttons->addWidget(save_);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(save_, &QPushButton::clicked, this, &CImportCodeDlg::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(code_, &QLineEdit::textChanged, this, &CImportCodeDlg::ReadCode);
  resize(DialogSize(this, 320, 250));
  code_->setText(initial);
  // setText() emits no change when `initial` is empty, so this call is what sets the hint and
  // disables "保存" in that case. It must come after all the controls exist.
  ReadCode();
}

// The old result is dropped before anything is read, so each way out that finds no build leaves
// build_ empty and the details cleared. Surrounding blanks from pasting are trimmed, and
// FindShareCode() picks the code out of the remaining text.
void CImportCodeDlg::ReadCode() {
  details_->Clear();
  build_.reset();
  const QString text = code_->text().trimmed();
  if (text.isEmpty()) {
    state_->setText(
        QStringLiteral("分享码以BT开头，可以在“配装收藏”或“装备搭配”页用“复制分享码”得到。"));
  } else {
    const Result<CodedBuild> read =
        DecodeShareCode(db_.Catalogue(), FindShareCode(text.toStdString()));
    if (!read.IsOk()) {
      state_->setText(FromLocal(read.Message()));
    } else {
      build_ = *read;
      // Kept in a member because the details panel goes on referring to it after this function
      // returns; a local would leave it dangling.
      shown_ = MakeSavedBuild(db_.Catalogue(), SavedRowOf(*build_));
      state_->setText(QStringLiteral("配装名称：%1%2")
                          .arg(FromLocal(shown_.Row.Name),
                               shown_.Row.Remark.empty()
                                   ? QString()
                                   : QStringLiteral("    备注：") + FromLocal(shown_.Row.Remark)));
      details_->Show(shown_.Value);
    }
  }
  // Enter in the code field therefore saves only when there is a build to save.
  save_->setEnabled(build_.has_value());
  save_->setDefault(build_.has_value());
}

// Callable from outside as well as from the button, hence the test for a build. AddCodedBuild()
// returns 0 on success; otherwise the dialog stays open with the code still in the field.
void CImportCodeDlg::Save() {
  if (!build_) return;
  if (AddCodedBuild(db_, *build_) == 0) accept();
}

namespace {

// `why` is already in the local encoding, so only the fixed lead-in is converted before the two
// are joined.
void ReportNoCode(const std::string& why) {
  ReportMessage(ToLocalText(QStringLiteral("这个配装无法写成分享码：")) + why);
}

}  // namespace

// A build that cannot be encoded leaves the clipboard as it was. The note appears at the lower
// left corner of `near`, which must not be null.
void CopyShareCode(const CodedBuild& build, QWidget* near) {
  const Result<std::string> code = EncodeShareCode(build);
  if (!code.IsOk()) {
    ReportNoCode(code.Message());
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(*code));
  QToolTip::showText(near->mapToGlobal(QPoint(0, near->height())),
                     QStringLiteral("分享码已复制：%1").arg(QString::fromStdString(*code)), near);
}

void CopyShareCode(const SavedBuildRow& row, QWidget* near) {
  const Result<CodedBuild> build = BuildOfSavedRow(row);
  if (build.IsOk()) {
    CopyShareCode(*build, near);
  } else {
    ReportNoCode(build.Message());
  }
}

}  // namespace vexa
