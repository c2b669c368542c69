// CEquipMatchSaveDlg: asks for the name and the remark of a build to be saved.
#pragma once

#include <QDialog>
#include <string>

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

// Asks with the dialog: false when it was not closed with OK. The remark keeps its line breaks
// as "\r\n"; both texts come back in GBK.
bool AskBuildNameAndRemark(QWidget* parent, std::string& name, std::string& remark);

}  // namespace vexa
