#include "pages/equip_matcher_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <tuple>
#include <utility>

#include "engine/build_details.h"
#include "engine/results.h"
#include "engine/skill_check.h"
#include "pages/save_build_dialog.h"
#include "store/atoi.h"
#include "store/encoding.h"
#include "store/ini_file.h"
#include "store/match_database.h"
#include "store/report.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/explorer.h"
#include "widgets/hyper_link.h"
#include "widgets/qt_text.h"

namespace vexa {

// Hands the worker's two messages to the page as queued calls on the UI thread. One relay per
// search, so a message of an earlier search can never be taken for one of the current search.
class CEquipMatcherDlg::Relay : public MatchListener {
 public:
  Relay(CEquipMatcherDlg* page, int generation) : page_(page), generation_(generation) {}

  void OnMatchProgress(int examinedCount) override {
    CEquipMatcherDlg* page = page_;
    const int generation = generation_;
    QMetaObject::invokeMethod(
        page,
        [page, generation, examinedCount] {
          if (generation == page->generation_) page->ShowProgress(examinedCount);
        },
        Qt::QueuedConnection);
  }

  void OnMatchFinished(std::vector<MatchResult> results) override {
    CEquipMatcherDlg* page = page_;
    const int generation = generation_;
    auto list = std::make_shared<std::vector<MatchResult>>(std::move(results));
    QMetaObject::invokeMethod(
        page,
        [page, generation, list] {
          if (generation == page->generation_) page->SearchFinished(std::move(*list));
        },
        Qt::QueuedConnection);
  }

