// CEquipMatchSaveDlg: asks for the name and the remark of a build to be saved.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace vexa {

class CEquipMatchSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CEquipMatchSaveDlg(QWidget* parent = nullptr);
  QString BuildName() const;
  QString Remark() const;
  QLineEdit* NameBox() const { return name_; }
  QPlainTextEdit* RemarkBox() const { return remark_; }

 private:
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* remark_ = nullptr;
};

}  // namespace vexa
