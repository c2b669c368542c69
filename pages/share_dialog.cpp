/*
 * Collects an author and a remark, each held to a byte limit in GBK while the user types. Handlers
 * on both fields cut an overlong text with CutToGbkBytes(), Confirm() refuses empty fields and
 * stores the author, and Author() and Remark() give the converted texts to the caller.
 */
#include "pages/share_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "share/share_settings.h"
#include "store/report.h"
#include "widgets/qt_text.h"

namespace vexa {

// Converts one character at a time and stops before the one that would pass the limit. For "ab中文"
// and 5 bytes it counts 1, 2, 4; the last character would make 6, so "ab中" is returned.
QString CutToGbkBytes(const QString& text, size_t maxBytes) {
  size_t used = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    // A surrogate pair is taken as one step, so the cut cannot leave half a character; a high
    // surrogate at the very end of the text counts alone.
    const qsizetype next = end + (text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1);
    const size_t bytes = ToLocalText(text.mid(end, next - end)).size();
    if (used + bytes > maxBytes) break;
    used += bytes;
    end = next;
  }
  return text.left(end);
}

CMatchShareDlg::CMatchShareDlg(std::string configPath, QWidget* parent)
    : QDialog(parent), configPath_(std::move(configPath)) {
  setWindowTitle(QStringLiteral("分享"));
  setObjectName(QStringLiteral("shareDialog"));
  author_ = new QLineEdit(this);
  author_->setObjectName(QStringLiteral("author"));
  remark_ = new QPlainTextEdit(this);
  remark_->setObjectName(QStringLiteral("remark"));
  // Tab moves to the next control instead of putting a tab into the remark.
  remark_->setTabChangesFocus(true);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("confirm"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CMatchShareDlg::Confirm);

  // Texts that grow past their limit are cut back at once, whole characters only.
  connect(author_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString cut = CutToGbkBytes(text, kMaxAuthorBytes);
    // This emits textChanged again, but the cut text already fits, so the nested call changes
    // nothing and the recursion ends.
    if (cut != text) author_->setText(cut);
  });
  connect(remark_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = remark_->toPlainText();
    const QString cut = CutToGbkBytes(text, kMaxRemarkBytes);
    if (cut == text) return;
    // Replacing the whole text puts the cursor at the start; it is moved to the end so that typing
    // goes on where it was. The test above ends the nested call.
    remark_->setPlainText(cut);
    remark_->moveCursor(QTextCursor::End);
  });

  const std::string stored = ReadAuthorName(configPath_);
  // The handlers are already connected, so a stored name over the limit is cut like typed text.
  if (stored != "\t") author_->setText(FromLocal(stored));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("作者："), this));
  layout->addWidget(author_);
  layout->addWidget(new QLabel(QStringLiteral("说明(最多36字)："), this));
  layout->addWidget(remark_);
  layout->addWidget(ok, 0, Qt::AlignRight);
  resize(320, 220);
}

std::string CMatchShareDlg::Author() const { return ToLocalText(author_->text()); }

// The editor gives line breaks as "\n"; they are widened to "\r\n" before the conversion to GBK.
std::string CMatchShareDlg::Remark() const {
  QString text = remark_->toPlainText();
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return ToLocalText(text);
}

// A refusal leaves the dialog open with both texts in place.
void CMatchShareDlg::Confirm() {
  if (author_->text().isEmpty() || remark_->toPlainText().isEmpty()) {
    ReportMessage(ToLocalText(QStringLiteral("作者和说明都不能为空")));
    return;
  }
  // A failed write only means the name is not offered next time.
  WriteAuthorName(configPath_, Author());
  accept();
}

}  // namespace vexa