 private:
  CEquipMatcherDlg* page_;
  int generation_;
};

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Weapon-slot list items and the slot count each gives.
struct WeaponSlotItem {
  const char* Text;
  int Slots;
};
constexpr WeaponSlotItem kWeaponSlotItems[] = {
    {"武器孔·装饰品指定", 0}, {"自动", 0},     {"武器孔3", 3},      {"武器孔2", 2},
    {"武器孔1", 1},           {"无武器孔", 0}, {"不使用装饰品", 0},
};

const char* const kRarityItems[] = {"珍稀度", "8星（全）", "7星", "6星", "5星",
                                    "4星",    "3星",       "2星", "1星"};

// Two radio buttons side by side at `y` dialog units, exclusive of each other only.
std::pair<QRadioButton*, QRadioButton*> MakeRadioPair(QWidget* page, int y, const QString& first,
                                                      const QString& second) {
  auto* group = new QWidget(page);
  PlaceInDialogUnits(group, 15, y, 100, 12);
  auto* a = new QRadioButton(first, group);
  auto* b = new QRadioButton(second, group);
  a->setGeometry(DialogRect(page, 2, 0, 40, 12));
  b->setGeometry(DialogRect(page, 52, 0, 40, 12));
  return {a, b};
}

qint64 SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CEquipMatcherDlg::CEquipMatcherDlg(CMatchDatabase& db, Settings settings, QWidget* parent)
    : QWidget(parent), db_(db), settings_(std::move(settings)), engine_(db), balloon_(this) {
  clock_ = SteadyMilliseconds;
  BuildControls();
  Refresh();
  FirstRunCheck();
  qApp->installEventFilter(this);
}

CEquipMatcherDlg::~CEquipMatcherDlg() {
  qApp->removeEventFilter(this);
  StopAndWait();
}

void CEquipMatcherDlg::BuildControls() {
  setFixedSize(DialogSize(this, 620, 386));

  auto* options = new QGroupBox(Text("搜索选项"), this);
  PlaceInDialogUnits(options, 7, 7, 131, 367);

  // Skill pickers: item 0 asks for a choice, then every skill in KeyWord order. The GBK name
  // travels with each item, so the search gets the name exactly as stored.
  CQueryResult skills;
  db_.GetAllSkills(skills);
  const int pickerY[kSkillPickerCount] = {18, 34, 52, 69, 87, 103};
  for (int i = 0; i < kSkillPickerCount; ++i) {
    auto* picker = new QComboBox(this);
    picker->setObjectName(QStringLiteral("skill%1").arg(1001 + i));
    picker->addItem(Text("选择需要的技能"));
    skills.Rewind();
    while (skills.MoveNext()) {
      const std::string& name = skills.GetField("Name");
      picker->addItem(FromLocal(name), QByteArray::fromStdString(name));
    }
    picker->setMaxVisibleItems(20);
    PlaceInDialogUnits(picker, 15, pickerY[i], 92, 13);
    picker->view()->installEventFilter(this);
    skillPickers_[i] = picker;
  }

  weaponSlots_ = new QComboBox(this);
  for (const WeaponSlotItem& item : kWeaponSlotItems)
    weaponSlots_->addItem(Text(item.Text), item.Slots);
  PlaceInDialogUnits(weaponSlots_, 15, 119, 92, 13);
  rarity_ = new QComboBox(this);
  for (const char* item : kRarityItems) rarity_->addItem(Text(item));
  PlaceInDialogUnits(rarity_, 15, 135, 92, 13);

  // Two radio pairs, each in a group of its own.
  std::tie(blade_, gunner_) = MakeRadioPair(this, 152, Text("剑士"), Text("射手"));
  std::tie(male_, female_) = MakeRadioPair(this, 165, Text("男"), Text("女"));

  useCharm_ = new QCheckBox(Text("使用护石"), this);
  PlaceInDialogUnits(useCharm_, 17, 178, 48, 12);
  excludeArena_ = new QCheckBox(Text("排除竞技场装备"), this);
  PlaceInDialogUnits(excludeArena_, 17, 189, 110, 12);
  charmLink_ = new CHyperLink(Text("设置护石"), this);
  PlaceInDialogUnits(charmLink_, 67, 180, 35, 8);
  // Eight dialog units are shorter than a CJK line here: grow to one line so nothing is clipped.
  charmLink_->resize(charmLink_->width(),
                     std::max(charmLink_->height(), charmLink_->fontMetrics().height()));
  connect(charmLink_, &CHyperLink::clicked, this, [this] { emit ShowCharmPage(2); });

  search_ = new QPushButton(Text("搜索"), this);
  PlaceInDialogUnits(search_, 15, 204, 50, 14);
  stop_ = new QPushButton(Text("停止搜索"), this);
  PlaceInDialogUnits(stop_, 15, 204, 50, 14);
  reset_ = new QPushButton(Text("重置条件"), this);
  PlaceInDialogUnits(reset_, 73, 204, 50, 14);
  for (QPushButton* button : {search_, stop_, reset_}) button->setAutoDefault(false);
  connect(search_, &QPushButton::clicked, this, &CEquipMatcherDlg::SearchStart);
  connect(stop_, &QPushButton::clicked, this, &CEquipMatcherDlg::StopSearch);
  connect(reset_, &QPushButton::clicked, this, &CEquipMatcherDlg::ResetConditions);

  web_ = new CExplorer1(this);
  PlaceInDialogUnits(web_, 10, 222, 123, 148);

  resultsGroup_ = new QGroupBox(Text("搜索结果"), this);
  PlaceInDialogUnits(resultsGroup_, 144, 7, 469, 184);
  results_ = new CCoolListCtrl(this);
  results_->setObjectName(QStringLiteral("results"));
  PlaceInDialogUnits(results_, 150, 19, 456, 165);
  QStringList headers;
  for (const std::string& header : ResultColumnHeaders()) headers << FromLocal(header);
  results_->SetColumns(headers, {60, 120, 120, 120, 120, 120, 120, 70, 30, 30, 30, 30, 30});
  results_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(results_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &CEquipMatcherDlg::SortResults);
  connect(results_, &QTableWidget::itemSelectionChanged, this, &CEquipMatcherDlg::OnResultSelected);
  connect(results_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = results_->indexAt(pos);
    std::unique_ptr<QMenu> menu = PieceMenuAt(index.isValid() ? index.row() : -1, index.column());
    if (menu) menu->exec(results_->viewport()->mapToGlobal(pos));
  });

