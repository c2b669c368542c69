// The skill finder of a skill picker: a small pop-up under the picker with the text typed so far
// and the skills that answer to it (pinyin initials, name or skill-system name). The first is
// chosen as the quick jump chooses it; Up and Down choose another, Enter or a click keeps the
// choice and closes, Esc goes back to what the picker held. A text that nothing answers to says
// "没有匹配的技能", gives the picker back what it held, and Enter then does nothing.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <vector>
class QLineEdit;
class QListWidget;

namespace vexa {

class SkillFinderPopup : public QFrame {
  Q_OBJECT
 public:
  // The picker items that answer to a text: their indexes, best first.
  using Matcher = std::function<std::vector<int>(const QString& typed)>;

  SkillFinderPopup(Matcher matcher, QWidget* parent);

  // Opens under `picker` with `text`, or, already open for it, takes `text` as typed so far.
  void Show(QComboBox* picker, const QString& text);
  // Keeps the choice and closes.
  void Choose();
  // The text typed so far; the list's rows (for tests).
  QString Typed() const;
  QStringList Rows() const;
  // The picker it is open for, or nullptr.
  QComboBox* Picker() const { return isVisible() ? picker_.data() : nullptr; }

 signals:
  // The finder closed over `picker`, with or without a choice.
  void Closed(QComboBox* picker);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Refill(const QString& text);
  void Highlight(int row);

  Matcher matcher_;
  QPointer<QComboBox> picker_;
  int original_ = 0;
  bool chosen_ = false;
  std::vector<int> items_;  // picker item index per row
  QLineEdit* text_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace vexa
