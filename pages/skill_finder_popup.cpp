#include "pages/skill_finder_popup.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vexa {

SkillFinderPopup::SkillFinderPopup(Matcher matcher, QWidget* parent)
    : QFrame(parent, Qt::Popup), matcher_(std::move(matcher)) {
  setObjectName(QStringLiteral("skillFinder"));
  setFrameShape(QFrame::StyledPanel);
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("finderText"));
  text_->setPlaceholderText(QStringLiteral("拼音首字母、技能或技能系统"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("finderList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(text_);
  layout->addWidget(list_);
  connect(text_, &QLineEdit::textEdited, this, &SkillFinderPopup::Refill);
  connect(list_, &QListWidget::currentRowChanged, this, &SkillFinderPopup::Highlight);
  connect(list_, &QListWidget::itemClicked, this, [this] {
    if (!items_.empty()) Choose();
  });
  text_->installEventFilter(this);
}

void SkillFinderPopup::Show(QComboBox* picker, const QString& text) {
  if (!isVisible() || picker_ != picker) {
    picker_ = picker;
    original_ = picker->currentIndex();
    chosen_ = false;
    setFixedWidth(std::max(picker->width() * 2, 260));
    move(picker->mapToGlobal(QPoint(0, picker->height())));
    show();
  }
  text_->setText(text);
  text_->setFocus();
  Refill(text);
}

QString SkillFinderPopup::Typed() const { return text_->text(); }

QStringList SkillFinderPopup::Rows() const {
  QStringList rows;
  for (int r = 0; r < list_->count(); ++r) rows << list_->item(r)->text();
  return rows;
}

void SkillFinderPopup::Refill(const QString& text) {
  items_ = matcher_(text);
  {
    const QSignalBlocker block(list_);
    list_->clear();
    for (int item : items_) list_->addItem(picker_ ? picker_->itemText(item) : QString());
    if (items_.empty()) {
      // Said in the list's place; it cannot be chosen.
      auto* none = new QListWidgetItem(QStringLiteral("没有匹配的技能"), list_);
      none->setFlags(Qt::NoItemFlags);
    }
  }
  // As tall as its rows, up to a dozen, so that it hides little of the page.
  const int rowHeight = std::max(list_->sizeHintForRow(0), list_->fontMetrics().height() + 2);
  const int shown = std::clamp(static_cast<int>(items_.size()), 1, 12);
  list_->setFixedHeight(shown * rowHeight + 2 * list_->frameWidth() + 2);
  adjustSize();
  // The first answer is chosen at once, as the quick jump chooses it; with no answer the picker
  // holds what it held before the finder opened, not an answer to fewer letters.
  if (!items_.empty()) {
    list_->setCurrentRow(0);
  } else if (picker_) {
    picker_->setCurrentIndex(original_);
  }
}

void SkillFinderPopup::Highlight(int row) {
  if (picker_ && row >= 0 && static_cast<size_t>(row) < items_.size()) {
    picker_->setCurrentIndex(items_[row]);
  }
}

void SkillFinderPopup::Choose() {
  chosen_ = true;
  hide();
}

void SkillFinderPopup::hideEvent(QHideEvent* event) {
  // Closed without a choice (Esc, a click elsewhere): the picker keeps what it held.
  if (!chosen_ && picker_) picker_->setCurrentIndex(original_);
  if (picker_) picker_->setFocus();
  QFrame::hideEvent(event);
  if (picker_) emit Closed(picker_);
}

bool SkillFinderPopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched != text_ || event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const int rows = static_cast<int>(items_.size());
  if (key == Qt::Key_Down || key == Qt::Key_Up) {
    if (rows > 0) {
      const int row = list_->currentRow() + (key == Qt::Key_Down ? 1 : -1);
      list_->setCurrentRow(std::clamp(row, 0, rows - 1));
    }
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (rows > 0) Choose();  // nothing answers: nothing to keep
    return true;
  }
  if (key == Qt::Key_Escape) {
    hide();
    return true;
  }
  return false;
}

}  // namespace vexa
