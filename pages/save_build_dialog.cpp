/*
 * Asks for a build's name and remark in a fixed-size modal dialog. AskBuildNameAndRemark runs it
 * and, once confirmed, converts both texts to the local encoding for the caller. Either text may
 * be empty.
 */
#include "pages/save_build_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "widgets/dialog_units.h"
#include "widgets/qt_text.h"

namespace vexa {

CEquipMatchSaveDlg::CEquipMatchSaveDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("收藏配装"));
  // Size and positions are given in dialog units, so a control that is moved must still fit within
  // 194 by 130.
  setFixedSize(DialogSize(this, 194, 130));
  auto* nameLabel = new QLabel(QStringLiteral("配装名称："), this);
  PlaceInDialogUnits(nameLabel, 10, 10, 50, 10);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("nameBox"));
  PlaceInDialogUnits(name_, 60, 8, 124, 14);
  auto* remarkLabel = new QLabel(QStringLiteral("备注："), this);
  PlaceInDialogUnits(remarkLabel, 10, 30, 50, 10);
  remark_ = new QPlainTextEdit(this);
  remark_->setObjectName(QStringLiteral("remarkBox"));
  PlaceInDialogUnits(remark_, 60, 28, 124, 70);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("confirm"));
  // Enter in the name box confirms; in the remark box it starts a new line.
  ok->setDefault(true);
  PlaceInDialogUnits(ok, 44, 106, 50, 14);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  PlaceInDialogUnits(cancel, 100, 106, 50, 14);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CEquipMatchSaveDlg::BuildName() const { return name_->text(); }

QString CEquipMatchSaveDlg::Remark() const { return remark_->toPlainText(); }

bool AskBuildNameAndRemark(QWidget* parent, std::string& name, std::string& remark) {
  CEquipMatchSaveDlg dialog(parent);
  // On cancel or close, the caller's name and remark keep their values.
  if (dialog.exec() != QDialog::Accepted) return false;
  name = ToLocalText(dialog.BuildName());
  QString typed = dialog.Remark();
  // The text box separates lines with a bare "\n", while the remark is handed over with "\r\n":
  // "a\nb" grows from three characters to four.
  typed.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  remark = ToLocalText(typed);
  return true;
}

}  // namespace vexa
