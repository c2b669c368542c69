/*
 * Runs one search at a time and shows what it finds, with the options panel as the source of each
 * request and the session as the owner of the builds. SearchStart hands the request to the session
 * together with a relay, which brings progress and the final results back to ShowProgress and
 * SearchFinished. From there FillResultTable, OnResultSelected and OnPlanSelected run in a chain,
 * so table, plan list and description describe the same build. Table rows index the session's
 * results and plan rows index shownPlans_, so each pair must change together. PieceMenuAt stores
 * the clicked piece, which AddToList and ExcludeSeries read later.
 */
#include "pages/equip_matcher_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <utility>

#include "engine/explanation.h"
#include "pages/build_actions.h"
#include "pages/build_details_panel.h"
#include "pages/charm_needed_dialog.h"
#include "pages/extra_skills_dialog.h"
#include "pages/match_relay.h"
#include "pages/page_index.h"
#include "pages/piece_menu.h"
#include "pages/results_panel.h"
#include "pages/search_options_panel.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/armour_lists.h"
#include "views/piece_series.h"
#include "views/results.h"
#include "views/saved_builds.h"
#include "views/skill_check.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/explorer.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {

// Creation order matters: actions_ is given details_, the saved layout needs the finished
// splitter, and Refresh needs options_.
CEquipMatcherDlg::CEquipMatcherDlg(CMatchDatabase& db, Settings settings, QWidget* parent)
    : QWidget(parent),
      db_(db),
      settings_(std::move(settings)),
      session_(db),
      relay_(this),
      balloon_(this) {
  // The options on the left, the results on the right, plans, totals and the overview below
  // them, behind a splitter the player can move.
  auto* page = new QHBoxLayout(this);
  options_ = new SearchOptionsPanel(db, this, this);
  connect(options_, &SearchOptionsPanel::SearchClicked, this, &CEquipMatcherDlg::SearchStart);
  connect(options_, &SearchOptionsPanel::StopClicked, this, &CEquipMatcherDlg::StopSearch);
  connect(options_, &SearchOptionsPanel::ExtraSkillsClicked, this,
          &CEquipMatcherDlg::ShowExtraSkills);
  connect(options_, &SearchOptionsPanel::CharmNeededClicked, this,
          &CEquipMatcherDlg::ShowCharmNeeded);
  connect(options_, &SearchOptionsPanel::CharmLinkClicked, this,
          [this] { emit ShowCharmPage(kCharmPage); });
  // ShowFilterPage is itself a signal, so the click is passed straight on to whoever listens to
  // the page.
  connect(options_, &SearchOptionsPanel::ListNoticeClicked, this,
          &CEquipMatcherDlg::ShowFilterPage);
  page->addWidget(options_);

  results_ = new ResultsPanel(this);
  connect(results_, &ResultsPanel::HeaderClicked, this, &CEquipMatcherDlg::SortResults);
  connect(results_, &ResultsPanel::SelectionChanged, this, &CEquipMatcherDlg::OnResultSelected);
  connect(results_, &ResultsPanel::CellMenuRequested, this,
          [this](int row, int column, const QPoint& global) {
            // exec blocks until the menu closes, and the unique_ptr keeps the menu alive for that
            // time. A cell without a piece gives nullptr and opens nothing.
            if (std::unique_ptr<QMenu> menu = PieceMenuAt(row, column)) menu->exec(global);
          });
  connect(results_, &ResultsPanel::CharmNeededRequested, this, &CEquipMatcherDlg::ShowCharmNeeded);
  connect(results_, &ResultsPanel::StrongestSearchRequested, this, [this] {
    // The ranking must be set first, because SearchStart reads it back from the options through
    // Request().
    options_->ChooseRanking(SearchRanking::Defence);
    SearchStart();
  });
  details_ = new BuildDetailsPanel(
      db.Catalogue(),
      {.Plans = true, .MinRows = kLowerListRows, .BoxTitle = QStringLiteral("配装信息一览")}, this);
  connect(details_, &BuildDetailsPanel::PlanSelected, this, &CEquipMatcherDlg::OnPlanSelected);
  // The actions get callbacks instead of values, so they ask for the build and the charm name at
  // the moment they need them. With no row selected the name is the session's own; otherwise it is
  // that of the row's charm, which can differ from row to row.
  actions_ = new BuildActions(
      db, this, details_, settings_.ConfigPath, [this] { return Selected(); },
      [this] {
        const int row = results_->SelectedRow();
        return row < 0 ? session_.CharmName() : session_.CharmNameAt(static_cast<size_t>(row));
      });

  split_ = Named(new QSplitter(Qt::Vertical, this), "resultsSplit");
  split_->setChildrenCollapsible(false);
  split_->addWidget(results_);
  split_->addWidget(details_);
  // The results take two thirds of what the window gives, the lists below no less than their
  // five rows.
  split_->setStretchFactor(0, 2);
  split_->setStretchFactor(1, 1);
  // Only the ratio of 2048 to 1024 counts, since QSplitter scales the sizes to the space it has.
  // RestoreSplit comes later, so that a stored split can replace this default.
  split_->setSizes({2 << 10, 1 << 10});
  page->addWidget(split_, 1);
  results_->RestoreColumnWidths(settings_.ResultColumns);
  settings_.RestoreSplit(split_);
  options_->Article()->Navigate(settings_.ArticleAddress);
  // Typing starts in the first picker whenever the page takes the focus.
  setFocusProxy(options_->Pickers().First());
  Refresh();
  FirstRunCheck();
  // Installed last, because the filter sees the events of the whole application and uses options_
  // on every key press.
  qApp->installEventFilter(this);
}