  auto* planGroup = new QGroupBox(Text("装饰品搭配方案"), this);
  PlaceInDialogUnits(planGroup, 144, 198, 256, 99);
  plans_ = new CCoolListCtrl(this);
  plans_->setObjectName(QStringLiteral("plans"));
  PlaceInDialogUnits(plans_, 149, 210, 245, 81);
  plans_->SetColumns({Text("装饰品"), Text("闲置孔")}, {280, 50});
  connect(plans_, &QTableWidget::itemSelectionChanged, this, &CEquipMatcherDlg::OnPlanSelected);

  auto* totalsGroup = new QGroupBox(Text("技能系统统计"), this);
  PlaceInDialogUnits(totalsGroup, 144, 300, 256, 74);
  totals_ = new CCoolListCtrl(this);
  totals_->setObjectName(QStringLiteral("totals"));
  PlaceInDialogUnits(totals_, 149, 312, 245, 58);
  totals_->SetColumns({Text("技能"), Text("值"), Text("技能"), Text("值")}, {100, 50, 100, 50});

  auto* overview = new QGroupBox(Text("配装信息一览"), this);
  PlaceInDialogUnits(overview, 409, 198, 204, 176);
  description_ = new QPlainTextEdit(this);
  description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  PlaceInDialogUnits(description_, 418, 210, 187, 137);
  save_ = new QPushButton(Text("收藏配装"), this);
  PlaceInDialogUnits(save_, 511, 353, 50, 14);
  share_ = new QPushButton(Text("分享配装"), this);
  PlaceInDialogUnits(share_, 453, 353, 50, 14);
  share_->setEnabled(false);  // sharing is not available in this version
  for (QPushButton* button : {save_, share_}) button->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, &CEquipMatcherDlg::SaveFavourite);

  // Group boxes lie beneath everything; the charm link above everything.
  for (QGroupBox* group : {options, resultsGroup_, planGroup, totalsGroup, overview})
    group->lower();
  charmLink_->raise();

  for (QComboBox* box : {weaponSlots_, rarity_}) box->setCurrentIndex(0);
  blade_->setChecked(true);
  male_->setChecked(true);
  useCharm_->setChecked(true);
  excludeArena_->setChecked(true);
  web_->Navigate(settings_.ArticleAddress);
  stop_->hide();
}

void CEquipMatcherDlg::Refresh() {
  CQueryResult used;
  db_.GetUsedDefStone(used);
  charmLink_->setVisible(used.Empty());
}

void CEquipMatcherDlg::FirstRunCheck() {
  const std::string first = ReadIniString(settings_.ConfigPath, "Config", "First", "notExist", 8);
  if (first != "notExist") return;
  QTimer::singleShot(kSkillTipDelayMs, this, &CEquipMatcherDlg::ShowSkillTip);
  // A failed write only means the hint comes again at the next start.
  WriteIniString(settings_.ConfigPath, "Config", "First", "0");
}

void CEquipMatcherDlg::ShowSkillTip() {
  balloon_.Show(Text("提示"), Text("可输入技能拼音首字母,如：dd+回车,\n可快速跳到相关技能"),
                skillPickers_[0], this, CXBalloonMsg::kInformation, true, 10, true);
}

int CEquipMatcherDlg::PickerOf(QObject* object) const {
  for (int i = 0; i < kSkillPickerCount; ++i) {
    if (object == skillPickers_[i] || object == skillPickers_[i]->view()) return i;
  }
  return -1;
}

