// The quick jump of a drop-down list: letters typed within two seconds of each other gather
// into pinyin initials, the list opens at the first letter, and the first item that begins with
// the name the initials find is selected.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>

class QComboBox;
class QKeyEvent;
class QObject;

namespace vexa {

// Selects the first item of `box` whose text begins with `text` (ignoring case), searching from
// the second item on and then the first, as a Windows list does. An empty text or no such item
// selects nothing. Returns the index selected, or -1.
int SelectItemStartingWith(QComboBox* box, const QString& text);

// Enter pressed on `box` or on its open list (`keyTarget`): closes the list keeping the item
// chosen there.
void CloseListKeepingChoice(QComboBox* box, const QObject* keyTarget);

// The lower-case letter a key press types ('a' to 'z', no Ctrl or Alt), or a null QChar.
QChar TypedInitial(const QKeyEvent& key);

// Letters typed further apart than this start the initials afresh.
constexpr qint64 kQuickJumpPauseMs = 2000;

// The steady clock in milliseconds: the clock of quick jumps and of the guards against
// double-clicks.
qint64 SteadyMilliseconds();

class QuickJump {
 public:
  // Finds the name (GBK) that GBK initials stand for; empty for none.
  using Lookup = std::function<std::string(const std::string& initials)>;

  // Takes `letter`, typed into `box` at `nowMs`: a letter more than kQuickJumpPauseMs after the
  // last one starts new initials and opens the list.
  void Type(QComboBox* box, QChar letter, qint64 nowMs, const Lookup& lookup);

  // The initials after `letter`, typed at `nowMs`, by the same rule; `started` tells whether
  // they start afresh.
  QString Gather(QChar letter, qint64 nowMs, bool* started = nullptr);
  // Takes over text typed elsewhere (the skill finder's box) as the initials so far.
  void Set(const QString& initials, qint64 nowMs) {
    initials_ = initials;
    lastLetterMs_ = nowMs;
  }

 private:
  QString initials_;
  qint64 lastLetterMs_ = 0;
};

}  // namespace vexa