CEquipMatcherDlg::~CEquipMatcherDlg() {
  qApp->removeEventFilter(this);
  // The search must end before the members go: searchRelay_ is declared after session_ and is
  // therefore destroyed first, while a running worker could still call it. Renew then drops
  // reports that are already queued for this page.
  session_.Stop();
  relay_.Renew();
}

void CEquipMatcherDlg::Refresh() {
  std::optional<StoredCharm> used;
  db_.ReadUsedCharm(used);
  options_->ShowPlayerData(used.has_value(), ListLimitsNotice(db_));
}

void CEquipMatcherDlg::FirstRunCheck() {
  if (!settings_.FirstRun) return;
  // The page is the timer's context object, so no call comes if it is destroyed within the three
  // seconds. The hint is noted as given when the timer is set, not when the balloon appears.
  QTimer::singleShot(kSkillTipDelayMs, this, &CEquipMatcherDlg::ShowSkillTip);
  settings_.NoteFirstRunHintGiven();
}

void CEquipMatcherDlg::ShowSkillTip() {
  balloon_.Show(QStringLiteral("提示"),
                QStringLiteral("可输入技能拼音首字母,如：gjqh+回车,\n可快速跳到相关技能"),
                options_->Pickers().First(), this, CXBalloonMsg::kInformation, true, 10, true);
}

void CEquipMatcherDlg::SetClock(std::function<qint64()> clock) {
  options_->SetClock(std::move(clock));
}

// Returning true swallows the key. Keys of the pickers go to their own handler first, so the rule
// about Enter further down never reaches them.
bool CEquipMatcherDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  const int picker = options_->Pickers().PickerOf(watched);
  if (picker >= 0) return options_->Pickers().HandleKey(picker, watched, key);
  // Elsewhere on the page Enter does nothing.
  auto* widget = qobject_cast<QWidget*>(watched);
  // isAncestorOf is false for the page itself, hence the separate test. The filter also sees keys
  // of other windows and of objects that are no widgets; those must pass, or Enter would stop
  // working in dialogs.
  const bool inPage = widget && (widget == this || isAncestorOf(widget));
  return inPage && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

void CEquipMatcherDlg::ResetConditions() { options_->Pickers().Reset(); }

bool CEquipMatcherDlg::PutSkillInFirstEmptyPicker(const std::string& skillName) {
  return options_->Pickers().PutInFirstEmpty(skillName);
}

void CEquipMatcherDlg::ShowRequest(const SearchRequest& request) { options_->ShowRequest(request); }

QMenu* CEquipMatcherDlg::PresetMenu() const { return options_->PresetMenu(); }