bool CEquipMatcherDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int picker = PickerOf(watched);
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool inPage = picker >= 0 || (widget && (widget == this || isAncestorOf(widget)));
  if (!inPage) return false;

  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter closes a picker's list keeping the skill selected there, and does nothing else.
    if (picker >= 0) {
      QComboBox* box = skillPickers_[picker];
      int selected = box->currentIndex();
      if (watched == box->view() && box->view()->currentIndex().isValid()) {
        selected = box->view()->currentIndex().row();
      }
      box->hidePopup();
      box->setCurrentIndex(selected);
    }
    return true;
  }
  const QString text = key->text();
  if (picker >= 0 && text.size() == 1 && text[0] >= QLatin1Char('a') &&
      text[0] <= QLatin1Char('z') &&
      !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    return QuickJump(picker, text[0]);
  }
  return false;
}

bool CEquipMatcherDlg::QuickJump(int picker, QChar letter) {
  QComboBox* box = skillPickers_[picker];
  const qint64 now = clock_();
  bool openList = false;
  if (now - lastLetter_[picker] > 2000) {
    typed_[picker] = letter;
    openList = true;
  } else {
    typed_[picker] += letter;
  }
  lastLetter_[picker] = now;

  const std::string name = db_.FindSkillNameByKeyWord(ToLocalText(typed_[picker]));
  if (!name.empty()) {
    const QString wanted = FromLocal(name);
    int found = -1;
    for (int i = 1; i < box->count() && found < 0; ++i) {
      if (box->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) found = i;
    }
    if (found < 0 && box->itemText(0).startsWith(wanted, Qt::CaseInsensitive)) found = 0;
    if (found >= 0) {
      box->setCurrentIndex(found);
      if (box->view()->isVisible()) box->view()->setCurrentIndex(box->model()->index(found, 0));
    }
  }
  if (openList && !box->view()->isVisible()) box->showPopup();
  return true;  // the letter is taken: the list's own first-letter choice does not happen
}

void CEquipMatcherDlg::ResetConditions() {
  for (QComboBox* picker : skillPickers_) picker->setCurrentIndex(0);
}

void CEquipMatcherDlg::ClearShownResults() {
  {
    const QSignalBlocker blockResults(results_);
    const QSignalBlocker blockPlans(plans_);
    plans_->DeleteAllItems();
    results_->DeleteAllItems();
  }
  totals_->DeleteAllItems();
  description_->clear();
  rowResults_.clear();
  shownPlans_.clear();
  resultList_.clear();
}

void CEquipMatcherDlg::SearchStart() {
  chosenSkills_.clear();
  ClearShownResults();

  std::vector<std::string> names;
  for (QComboBox* picker : skillPickers_) {
    if (picker->currentIndex() <= 0) continue;
    names.push_back(picker->currentData().toByteArray().toStdString());
  }
  chosenSkills_ = names;
  condition_.SkillNames = names;
  const std::string conflict = FindSkillConflict(db_, names);
  if (!conflict.empty()) {
    ReportMessage(conflict);
    return;
  }

  condition_.WeaponSlotNum = weaponSlots_->currentData().toInt();
  const int rarity = rarity_->currentIndex();
  condition_.RareLevelCap = rarity <= 1 ? 8 : 9 - rarity;
  condition_.Occupation = blade_->isChecked() ? 0 : 1;
  condition_.Sex = male_->isChecked() ? 1 : 0;
  condition_.UseStone = useCharm_->isChecked() ? 1 : 0;
  condition_.ExcludeArena = excludeArena_->isChecked() ? 1 : 0;
  stone_ = StoneSpec{};
  CQueryResult used;
  db_.GetUsedDefStone(used);
  if (used.MoveNext() && condition_.UseStone == 1) stone_ = StoneSpecOf(used);

  if (chosenSkills_.size() < 2) {
    ReportMessage(TooSimpleMessage());
    return;
  }

  searchSkills_ = condition_.SkillNames;
  ++generation_;
  // The worker of an earlier search has ended (the page starts none while one runs), so its
  // relay can go.
  engine_.WaitForWorker();
  relay_ = std::make_unique<Relay>(this, generation_);
  searching_ = true;
  engine_.Start(condition_, relay_.get());
  search_->hide();
  stop_->show();
  web_->Navigate(settings_.ArticleAddress);
}

