/*
 * Gathers typed letters into initials, has the caller's lookup turn them into a name, and selects
 * the matching item of a combo box. The time of the last letter decides whether a letter extends
 * the initials or replaces them, so callers pass times of one clock.
 */
#include "pages/quick_jump.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <chrono>

#include "widgets/qt_text.h"

namespace vexa {

qint64 SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int SelectItemStartingWith(QComboBox* box, const QString& text) {
  if (text.isEmpty()) return -1;
  int found = -1;
  for (int i = 1; i < box->count() && found < 0; ++i) {
    if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) found = i;
  }
  // Item 0 comes last: with "Ab" and "Ac", the text "a" selects index 1.
  if (found < 0 && box->count() > 0 && box->itemText(0).startsWith(text, Qt::CaseInsensitive)) {
    found = 0;
  }
  if (found >= 0) {
    box->setCurrentIndex(found);
    if (box->view()->isVisible()) box->view()->setCurrentIndex(box->model()->index(found, 0));
  }
  return found;
}

void CloseListKeepingChoice(QComboBox* box, const QObject* keyTarget) {
  int selected = box->currentIndex();
  // The row highlighted in the open list is not yet the box's own index, so it is read before the
  // popup closes.
  if (keyTarget == box->view() && box->view()->currentIndex().isValid()) {
    selected = box->view()->currentIndex().row();
  }
  box->hidePopup();
  box->setCurrentIndex(selected);
}

QChar TypedInitial(const QKeyEvent& key) {
  const QString text = key.text();
  if (text.size() != 1 || text[0] < QLatin1Char('a') || text[0] > QLatin1Char('z') ||
      (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    return {};
  }
  return text[0];
}

QString QuickJump::Gather(QChar letter, qint64 nowMs, bool* started) {
  // Letters at 1000 and 3000 ms belong together, as a pause of exactly 2000 still counts; one at
  // 5001 starts afresh.
  const bool fresh = nowMs - lastLetterMs_ > kQuickJumpPauseMs;
  if (fresh) {
    initials_ = letter;
  } else {
    initials_ += letter;
  }
  lastLetterMs_ = nowMs;
  if (started) *started = fresh;
  return initials_;
}

void QuickJump::Type(QComboBox* box, QChar letter, qint64 nowMs, const Lookup& lookup) {
  bool openList = false;
  Gather(letter, nowMs, &openList);
  SelectItemStartingWith(box, FromLocal(lookup(ToLocalText(initials_))));
  if (openList && !box->view()->isVisible()) box->showPopup();
}

}  // namespace vexa