// Starts from the request the controls state now and overwrites only what the build determines, so
// the ranking, for example, is kept. Weapon slots are clamped to 0..kMaxSlots, and a sex or
// occupation other than 1 becomes 0: a stored 2 is shown as 0.
void CEquipMatcherDlg::ShowSkillsOf(const Build& build) {
  SearchRequest request = options_->Request();
  MatchCondition& condition = request.Condition;
  condition.SkillNames = SkillsOfBuild(db_.Catalogue(), build);
  condition.WeaponSlotNum = std::clamp(build.WeaponSlots, 0, kMaxSlots);
  condition.AutoWeaponSlots = false;
  condition.NoDecorations = false;
  condition.Sex = build.Sex == 1 ? 1 : 0;
  condition.Occupation = build.Occupation == 1 ? 1 : 0;
  options_->ShowRequest(request);
}

// shownPlans_ is emptied along with the plan list, since Selected and OnPlanSelected use the plan
// row as an index into it. The actions are updated last, when no selection is left.
void CEquipMatcherDlg::ClearShownResults() {
  results_->Clear();
  details_->ClearPlans();
  details_->Clear();
  shownPlans_.clear();
  session_.Clear();
  results_->ShowSortMark(-1, false);
  actions_->Update();
}

void CEquipMatcherDlg::SearchStart() {
  ClearShownResults();
  // Whatever the last search said no longer describes the (empty) table.
  results_->SetCaption(QStringLiteral("搜索结果"));
  // The worker of an earlier search has ended (none starts while one runs), so its relay can go.
  auto relay = std::make_unique<MatchRelay>(
      relay_, relay_.Renew(), [this](int examined) { ShowProgress(examined); },
      [this](std::vector<MatchResult> found, std::optional<NoBuildExplanation> explanation) {
        SearchFinished(std::move(found), std::move(explanation));
      });
  // Read once, so that the search and the entry in the recent searches come from the same state of
  // the controls.
  const SearchRequest request = options_->Request();
  const Status started =
      session_.Start(request.Condition, request.Ranking, relay.get(), request.Key);
  // A refused request leaves the table empty and the controls idle; the new relay is freed on
  // return.
  if (!started.IsOk()) {
    ReportMessage(started.Message());
    return;
  }
  // Kept for 最近搜索; a failure has been reported and the search goes on.
  (void)db_.RecordRecentSearch(RequestText(request));
  // The session was given the bare pointer, so the page must keep the relay alive while the search
  // runs. Moving the unique_ptr does not change the object's address.
  searchRelay_ = std::move(relay);
  options_->ShowRunning(true);
  options_->Article()->Navigate(settings_.ArticleAddress);
}

void CEquipMatcherDlg::ShowExtraSkills() {
  const MatchCondition condition = options_->Condition();
  const Status checked = CheckRequestedSkills(db_.Catalogue(), condition.SkillNames);
  if (!checked.IsOk()) {
    ReportMessage(checked.Message());
    return;
  }
  // The lists are read here, on the thread that owns the database; the dialog's work reads
  // only the catalogue and the tables.
  CMatchEngine& engine = session_.Engine();
  SearchInputs prepared = PrepareSearch(db_, engine.Tables(), condition);
  // The old dialog is destroyed before the new one is built; a plain assignment would have both
  // alive for a moment. The unique_ptr owns the dialog although the page is also its Qt parent: it
  // is deleted with the members, before QWidget deletes the remaining children.
  extraSkills_.reset();
  extraSkills_ =
      std::make_unique<CExtraSkillsDlg>(db_.Catalogue(), engine.Tables(), condition,
                                        std::move(prepared.Player), prepared.Incomplete, this);
  // The result tells the dialog whether an empty picker was found for the skill.
  extraSkills_->OnChosen = [this](const std::string& name) {
    return PutSkillInFirstEmptyPicker(name);
  };
  extraSkills_->show();
}