void CEquipMatcherDlg::StopAndWait() {
  engine_.Stop();
  engine_.WaitForWorker();
  searching_ = false;
  ++generation_;  // whatever the stopped search still had queued is dropped
}

void CEquipMatcherDlg::StopSearch() {
  StopAndWait();
  stop_->hide();
  search_->show();
  resultsGroup_->setTitle(Text("搜索结果："));
}

void CEquipMatcherDlg::CloseRequest() {
  StopSearch();
  ClearShownResults();
}

void CEquipMatcherDlg::ShowProgress(int examined) {
  if (engine_.IsStopped()) return;
  resultsGroup_->setTitle(Text("搜索中，已经扫描%1套配装").arg(examined));
}

void CEquipMatcherDlg::SearchFinished(std::vector<MatchResult> results) {
  engine_.WaitForWorker();
  searching_ = false;
  resultList_ = std::move(results);
  FillResultTable();
  stop_->hide();
  search_->show();
}

void CEquipMatcherDlg::FillResultTable() {
  {
    const QSignalBlocker block(results_);
    results_->DeleteAllItems();
  }
  rowResults_.clear();
  const QString charm = FromLocal(CharmText(db_, stone_));
  for (size_t i = 0; i < resultList_.size() && rowResults_.size() < kMaxResultRows; ++i) {
    const ResultRow row = MakeResultRow(db_, resultList_[i]);
    QStringList texts{QString::number(condition_.WeaponSlotNum)};
    for (const std::string& name : row.Names) texts << FromLocal(name);
    texts << charm << QString::number(row.OriginDef);
    for (int value : row.Resistances) texts << QString::number(value);
    {
      const QSignalBlocker block(results_);
      results_->AppendRow(texts);
    }
    rowResults_.push_back(i);
  }
  resultsGroup_->setTitle(FromLocal(ResultsCaption(static_cast<int>(rowResults_.size()))));
  results_->setFocus();
  {
    const QSignalBlocker block(results_);
    results_->SelectOnly(0);
  }
  OnResultSelected();
  results_->setFocus();
}

void CEquipMatcherDlg::SortResults(int column) {
  const int scroll = results_->horizontalScrollBar()->value();
  if (vexa::SortResults(db_, resultList_, column)) FillResultTable();
  results_->horizontalScrollBar()->setValue(scroll);
}

void CEquipMatcherDlg::OnResultSelected() {
  const int row = results_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size()) return;
  const MatchResult& result = resultList_[rowResults_[row]];
  {
    const QSignalBlocker block(plans_);
    plans_->DeleteAllItems();
  }
  shownPlans_ = PlansForSelection(db_, engine_, result, stone_, condition_.WeaponSlotNum,
                                  chosenSkills_, searchSkills_);
  const int totalSlots = TotalSlots(db_, result, stone_, condition_.WeaponSlotNum);
  {
    const QSignalBlocker block(plans_);
    for (const PlanRow& plan : MakePlanRows(db_, shownPlans_, totalSlots)) {
      plans_->AppendRow({FromLocal(plan.Text), QString::number(plan.FreeSlots)});
    }
    plans_->setFocus();
    plans_->SelectOnly(0);
  }
  OnPlanSelected();
  results_->setFocus();
}

