// The form the add and the change dialog of a charm share: grade, two skill systems with their
// points, slots and a custom name, and two buttons. Below them, while the charm entered equals
// one the player owns (its name aside), a note names that charm.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "store/user_rows.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexa {

class CMatchDatabase;

class CharmForm : public QDialog {
  Q_OBJECT
 public:
  // The seven texts as the store takes them (GBK).
  struct Texts {
    std::string Name, Grade, Slots, Skill1, Points1, Skill2, Points2;
  };
  Texts Entered() const;

 protected:
  // Reads the charms owned (again, after one was added), to say below the form when the charm
  // entered equals one of them, the charm `exceptId` (the one being changed) aside.
  void ReadOwnedCharms(int exceptId);
  // The same with charms already read.
  void SetOwnedCharms(std::vector<StoredCharm> owned, int exceptId);

  // Fills the grade list with every grade, the skill lists with "无" and every skill system in
  // KeyWord order, and names the first button.
  CharmForm(CMatchDatabase& db, const QString& caption, const QString& confirmText,
            QWidget* parent);

  QComboBox* grade_ = nullptr;
  QComboBox* skill1_ = nullptr;
  QComboBox* skill2_ = nullptr;
  QLineEdit* slots_ = nullptr;
  QLineEdit* points1_ = nullptr;
  QLineEdit* points2_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;

 private:
  void ShowEqualCharm();

  CMatchDatabase& db_;
  std::vector<StoredCharm> owned_;
  int exceptId_ = 0;
  QLabel* equal_ = nullptr;  // "sameCharm"
};

}  // namespace vexa