void CEquipMatcherDlg::ShowCharmNeeded() {
  MatchCondition condition = options_->Condition();
  const Status checked = CheckRequestedSkills(db_.Catalogue(), condition.SkillNames);
  if (!checked.IsOk()) {
    ReportMessage(checked.Message());
    return;
  }
  // Each charm tried takes the place of the one in use.
  condition.UseStone = 0;
  condition.AllCharms = false;
  CMatchEngine& engine = session_.Engine();
  charmNeeded_.reset();
  // PrepareSearch must see the condition after both charm fields are cleared, otherwise the
  // player's own charm would enter the inputs.
  charmNeeded_ = std::make_unique<CCharmNeededDlg>(
      db_, engine.Tables(), PrepareSearch(db_, engine.Tables(), condition), this);
  charmNeeded_->show();
}

void CEquipMatcherDlg::StopSearch() { EndSearch(); }

// Also works when nothing runs: Stop then returns false and the caption stays neutral. If partial
// builds exist, FillResultTable replaces the caption set here with the session's own.
void CEquipMatcherDlg::EndSearch() {
  const bool wasSearching = session_.Stop();
  relay_.Renew();  // whatever the stopped search still had queued is dropped
  options_->ShowRunning(false);
  results_->SetCaption(wasSearching ? QStringLiteral("搜索结果：搜索已停止")
                                    : QStringLiteral("搜索结果："));
  // 最高防御 keeps the strongest builds it had met; the caption says they are not final.
  if (wasSearching && !session_.Results().empty()) FillResultTable();
}

// The order matters: EndSearch can fill the table with partial builds, so clearing has to follow
// it.
void CEquipMatcherDlg::CloseRequest() {
  actions_->Flow().Cancel();
  EndSearch();
  ClearShownResults();
  settings_.SaveLayout(results_->ColumnWidthsText(), split_);
}

void CEquipMatcherDlg::ShowProgress(int examined) {
  // A report queued before the stop can still arrive after it and must not overwrite the caption.
  // Otherwise 1234567 is shown as 1,234,567.
  if (session_.StopAsked()) return;
  // Counts run into the millions: grouped in threes, they read at a glance.
  results_->SetCaption(
      QStringLiteral("搜索中，已经扫描%1套配装").arg(QLocale(QLocale::English).toString(examined)));
}

void CEquipMatcherDlg::SearchFinished(std::vector<MatchResult> results,
                                      std::optional<NoBuildExplanation> explanation) {
  // The session must hold the results first, because FillResultTable reads them back from it.
  session_.Finish(std::move(results));
  FillResultTable();
  options_->ShowRunning(false);
  if (explanation) results_->ShowExplanation(*explanation);
}

void CEquipMatcherDlg::FillResultTable() {
  const int rows = results_->Fill(db_.Catalogue(), session_.Results(), session_.Charm());
  results_->SetCaption(FromLocal(session_.Caption(rows)));
  // Called directly so that the plans and details follow the new rows. It returns early when no
  // row is selected, which is why the focus is set again below.
  OnResultSelected();
  results_->Table()->setFocus();
}

void CEquipMatcherDlg::SortResults(int column) {
  QScrollBar* scroll = results_->Table()->horizontalScrollBar();
  const int at = scroll->value();
  // Sort returns false when there is nothing to show anew. After a real sort the table must be
  // refilled, because its rows index the session's reordered results. The horizontal position is
  // put back so that the clicked column stays in view.
  if (session_.Sort(column)) {
    results_->ShowSortMark(session_.SortColumn(), session_.SortDescending());
    FillResultTable();
  }
  scroll->setValue(at);
}

void CEquipMatcherDlg::OnResultSelected() {
  const int row = results_->SelectedRow();
  if (row < 0) return;
  details_->ClearPlans();
  // Replaced before the list is filled, so a plan selected from then on indexes the new plans.
  shownPlans_ = session_.PlansOf(row);
  const MatchResult& result = session_.Results()[row];
  // The slots are counted with this row's charm, not with one charm for the whole table.
  const int totalSlots = TotalSlots(db_.Catalogue(), result,
                                    session_.CharmAt(static_cast<size_t>(row)), result.WeaponSlots);
  details_->ShowPlans(MakePlanRows(db_.Catalogue(), shownPlans_, totalSlots));
  OnPlanSelected();
  results_->Table()->setFocus();
}

