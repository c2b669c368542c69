// CCharmNeededDlg: the charms that would make a request work (engine/charm_needed.h), found off
// the UI thread and listed by slot count, weakest first; the one chosen goes into the 守护石仓库
// with the grade chosen here. It does not block the page. Object names: neededCharms,
// neededGrade, addNeeded, neededState.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "engine/charm_needed.h"
#include "engine/search_inputs.h"
#include "pages/background_job.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vexa {

class CMatchDatabase;
struct SkillPointTables;

class CCharmNeededDlg : public QDialog {
  Q_OBJECT
 public:
  // `inputs`: the request's, read on this thread; their charm is left out.
  CCharmNeededDlg(CMatchDatabase& db, const SkillPointTables& tables, SearchInputs inputs,
                  QWidget* parent);
  ~CCharmNeededDlg() override;

  bool Running() const { return job_.Running(); }
  const std::vector<NeededCharm>& Listed() const { return listed_; }
  // "添加到守护石仓库": the selected charm, with the chosen grade, named after what it holds.
  void AddSelected();

 private:
  void Show(const CharmNeededOutcome& outcome);

  CMatchDatabase& db_;
  const SkillPointTables& tables_;
  SearchInputs inputs_;
  QLabel* state_ = nullptr;
  QListWidget* list_ = nullptr;
  QComboBox* grade_ = nullptr;
  QPushButton* add_ = nullptr;
  std::vector<NeededCharm> listed_;  // row for row
  BackgroundJob job_;
};

}  // namespace vexa
