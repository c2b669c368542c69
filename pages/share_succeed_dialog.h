// CShareSucceedDlg: tells where the shared build can be seen. The address stays in an editable
// box so that it can be selected and copied; "查看" opens it (http and https addresses only) and
// closes, "关闭" closes.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace vexa {

class CShareSucceedDlg : public QDialog {
  Q_OBJECT
 public:
  CShareSucceedDlg(const QString& caption, const QString& label, const QString& address,
                   QWidget* parent = nullptr);

  // "查看".
  void View();

 private:
  QString address_;
};

}  // namespace vexa