void CEquipMatcherDlg::OnPlanSelected() {
  const int row = results_->SelectedRow();
  if (row < 0) return;
  const int plan = details_->SelectedPlan();
  // With no plan selected the build is described without decorations. Selected is stricter: if
  // three plans are listed and none is chosen, the details still appear but it returns nothing.
  details_->Show(session_.BuildOf(row, plan >= 0 ? shownPlans_[plan] : DecoPlanEntries{}));
  actions_->Update();
}

// The part and id are kept in members because the menu's commands run after this returns. A row
// out of range or a column without a part resets both to -1, which makes AddToList and
// ExcludeSeries return at once.
std::unique_ptr<QMenu> CEquipMatcherDlg::PieceMenuAt(int row, int column) {
  if (row < 0 || row >= results_->Table()->rowCount() || ColumnPart(column) < 0) {
    popupPart_ = popupId_ = -1;
    return nullptr;
  }
  popupPart_ = ColumnPart(column);
  popupId_ = PieceIdsOf(session_.Results()[row].EquipIDs)[popupPart_];
  const PieceDetails piece = DescribePiece(db_.Catalogue(), popupPart_, popupId_);
  const bool known = db_.Catalogue().FindPiece(popupPart_, popupId_) != nullptr;
  return MakePieceMenu(
      this, piece, [this](bool fixed) { AddToList(fixed); }, known, [this] { ExcludeSeries(); });
}

void CEquipMatcherDlg::ExcludeSeries() {
  if (popupId_ < 1) return;
  const GameCatalogue& catalogue = db_.Catalogue();
  const std::string series = SeriesOf(catalogue, popupPart_, popupId_);
  const std::vector<ListedPiece> pieces = PiecesOfSeries(catalogue, series);
  if (pieces.empty()) return;
  std::vector<ListedPiece> excluded;
  db_.ReadExceptList(excluded);  // a failure has been reported; the count then says less
  // Counts the pieces of the series already excluded; the break keeps a piece listed twice from
  // counting twice. With five pieces in the series and two of them listed, the question names 5
  // and 2.
  int already = 0;
  for (const ListedPiece& piece : pieces) {
    for (const ListedPiece& listed : excluded) {
      if (listed.Part == piece.Part && listed.Id == piece.Id) {
        ++already;
        break;
      }
    }
  }
  const QString name = FromLocal(series);
  QString question =
      QStringLiteral("“%1”系列（各部位名称以“%1”开头的装备）共%2件，").arg(name).arg(pieces.size());
  if (already > 0) question += QStringLiteral("其中%1件已在排除列表里，").arg(already);
  question += QStringLiteral("确定全部加入排除列表吗？");
  if (!AskQuestion(ToLocalText(question))) return;
  int added = 0;
  // A non-zero result ends here without the success question. The number in that question is the
  // one the call reports in `added`, not the size of the series.
  if (AddManyToPieceList(db_, PieceList::Excluded, pieces, added) != 0) return;
  const QString done = QStringLiteral("已把%1件装备加入排除列表，是否重新搜索？").arg(added);
  if (AskQuestion(ToLocalText(done), ToLocalText(QStringLiteral("添加成功")))) SearchStart();
}

void CEquipMatcherDlg::AddToList(bool fixed) {
  if (popupId_ < 1) return;
  if (fixed) {
    db_.AddToFixedList(popupPart_, popupId_);
  } else {
    db_.AddToExceptList(popupPart_, popupId_);
  }
  const QString question = fixed ? QStringLiteral("添加到固定列表成功，是否重新搜索？")
                                 : QStringLiteral("添加到排除列表成功，是否重新搜索？");
  // On yes, the new search uses the options as they stand now, which may differ from those that
  // gave the shown results.
  if (AskQuestion(ToLocalText(question), ToLocalText(QStringLiteral("添加成功")))) SearchStart();
}

std::optional<Build> CEquipMatcherDlg::Selected() const {
  const int row = results_->SelectedRow();
  if (row < 0) return std::nullopt;
  const int plan = details_->SelectedPlan();
  if (plan < 0 && !shownPlans_.empty()) return std::nullopt;  // a plan must be chosen
  // A build that needs no decoration has no plan to pick: it goes with an empty one.
  return session_.BuildOf(row, plan >= 0 ? shownPlans_[plan] : DecoPlanEntries{});
}

}  // namespace vexa
