// CExtraSkillsDlg (追加技能): what else still fits the request the matching page's controls
// state: each skill system the request does not name with its highest skill that the search
// still finds a build for when it is added. The work runs off the UI thread while the dialog
// shows how many systems are done and lists each skill as its system is done; 停止 ends it early
// (what was found so far stays listed), and a double-click on a row (or Enter) hands that skill
// to the page. The list is ordered by skill system or by points, and a filter keeps the skills
// whose names hold its text.
//
// Controls by object name: request, progress, extraFilter, extraSort, extraSkills, caption,
// stopExtra, closeExtra.
#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/extra_skills.h"
#include "engine/match_condition.h"
#include "pages/background_job.h"
#include "pages/ui_relay.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vexa {

class CCoolListCtrl;
class GameCatalogue;
struct SkillPointTables;

class CExtraSkillsDlg : public QDialog {
  Q_OBJECT
 public:
  // Starts the work at once. `catalogue` and `tables` are read from the work's threads and must
  // outlive the dialog; `player` holds the lists already read for `condition`, and
  // `inputsIncomplete` says that reading them failed.
  CExtraSkillsDlg(const GameCatalogue& catalogue, const SkillPointTables& tables,
                  MatchCondition condition, PlayerLists player, bool inputsIncomplete,
                  QWidget* parent = nullptr);
  // Stops the work and waits for it.
  ~CExtraSkillsDlg() override;

  // Called with the GBK name of a skill the player double-clicks; true when the page took it.
  // The list was found for the request without it, so the caption then says so.
  std::function<bool(const std::string& skillName)> OnChosen;

  // "停止": the work ends at its next check and the systems done so far are listed.
  void Stop();
  bool Running() const { return job_.Running(); }
  // Every skill found so far, by skill system once the work has ended.
  const std::vector<ExtraSkill>& Skills() const { return found_; }

 protected:
  // Closing the dialog (关闭, Esc, the window's frame) stops the work.
  void done(int result) override;
  // Enter on the list chooses its selected row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Finished(ExtraSkillsOutcome outcome);
  void ChooseRow(int row);
  // Lists found_ through the filter in the chosen order, keeping the selected skill selected.
  void Refill();

  bool inputsIncomplete_;
  std::atomic<bool> stop_{false};
  std::vector<ExtraSkill> found_;
  std::vector<size_t> rows_;  // list row -> index in found_
  QLabel* caption_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QComboBox* sort_ = nullptr;
  CCoolListCtrl* list_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  // Declared last: the work's thread, which posts through progressRelay_ and reads stop_, is
  // joined before they go.
  UiRelay progressRelay_;
  BackgroundJob job_;
};

}  // namespace vexa
