// CDefStoneAddDlg: adds charms to the storage. It does not block the page and stays open with
// its contents, so that several charms can be added in a row. Enter adds nothing; lower-case
// letters typed into a skill list jump to a skill system by its pinyin initials. The second
// click of a double-click on "添加" adds nothing (timed by when the player pressed, not by when
// the press was handled).
#pragma once

#include <array>
#include <functional>

#include "pages/charm_form.h"
#include "pages/quick_jump.h"

namespace vexa {

class CDefStoneAddDlg : public CharmForm {
  Q_OBJECT
 public:
  // The quick jumps of the two skill lists live with the page, so their letters outlast the
  // dialog; `clock` gives milliseconds; `added` runs after each charm that was stored.
  CDefStoneAddDlg(CMatchDatabase& db, std::array<QuickJump, 2>& quickJumps,
                  std::function<qint64()> clock, std::function<void()> added, QWidget* parent);

  // "添加": hands the texts to the store (which refuses a charm that breaks the rules, saying
  // why) and refreshes the page through `added`.
  void Add();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMatchDatabase& db_;
  std::array<QuickJump, 2>& quickJumps_;
  std::function<qint64()> clock_;
  std::function<void()> added_;
  // Event times (ms) of the press on "添加" being handled and of the one that last added; -1
  // when the click did not come from the mouse, or nothing was added yet.
  qint64 pressedAt_ = -1;
  qint64 addedAt_ = -1;
};

}  // namespace vexa