void CEquipMatcherDlg::OnPlanSelected() {
  const int row = results_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size()) return;
  const MatchResult& result = resultList_[rowResults_[row]];
  const int planRow = plans_->FirstSelectedRow();
  const DecoPlanEntries* plan = planRow >= 0 && static_cast<size_t>(planRow) < shownPlans_.size()
                                    ? &shownPlans_[planRow]
                                    : nullptr;
  const BuildDetails details =
      ShowBuildDetails(db_, result.EquipIDs, stone_, condition_.WeaponSlotNum, plan, condition_.Sex,
                       condition_.Occupation);
  totals_->DeleteAllItems();
  for (const SkillTotalRow& total : details.SkillRows) {
    totals_->AppendRow({FromLocal(total.Name1), FromLocal(total.Value1), FromLocal(total.Name2),
                        FromLocal(total.Value2)});
  }
  description_->setPlainText(FromLocalLines(details.Description));
}

std::unique_ptr<QMenu> CEquipMatcherDlg::PieceMenuAt(int row, int column) {
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size() || column < kColHead ||
      column > kColHead + kPartCount - 1) {
    popupPart_ = popupId_ = -1;
    return nullptr;
  }
  popupPart_ = column - kColHead;
  popupId_ = AtoI(resultList_[rowResults_[row]].EquipIDs[popupPart_]);
  const PieceDetails piece = DescribePiece(db_, popupPart_, popupId_);

  auto menu = std::make_unique<QMenu>(this);
  auto addInfo = [&menu](const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QString());
    menu->addAction(line.trimmed())->setEnabled(false);
  };
  QAction* name = menu->addAction(FromLocal(piece.Name));
  name->setEnabled(false);
  QFont bold = menu->font();
  bold.setBold(true);
  name->setFont(bold);
  menu->addSeparator();
  connect(menu->addAction(Text("添加到固定列表")), &QAction::triggered, this,
          [this] { AddToList(true); });
  connect(menu->addAction(Text("添加到排除列表")), &QAction::triggered, this,
          [this] { AddToList(false); });
  menu->addSeparator();
  addInfo(Text("详细信息"));
  addInfo(FromLocal(piece.SlotLine));
  addInfo(FromLocal(piece.ResistanceLine));
  menu->addSeparator();
  addInfo(Text("技能系统"));
  for (const QString& line :
       FromLocal(piece.SkillText).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    addInfo(line);
  }
  menu->addSeparator();
  addInfo(Text("需要素材"));
  for (const std::string& material : piece.Materials) addInfo(FromLocal(material));
  return menu;
}

void CEquipMatcherDlg::AddToList(bool fixed) {
  if (popupId_ < 1) return;
  if (fixed) {
    db_.AddToFixedList(popupPart_, popupId_);
  } else {
    db_.AddToExceptList(popupPart_, popupId_);
  }
  const std::string question = fixed ? ToLocal("添加到固定列表成功，是否重新搜索？")
                                     : ToLocal("添加到排除列表成功，是否重新搜索？");
  if (AskQuestion(question, ToLocal("添加成功"))) SearchStart();
}

void CEquipMatcherDlg::SaveFavourite() {
  std::string name, remark;
  if (saveDialog_) {
    if (!saveDialog_(name, remark)) return;
  } else {
    CEquipMatchSaveDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    name = ToLocalText(dialog.BuildName());
    QString typed = dialog.Remark();
    typed.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    remark = ToLocalText(typed);
  }
  const int row = results_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size()) return;
  // A build that needs no decoration has no plan to pick and is saved with an empty one.
  const DecoPlanEntries noDecorations;
  const DecoPlanEntries* plan = shownPlans_.empty() ? &noDecorations : nullptr;
  const int planRow = plans_->FirstSelectedRow();
  if (planRow >= 0 && static_cast<size_t>(planRow) < shownPlans_.size())
    plan = &shownPlans_[planRow];
  if (!plan) return;
  const MatchResult& result = resultList_[rowResults_[row]];
  if (db_.AddFavorMatch(name, remark, result.EquipIDs, stone_, condition_.WeaponSlotNum,
                        condition_.Sex, condition_.Occupation, *plan) == 0) {
    ReportMessage(ToLocal("收藏成功"));
  }
}

}  // namespace vexa
