// CMatchShareDlg: asks for the author name and a short description before a build is shared.
// The author holds at most 20 bytes of GBK and the description 72 (36 Chinese characters);
// longer input is cut there, never inside a character. "确定" refuses an empty author or
// description, and stores the author in config.ini for the next time.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace vexa {

// The longest prefix of `text` whose GBK form takes at most `maxBytes` bytes.
QString CutToGbkBytes(const QString& text, size_t maxBytes);

class CMatchShareDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr size_t kMaxAuthorBytes = 20;
  static constexpr size_t kMaxRemarkBytes = 72;

  CMatchShareDlg(std::string configPath, QWidget* parent = nullptr);

  // The texts after "确定", in GBK.
  std::string Author() const;
  std::string Remark() const;

  // "确定".
  void Confirm();

 private:
  std::string configPath_;
  QLineEdit* author_ = nullptr;
  QPlainTextEdit* remark_ = nullptr;
};

}  // namespace vexa
