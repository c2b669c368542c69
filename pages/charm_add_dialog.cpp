/*
 * Adds charms from the form's texts and filters the keys and mouse presses of its controls before
 * they act on them. The filter notes when the confirm button was pressed, and Add, run by the
 * click that follows, uses that time to drop the second half of a double-click. After an add the
 * page is told and the owned charms are read again, while the fields keep their contents.
 */
#include "pages/charm_add_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

#include "store/match_database.h"

namespace vexa {

CDefStoneAddDlg::CDefStoneAddDlg(CMatchDatabase& db, std::array<QuickJump, 2>& quickJumps,
                                 std::function<qint64()> clock, std::function<void()> added,
                                 QWidget* parent)
    : CharmForm(db, QStringLiteral("添加守护石"), QStringLiteral("添加"), parent),
      db_(db),
      quickJumps_(quickJumps),
      clock_(std::move(clock)),
      added_(std::move(added)) {
  setObjectName(QStringLiteral("charmAddDialog"));
  setModal(false);
  slots_->setText(QStringLiteral("0"));
  points1_->setText(QStringLiteral("0"));
  points2_->setText(QStringLiteral("0"));
  name_->setText(QStringLiteral("我的护石"));
  connect(confirm_, &QPushButton::clicked, this, &CDefStoneAddDlg::Add);
  // Keys are seen before the controls get them, also in the skill lists' pop-ups.
  for (QObject* watched : std::initializer_list<QObject*>{
           this, grade_, skill1_, skill2_, skill1_->view(), skill2_->view(), slots_, points1_,
           points2_, name_, confirm_, cancel_}) {
    watched->installEventFilter(this);
  }
  ReadOwnedCharms(0);
}

void CDefStoneAddDlg::Add() {
  // The press time is used up here, so a later click made without the mouse sees -1 and is not
  // measured against an old press.
  const qint64 pressedAt = std::exchange(pressedAt_, -1);
  // With an interval of 400 ms and an add pressed at 1000, a press at 1300 is dropped. `addedAt_`
  // stays 1000, so a press at 1450 adds again.
  if (pressedAt >= 0 && addedAt_ >= 0 &&
      pressedAt - addedAt_ < QApplication::doubleClickInterval()) {
    return;  // the second click of a double-click
  }
  addedAt_ = pressedAt;
  const Texts texts = Entered();
  db_.AddDefStone(texts.Name, texts.Grade, texts.Slots, texts.Skill1, texts.Points1, texts.Skill2,
                  texts.Points2);
  if (added_) added_();
  ReadOwnedCharms(0);  // the charm just added is now one the player owns
}

bool CDefStoneAddDlg::eventFilter(QObject* watched, QEvent* event) {
  // Qt delivers the second press of a double-click as MouseButtonDblClick, so both types are
  // timed. Returning false lets the button still handle the press and emit its click.
  if (watched == confirm_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    pressedAt_ = static_cast<qint64>(static_cast<QMouseEvent*>(event)->timestamp());
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // An open pop-up receives the keys itself, so its view counts as the skill list it belongs to.
  const int skill = watched == skill1_ || watched == skill1_->view()   ? 0
                    : watched == skill2_ || watched == skill2_->view() ? 1
                                                                       : -1;
  QComboBox* box = skill == 0 ? skill1_ : skill == 1 ? skill2_ : nullptr;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter closes a skill list keeping its selection, and never adds.
    if (box) CloseListKeepingChoice(box, watched);
    return true;
  }
  const QChar letter = TypedInitial(*key);
  // Letters typed outside the skill lists fall through to their control, so the name can still be
  // typed. A non-null `box` also means `skill` is 0 or 1, a valid index below.
  if (box && !letter.isNull()) {
    quickJumps_[skill].Type(box, letter, clock_(), [this](const std::string& initials) {
      return db_.FindSkillRankNameByKeyWord(initials);
    });
    return true;
  }
  return false;
}

}  // namespace vexa
