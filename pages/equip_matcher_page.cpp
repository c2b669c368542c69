#include "pages/equip_matcher_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <chrono>
#include <tuple>
#include <utility>

#include "engine/candidates.h"
#include "engine/explanation.h"
#include "pages/build_details_view.h"
#include "pages/extra_skills_dialog.h"
#include "pages/no_build_panel.h"
#include "pages/page_index.h"
#include "pages/piece_menu.h"
#include "pages/quick_jump.h"
#include "pages/save_build_dialog.h"
#include "pages/share_code_dialog.h"
#include "pages/skill_finder_popup.h"
#include "store/atoi.h"
#include "store/ini_file.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/armour_lists.h"
#include "views/results.h"
#include "views/skill_check.h"
#include "views/skill_finder.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/explorer.h"
#include "widgets/hyper_link.h"
#include "widgets/qt_text.h"

namespace vexa {

// Hands the worker's two messages to the page as queued calls on the UI thread, tagged with the
// generation of its search: one relay per search, so a message of an earlier search can never be
// taken for one of the current search.
class CEquipMatcherDlg::SearchRelay : public MatchListener {
 public:
  SearchRelay(CEquipMatcherDlg* page, int generation) : page_(page), generation_(generation) {}

  void OnMatchProgress(int examinedCount) override {
    CEquipMatcherDlg* page = page_;
    page->relay_.Post(generation_, [page, examinedCount] { page->ShowProgress(examinedCount); });
  }

  void OnMatchFinished(std::vector<MatchResult> results,
                       std::optional<NoBuildExplanation> explanation) override {
    CEquipMatcherDlg* page = page_;
    auto finished =
        std::make_shared<std::pair<std::vector<MatchResult>, std::optional<NoBuildExplanation>>>(
            std::move(results), std::move(explanation));
    page->relay_.Post(generation_, [page, finished] {
      page->SearchFinished(std::move(finished->first), std::move(finished->second));
    });
  }

 private:
  CEquipMatcherDlg* page_;
  int generation_;
};

namespace {

// What the weapon-slot list's two special items ask for, in place of a slot count.
constexpr int kAutomaticSlots = -1;
constexpr int kNoDecorations = -2;
// The plan column at its narrowest (it grows to show whole plans where there is room).
constexpr int kPlanColumnWidth = 250;

// Weapon-slot list items and the slot count each gives.
struct WeaponSlotItem {
  QString Text;
  int Slots;
};

const WeaponSlotItem* WeaponSlotItems(size_t& count) {
  static const WeaponSlotItem kItems[] = {
      {QStringLiteral("武器孔·装饰品指定"), 0},
      {QStringLiteral("自动"), kAutomaticSlots},
      {QStringLiteral("武器孔3"), 3},
      {QStringLiteral("武器孔2"), 2},
      {QStringLiteral("武器孔1"), 1},
      {QStringLiteral("无武器孔"), 0},
      {QStringLiteral("不使用装饰品"), kNoDecorations},
  };
  count = std::size(kItems);
  return kItems;
}

QStringList RarityItems() {
  return {QStringLiteral("珍稀度"), QStringLiteral("8星（全）"), QStringLiteral("7星"),
          QStringLiteral("6星"),    QStringLiteral("5星"),       QStringLiteral("4星"),
          QStringLiteral("3星"),    QStringLiteral("2星"),       QStringLiteral("1星")};
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

qint64 SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CEquipMatcherDlg::CEquipMatcherDlg(CMatchDatabase& db, Settings settings, QWidget* parent)
    : QWidget(parent),
      db_(db),
      settings_(std::move(settings)),
      engine_(db),
      relay_(this),
      balloon_(this) {
  clock_ = SteadyMilliseconds;
  // The template's arrangement, in layouts that let the results table take the room the window
  // gives: the options on the left, the results on the right, plans, totals and the overview
  // below them, behind a splitter the player can move.
  auto* page = new QHBoxLayout(this);
  page->addWidget(BuildSearchOptions());
  split_ = Named(new QSplitter(Qt::Vertical, this), "resultsSplit");
  split_->setChildrenCollapsible(false);
  split_->addWidget(BuildResultsArea());
  auto* below = new QWidget(this);
  below->setLayout(BuildDetailsArea());
  below->layout()->setContentsMargins(0, 0, 0, 0);
  split_->addWidget(below);
  // The results take two thirds of what the window gives, the lists below no less than their
  // five rows.
  split_->setStretchFactor(0, 2);
  split_->setStretchFactor(1, 1);
  split_->setSizes({2 << 10, 1 << 10});
  page->addWidget(split_, 1);
  RestoreColumnWidths();
  RestoreSplit();
  web_->Navigate(settings_.ArticleAddress);
  stop_->hide();
  // Typing starts in the first picker whenever the page takes the focus.
  setFocusProxy(skillPickers_[0]);
  finder_ =
      new SkillFinderPopup([this](const QString& typed) { return MatchingSkills(typed); }, this);
  // What was typed in the finder's own box counts as the picker's letters.
  connect(finder_, &SkillFinderPopup::Closed, this, [this](QComboBox* box) {
    const int picker = PickerOf(box);
    if (picker >= 0) quickJumps_[picker].Set(finder_->Typed(), clock_());
  });
  Refresh();
  FirstRunCheck();
  qApp->installEventFilter(this);
}

CEquipMatcherDlg::~CEquipMatcherDlg() {
  qApp->removeEventFilter(this);
  StopAndWait();
}

// Skill pickers: item 0 asks for a choice, then every skill in KeyWord order. The GBK name
// travels with each item, so the search gets the name exactly as stored.
void CEquipMatcherDlg::BuildSkillPickers(QBoxLayout* into) {
  for (int i = 0; i < kSkillPickerCount; ++i) {
    auto* picker = new QComboBox(this);
    picker->setObjectName(QStringLiteral("skillPicker%1").arg(i + 1));
    picker->addItem(QStringLiteral("选择需要的技能"));
    for (const Skill& skill : db_.Catalogue().Skills()) {
      picker->addItem(FromLocal(skill.Name), QByteArray::fromStdString(skill.Name));
    }
    picker->setMaxVisibleItems(20);
    picker->view()->installEventFilter(this);
    into->addWidget(picker);
    skillPickers_[i] = picker;
  }
}

QWidget* CEquipMatcherDlg::BuildSearchOptions() {
  auto* options = new QGroupBox(QStringLiteral("搜索选项"), this);
  options->setFixedWidth(DialogSize(this, 131, 0).width());
  auto* column = new QVBoxLayout(options);
  // Close together, so that the column fits a low screen with a taskbar.
  column->setSpacing(2);
  column->setContentsMargins(6, 4, 6, 4);
  BuildSkillPickers(column);

  weaponSlots_ = Named(new QComboBox(this), "weaponSlots");
  size_t itemCount = 0;
  const WeaponSlotItem* items = WeaponSlotItems(itemCount);
  for (size_t i = 0; i < itemCount; ++i) weaponSlots_->addItem(items[i].Text, items[i].Slots);
  column->addWidget(weaponSlots_);
  rarity_ = Named(new QComboBox(this), "rarity");
  rarity_->addItems(RarityItems());
  column->addWidget(rarity_);

  // Two radio pairs, each in a group of its own.
  auto radioPair = [this, column](const QString& first, const QString& second, const char* a,
                                  const char* b) {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* one = Named(new QRadioButton(first, holder), a);
    auto* two = Named(new QRadioButton(second, holder), b);
    row->addWidget(one);
    row->addWidget(two);
    column->addWidget(holder);
    one->setChecked(true);
    return std::pair{one, two};
  };
  std::tie(blade_, gunner_) =
      radioPair(QStringLiteral("剑士"), QStringLiteral("射手"), "blade", "gunner");
  std::tie(male_, female_) =
      radioPair(QStringLiteral("男"), QStringLiteral("女"), "male", "female");

  useCharm_ = Named(new QCheckBox(QStringLiteral("使用护石"), this), "useCharm");
  useCharm_->setChecked(true);
  charmLink_ = Named(new CHyperLink(QStringLiteral("设置护石"), this), "charmLink");
  connect(charmLink_, &CHyperLink::clicked, this, [this] { emit ShowCharmPage(kCharmPage); });
  auto* charmRow = new QHBoxLayout;
  charmRow->addWidget(useCharm_);
  charmRow->addWidget(charmLink_);
  charmRow->addStretch();
  column->addLayout(charmRow);
  excludeArena_ = Named(new QCheckBox(QStringLiteral("排除竞技场装备"), this), "excludeArena");
  excludeArena_->setChecked(true);
  column->addWidget(excludeArena_);
  // Said while the fixed or the excluded list limits the search; its link opens their page.
  listNotice_ = Named(new QLabel(this), "listNotice");
  listNotice_->setWordWrap(true);
  listNotice_->setTextFormat(Qt::RichText);
  listNotice_->setToolTip(
      QStringLiteral("固定列表里的部位只用列表里的装备，排除列表里的装备不参与搜索；"
                     "在“固定排除设置”页修改"));
  connect(listNotice_, &QLabel::linkActivated, this, [this] { emit ShowFilterPage(); });
  column->addWidget(listNotice_);

  // Which builds 搜索 lists: the first found in the search's order (the default), or the
  // strongest of every wearable piece.
  searchKind_ = Named(new QComboBox(this), "searchKind");
  searchKind_->addItem(QStringLiteral("按搜索顺序"), static_cast<int>(SearchRanking::SearchOrder));
  searchKind_->addItem(QStringLiteral("最高防御"), static_cast<int>(SearchRanking::Defence));
  searchKind_->setToolTip(
      QStringLiteral("最高防御：在所有可穿戴的装备中找出防御最高的%1套配装").arg(kMaxResultRows));
  // 追加技能 beside it: what else the request could still take.
  extraButton_ = Named(new QPushButton(QStringLiteral("追加技能"), this), "extraSkills");
  extraButton_->setAutoDefault(false);
  extraButton_->setToolTip(
      QStringLiteral("列出还能加进这些条件的技能：每个技能系统能达到的最高技能"));
  connect(extraButton_, &QPushButton::clicked, this, &CEquipMatcherDlg::ShowExtraSkills);
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(searchKind_, 1);
  kindRow->addWidget(extraButton_);
  column->addLayout(kindRow);

  search_ = Named(new QPushButton(QStringLiteral("搜索"), this), "search");
  stop_ = Named(new QPushButton(QStringLiteral("停止搜索"), this), "stop");
  reset_ = Named(new QPushButton(QStringLiteral("重置条件"), this), "reset");
  for (QPushButton* button : {search_, stop_, reset_}) button->setAutoDefault(false);
  connect(search_, &QPushButton::clicked, this, &CEquipMatcherDlg::SearchStart);
  connect(stop_, &QPushButton::clicked, this, &CEquipMatcherDlg::StopSearch);
  connect(reset_, &QPushButton::clicked, this, &CEquipMatcherDlg::ResetConditions);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search_);
  buttons->addWidget(stop_);  // in the place of "搜索": one of the two is shown
  buttons->addWidget(reset_);
  column->addLayout(buttons);

  web_ = Named(new CExplorer1(this), "article");
  web_->setMinimumHeight(0);  // the first to give way on a low screen
  column->addWidget(web_, 1);
  return options;
}

QWidget* CEquipMatcherDlg::BuildResultsArea() {
  resultsGroup_ = Named(new QGroupBox(QStringLiteral("搜索结果"), this), "resultsGroup");
  auto* area = new QGridLayout(resultsGroup_);
  results_ = Named(new CCoolListCtrl(this), "results");
  QStringList headers;
  for (const std::string& header : ResultColumnHeaders()) headers << FromLocal(header);
  results_->SetColumns(headers, {60, 120, 120, 120, 120, 120, 120, 70, 30, 30, 30, 30, 30});
  // In a wide window the pieces and the charm take the room: their names are the long texts.
  results_->SetWideningColumns({1, 2, 3, 4, 5, kColCharm});
  results_->setContextMenuPolicy(Qt::CustomContextMenu);
  results_->setMinimumHeight(80);
  connect(results_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &CEquipMatcherDlg::SortResults);
  connect(results_, &QTableWidget::itemSelectionChanged, this, &CEquipMatcherDlg::OnResultSelected);
  connect(results_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = results_->indexAt(pos);
    std::unique_ptr<QMenu> menu = PieceMenuAt(index.isValid() ? index.row() : -1, index.column());
    if (menu) menu->exec(results_->viewport()->mapToGlobal(pos));
  });
  // Said in place of an empty table when a search finds nothing: the same cell, above it.
  explanation_ = new CNoBuildPanel(this);
  connect(explanation_, &CNoBuildPanel::StrongestSearchRequested, this, [this] {
    searchKind_->setCurrentIndex(searchKind_->findData(static_cast<int>(SearchRanking::Defence)));
    SearchStart();
  });
  area->addWidget(results_, 0, 0);
  area->addWidget(explanation_, 0, 0);
  return resultsGroup_;
}

QLayout* CEquipMatcherDlg::BuildDetailsArea() {
  auto* planGroup = new QGroupBox(QStringLiteral("装饰品搭配方案"), this);
  plans_ = Named(new CCoolListCtrl(this), "plans");
  plans_->SetColumns({QStringLiteral("装饰品"), QStringLiteral("闲置孔")}, {kPlanColumnWidth, 45});
  // Five rows at least: a build seldom has more plans, and its totals fit in five.
  plans_->setMinimumHeight(plans_->HeightForRows(kLowerListRows));
  connect(plans_, &QTableWidget::itemSelectionChanged, this, &CEquipMatcherDlg::OnPlanSelected);
  (new QVBoxLayout(planGroup))->addWidget(plans_);

  auto* totalsGroup = new QGroupBox(QStringLiteral("技能系统统计"), this);
  totals_ = NewTotalsList(this);
  totals_->setMinimumHeight(totals_->HeightForRows(kLowerListRows));
  // Its four short columns fit the list's natural width, which it keeps while the window has room
  // (the plans and the overview share what is left).
  (new QVBoxLayout(totalsGroup))->addWidget(totals_);

  auto* overview = new QGroupBox(QStringLiteral("配装信息一览"), this);
  description_ = Named(new QPlainTextEdit(this), "description");
  description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  save_ = Named(new QPushButton(QStringLiteral("收藏配装"), this), "save");
  share_ = Named(new QPushButton(QStringLiteral("分享配装"), this), "share");
  copy_ = Named(new QPushButton(QStringLiteral("复制配装"), this), "copy");
  copy_->setToolTip(QStringLiteral("把配装信息复制到剪贴板"));
  connect(copy_, &QPushButton::clicked, this, &CEquipMatcherDlg::CopyDescription);
  copyCode_ = Named(new QPushButton(QStringLiteral("复制分享码"), this), "copyCode");
  copyCode_->setToolTip(QStringLiteral("把这个配装写成一行分享码，复制到剪贴板，发给别人就能导入"));
  connect(copyCode_, &QPushButton::clicked, this, &CEquipMatcherDlg::CopyShareCodeOfSelected);
  for (QPushButton* button : {save_, share_, copy_, copyCode_}) {
    button->setAutoDefault(false);
    button->setEnabled(false);  // until a build is chosen
  }
  connect(save_, &QPushButton::clicked, this, &CEquipMatcherDlg::SaveFavourite);
  connect(share_, &QPushButton::clicked, this, &CEquipMatcherDlg::ShareSelected);
  shareFlow_ =
      std::make_unique<ShareFlow>(this, share_, settings_.ConfigPath,
                                  QStringLiteral("您分享配装过于频繁，注意休息哦，注意休息哦"));
  shareFlow_->ButtonsChanged = [this] { UpdateBuildButtons(); };
  auto* overviewColumn = new QVBoxLayout(overview);
  overviewColumn->addWidget(description_, 1);
  // Two rows of buttons keep the box narrow; 取消 appears beside 分享配装 during a share.
  auto* keep = new QHBoxLayout;
  keep->addWidget(copy_);
  keep->addStretch();
  keep->addWidget(save_);
  auto* share = new QHBoxLayout;
  share->addWidget(copyCode_);
  share->addStretch();
  share->addWidget(share_);
  share->addWidget(shareFlow_->CancelButton());
  overviewColumn->addLayout(keep);
  overviewColumn->addLayout(share);
  overview->setMinimumWidth(DialogSize(this, 100, 0).width());

  // Side by side, so that each list has the full height below the splitter.
  auto* below = new QHBoxLayout;
  below->addWidget(planGroup, 3);
  below->addWidget(totalsGroup, 0);
  below->addWidget(overview, 2);
  return below;
}

CEquipMatcherDlg::Settings CEquipMatcherDlg::Settings::From(const IniFile& stored,
                                                            const std::string& configPath,
                                                            const QString& articleAddress) {
  return {configPath, articleAddress, stored.Get("Config", "ResultColumns", ""),
          stored.Get("Config", "First", "notExist", 8) == "notExist",
          stored.Get("Config", "ResultSplit", "")};
}

void CEquipMatcherDlg::RestoreSplit() {
  const QByteArray state = QByteArray::fromBase64(QByteArray::fromStdString(settings_.Split));
  if (!state.isEmpty()) split_->restoreState(state);
}

void CEquipMatcherDlg::RestoreColumnWidths() {
  const QStringList widths =
      QString::fromStdString(settings_.ResultColumns).split(QLatin1Char(','));
  if (widths.size() != results_->columnCount()) return;
  for (int c = 0; c < widths.size(); ++c) {
    const int width = widths[c].toInt();
    if (width >= 10 && width <= 2000) results_->setColumnWidth(c, width);
  }
}

void CEquipMatcherDlg::SaveColumnWidths() const {
  QStringList widths;
  for (int c = 0; c < results_->columnCount(); ++c) {
    widths << QString::number(results_->OwnWidth(c));
  }
  // A failed write only means the widths are not kept for the next start.
  WriteIniString(settings_.ConfigPath, "Config", "ResultColumns",
                 widths.join(QLatin1Char(',')).toStdString());
  WriteIniString(settings_.ConfigPath, "Config", "ResultSplit",
                 split_->saveState().toBase64().toStdString());
}

void CEquipMatcherDlg::Refresh() {
  std::optional<StoredCharm> used;
  db_.ReadUsedCharm(used);
  charmLink_->setVisible(!used);
  const std::string notice = ListLimitsNotice(db_);
  listNotice_->setText(
      FromLocalLines(notice).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
      QStringLiteral(" <a href=\"filter\">修改</a>"));
  listNotice_->setVisible(!notice.empty());
}

void CEquipMatcherDlg::FirstRunCheck() {
  if (!settings_.FirstRun) return;
  QTimer::singleShot(kSkillTipDelayMs, this, &CEquipMatcherDlg::ShowSkillTip);
  // A failed write only means the hint comes again at the next start.
  settings_.FirstRun = false;
  WriteIniString(settings_.ConfigPath, "Config", "First", "0");
}

void CEquipMatcherDlg::ShowSkillTip() {
  balloon_.Show(QStringLiteral("提示"),
                QStringLiteral("可输入技能拼音首字母,如：gjqh+回车,\n可快速跳到相关技能"),
                skillPickers_[0], this, CXBalloonMsg::kInformation, true, 10, true);
}

int CEquipMatcherDlg::PickerOf(QObject* object) const {
  for (int i = 0; i < kSkillPickerCount; ++i) {
    if (object == skillPickers_[i] || object == skillPickers_[i]->view()) return i;
  }
  return -1;
}

bool CEquipMatcherDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (press && (watched == search_ || watched == stop_)) {
    // When the player pressed, by the window system's clock: on a busy machine the events may
    // be handled long after.
    const qint64 at = static_cast<qint64>(static_cast<QMouseEvent*>(event)->timestamp());
    (watched == search_ ? searchPressedAt_ : stopPressedAt_) = at;
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int picker = PickerOf(watched);
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool inPage = picker >= 0 || (widget && (widget == this || isAncestorOf(widget)));
  if (!inPage) return false;

  // The Menu key (or Shift+F10) opens the piece menu of the current cell, as a right click does.
  const bool menuKey = key->key() == Qt::Key_Menu ||
                       (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
  if (menuKey && (watched == results_ || watched == results_->viewport())) {
    const QModelIndex cell = results_->currentIndex();
    if (std::unique_ptr<QMenu> menu =
            PieceMenuAt(cell.isValid() ? cell.row() : -1, cell.column())) {
      menu->exec(results_->viewport()->mapToGlobal(results_->visualRect(cell).center()));
    }
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter closes a picker's list (or its finder) keeping the skill selected there, and does
    // nothing else.
    if (picker >= 0 && finder_->Picker() == skillPickers_[picker]) finder_->Choose();
    if (picker >= 0) CloseListKeepingChoice(skillPickers_[picker], watched);
    return true;
  }
  const QChar letter = TypedInitial(*key);
  if (picker >= 0 && !letter.isNull()) {
    return JumpToSkill(picker, letter);
  }
  return false;
}

bool CEquipMatcherDlg::JumpToSkill(int picker, QChar letter) {
  QComboBox* box = skillPickers_[picker];
  box->hidePopup();
  finder_->Show(box, quickJumps_[picker].Gather(letter, clock_()));
  return true;  // the letter is taken: the list's own first-letter choice does not happen
}

std::vector<int> CEquipMatcherDlg::MatchingSkills(const QString& typed) const {
  const GameCatalogue& catalogue = db_.Catalogue();
  std::vector<int> items;
  for (const Skill* skill : FindSkillsTyped(db_, ToLocalText(typed))) {
    // Item 0 asks for a choice; the skills follow in the catalogue's order.
    items.push_back(1 + static_cast<int>(skill - catalogue.Skills().data()));
  }
  return items;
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
  explanation_->hide();
  rowResults_.clear();
  shownPlans_.clear();
  resultList_.clear();
  sortColumn_ = -1;
  ShowSortMark();
  UpdateBuildButtons();
}

void CEquipMatcherDlg::SearchStart() {
  chosenSkills_.clear();
  ClearShownResults();
  // Whatever the last search said no longer describes the (empty) table.
  resultsGroup_->setTitle(QStringLiteral("搜索结果"));

  condition_ = ConditionFromControls();
  chosenSkills_ = condition_.SkillNames;
  const std::string conflict = FindSkillConflict(db_.Catalogue(), chosenSkills_);
  if (!conflict.empty()) {
    ReportMessage(conflict);
    return;
  }
  const std::optional<StoredCharm> charm = CharmInUse(db_, condition_.UseStone);
  stone_ = charm ? charm->Stone : StoneSpec{};
  stoneName_ = charm ? charm->Name : std::string();

  if (chosenSkills_.size() < 2) {
    ReportMessage(TooSimpleMessage());
    return;
  }

  searchSkills_ = condition_.SkillNames;
  // The worker of an earlier search has ended (the page starts none while one runs), so its
  // relay can go.
  engine_.WaitForWorker();
  searchRelay_ = std::make_unique<SearchRelay>(this, relay_.Renew());
  searching_ = true;
  startedAtMs_ = clock_();
  startPressedAt_ = std::exchange(searchPressedAt_, -1);
  // An empty result comes with its explanation, worked out on the worker.
  SearchMode mode;
  mode.Ranking = static_cast<SearchRanking>(searchKind_->currentData().toInt());
  mode.Limit = kMaxResultRows;
  engine_.Start(condition_, searchRelay_.get(), EmptyResult::Explain, mode);
  search_->hide();
  stop_->show();
  web_->Navigate(settings_.ArticleAddress);
}

MatchCondition CEquipMatcherDlg::ConditionFromControls() const {
  MatchCondition condition;
  for (QComboBox* picker : skillPickers_) {
    if (picker->currentIndex() <= 0) continue;
    condition.SkillNames.push_back(picker->currentData().toByteArray().toStdString());
  }
  const int weaponChoice = weaponSlots_->currentData().toInt();
  condition.WeaponSlotNum = std::max(weaponChoice, 0);
  condition.AutoWeaponSlots = weaponChoice == kAutomaticSlots;
  condition.NoDecorations = weaponChoice == kNoDecorations;
  const int rarity = rarity_->currentIndex();
  // Items: the placeholder, then 8星 down to 1星.
  condition.RareLevelCap = rarity <= 1 ? kHighestRarity : kHighestRarity + 1 - rarity;
  condition.Occupation = blade_->isChecked() ? 0 : 1;
  condition.Sex = male_->isChecked() ? 1 : 0;
  condition.UseStone = useCharm_->isChecked() ? 1 : 0;
  condition.ExcludeArena = excludeArena_->isChecked() ? 1 : 0;
  return condition;
}

void CEquipMatcherDlg::ShowExtraSkills() {
  const MatchCondition condition = ConditionFromControls();
  const std::string refusal = CheckRequestedSkills(db_.Catalogue(), condition.SkillNames);
  if (!refusal.empty()) {
    ReportMessage(refusal);
    return;
  }
  // The lists are read here, on the thread that owns the database; the dialog's work reads
  // only the catalogue and the tables.
  SearchInputs prepared = PrepareSearch(db_, engine_.Tables(), condition);
  extraSkills_.reset();
  extraSkills_ =
      std::make_unique<CExtraSkillsDlg>(db_.Catalogue(), engine_.Tables(), condition,
                                        std::move(prepared.Player), prepared.Incomplete, this);
  extraSkills_->OnChosen = [this](const std::string& name) {
    return PutSkillInFirstEmptyPicker(name);
  };
  extraSkills_->show();
}

bool CEquipMatcherDlg::PutSkillInFirstEmptyPicker(const std::string& skillName) {
  // A second double-click on the same skill must not fill a second picker with it.
  const QByteArray wanted = QByteArray::fromStdString(skillName);
  for (const QComboBox* picker : skillPickers_) {
    if (picker->currentIndex() > 0 && picker->currentData().toByteArray() == wanted) return true;
  }
  for (QComboBox* picker : skillPickers_) {
    if (picker->currentIndex() > 0) continue;
    const int item = picker->findData(wanted);
    if (item <= 0) return false;
    picker->setCurrentIndex(item);
    return true;
  }
  ReportMessage(ToLocalText(QStringLiteral("六个技能栏都已选了技能，请先清空一个再追加")));
  return false;
}

void CEquipMatcherDlg::StopAndWait() {
  engine_.Stop();
  engine_.WaitForWorker();
  searching_ = false;
  relay_.Renew();  // whatever the stopped search still had queued is dropped
}

void CEquipMatcherDlg::StopSearch() {
  // "停止搜索" appears where "搜索" was: the second click of a double-click on "搜索" lands on
  // it and must not stop the search it just started.
  const qint64 stopPressedAt = std::exchange(stopPressedAt_, -1);
  if (searching_) {
    // Both clicks by mouse: their own times tell; otherwise the times they were handled.
    const qint64 gap = startPressedAt_ >= 0 && stopPressedAt >= 0 ? stopPressedAt - startPressedAt_
                                                                  : clock_() - startedAtMs_;
    if (gap < kStopGuardMs) return;
  }
  EndSearch();
}

void CEquipMatcherDlg::EndSearch() {
  const bool wasSearching = searching_;
  StopAndWait();
  stop_->hide();
  search_->show();
  resultsGroup_->setTitle(wasSearching ? QStringLiteral("搜索结果：搜索已停止")
                                       : QStringLiteral("搜索结果："));
  // 最高防御 keeps the strongest builds it had met; the caption says they are not final.
  std::vector<MatchResult> found = engine_.TakeStoppedResults();
  if (wasSearching && engine_.Ranked().Stopped && !found.empty()) {
    resultList_ = std::move(found);
    FillResultTable();
  }
}

void CEquipMatcherDlg::CloseRequest() {
  shareFlow_->Cancel();
  EndSearch();
  ClearShownResults();
  SaveColumnWidths();
}

void CEquipMatcherDlg::ShowProgress(int examined) {
  if (engine_.IsStopped()) return;
  // Counts run into the millions: grouped in threes, they read at a glance.
  resultsGroup_->setTitle(
      QStringLiteral("搜索中，已经扫描%1套配装").arg(QLocale(QLocale::English).toString(examined)));
}

void CEquipMatcherDlg::SearchFinished(std::vector<MatchResult> results,
                                      std::optional<NoBuildExplanation> explanation) {
  engine_.WaitForWorker();
  searching_ = false;
  resultList_ = std::move(results);
  FillResultTable();
  stop_->hide();
  search_->show();
  if (explanation) explanation_->ShowExplanation(*explanation);
}

void CEquipMatcherDlg::FillResultTable() {
  {
    const QSignalBlocker block(results_);
    results_->DeleteAllItems();
  }
  rowResults_.clear();
  const QString charm = FromLocal(CharmText(db_.Catalogue(), stone_));
  for (size_t i = 0; i < resultList_.size() && rowResults_.size() < kMaxResultRows; ++i) {
    const ResultRow row = MakeResultRow(db_.Catalogue(), resultList_[i]);
    QStringList texts{QString::number(resultList_[i].WeaponSlots)};
    for (const std::string& name : row.Names) texts << FromLocal(name);
    texts << charm << QString::number(row.OriginDef);
    for (int value : row.Resistances) texts << QString::number(value);
    {
      const QSignalBlocker block(results_);
      results_->AppendRow(texts);
    }
    rowResults_.push_back(i);
  }
  const int rows = static_cast<int>(rowResults_.size());
  const RankedCount& ranked = engine_.Ranked();
  std::string caption = engine_.Mode().Ranking != SearchRanking::Defence ? ResultsCaption(rows)
                        : ranked.Stopped
                            ? StoppedStrongestCaption(rows)
                            : StrongestCaption(ranked.Accepted, ranked.CountExact, rows);
  if (engine_.InputsIncomplete()) caption += IncompleteSearchNotice();
  resultsGroup_->setTitle(FromLocal(caption));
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
  // A second click on the same header turns the order round: the best defence first.
  const bool descending = column == sortColumn_ && !sortDescending_;
  if (vexa::SortResults(db_.Catalogue(), resultList_, column)) {
    if (descending) std::reverse(resultList_.begin(), resultList_.end());
    sortColumn_ = column;
    sortDescending_ = descending;
    ShowSortMark();
    FillResultTable();
  }
  results_->horizontalScrollBar()->setValue(scroll);
}

void CEquipMatcherDlg::ShowSortMark() {
  // The mark is part of the header text: styles disagree on which way Qt's own arrow points.
  const auto& headers = ResultColumnHeaders();
  for (int c = 0; c < kColumnCount; ++c) {
    QString text = FromLocal(headers[c]);
    if (c == sortColumn_) text += sortDescending_ ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
    results_->horizontalHeaderItem(c)->setText(text);
  }
}

void CEquipMatcherDlg::OnResultSelected() {
  const int row = results_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size()) return;
  const MatchResult& result = resultList_[rowResults_[row]];
  {
    const QSignalBlocker block(plans_);
    plans_->DeleteAllItems();
  }
  const GameCatalogue& catalogue = db_.Catalogue();
  shownPlans_ = PlansForSelection(catalogue, engine_, result, stone_, result.WeaponSlots,
                                  chosenSkills_, searchSkills_);
  const int totalSlots = TotalSlots(catalogue, result, stone_, result.WeaponSlots);
  {
    const QSignalBlocker block(plans_);
    for (const PlanRow& plan : MakePlanRows(catalogue, shownPlans_, totalSlots)) {
      plans_->AppendRow({FromLocal(plan.Text), QString::number(plan.FreeSlots)});
    }
    // Whole plans where the window has room; a strip beside stays free to click, which takes
    // the plan selection away.
    plans_->FitColumnToTexts(0, kPlanColumnWidth, 24);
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
  ShowBuildDetails(db_.Catalogue(),
                   BuildOfResult(result, stone_, plan ? *plan : DecoPlanEntries{}, condition_.Sex,
                                 condition_.Occupation),
                   totals_, description_);
  UpdateBuildButtons();
}

std::unique_ptr<QMenu> CEquipMatcherDlg::PieceMenuAt(int row, int column) {
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size() || ColumnPart(column) < 0) {
    popupPart_ = popupId_ = -1;
    return nullptr;
  }
  popupPart_ = ColumnPart(column);
  popupId_ = AtoI(resultList_[rowResults_[row]].EquipIDs[popupPart_]);
  const PieceDetails piece = DescribePiece(db_.Catalogue(), popupPart_, popupId_);
  const bool known = db_.Catalogue().FindPiece(popupPart_, popupId_) != nullptr;
  return MakePieceMenu(
      this, piece, [this](bool fixed) { AddToList(fixed); }, known);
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
  if (AskQuestion(ToLocalText(question), ToLocalText(QStringLiteral("添加成功")))) SearchStart();
}

std::optional<CEquipMatcherDlg::SelectedBuild> CEquipMatcherDlg::Selected() const {
  const int row = results_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= rowResults_.size()) return std::nullopt;
  SelectedBuild selected{&resultList_[rowResults_[row]], {}};
  const int planRow = plans_->FirstSelectedRow();
  if (planRow >= 0 && static_cast<size_t>(planRow) < shownPlans_.size()) {
    selected.Plan = shownPlans_[planRow];
  } else if (!shownPlans_.empty()) {
    return std::nullopt;  // a plan must be chosen among those shown
  }
  // A build that needs no decoration has no plan to pick: it goes with an empty one.
  return selected;
}

void CEquipMatcherDlg::UpdateBuildButtons() {
  const bool chosen = Selected().has_value();
  for (QPushButton* button : {save_, copy_, copyCode_}) button->setEnabled(chosen);
  share_->setEnabled(chosen && !shareFlow_->Sharing());
}

void CEquipMatcherDlg::SaveFavourite() {
  if (!Selected()) return;  // nothing to save: no dialog either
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
  const std::optional<SelectedBuild> selected = Selected();
  if (!selected) return;
  if (db_.AddFavorMatch(name, remark, selected->Result->EquipIDs, stone_,
                        selected->Result->WeaponSlots, condition_.Sex, condition_.Occupation,
                        selected->Plan) == 0) {
    ReportMessage(ToLocalText(QStringLiteral("收藏成功")));
  }
}

void CEquipMatcherDlg::CopyShareCodeOfSelected() {
  const std::optional<SelectedBuild> selected = Selected();
  if (!selected) return;
  CodedBuild build;
  build.Value = BuildOfResult(*selected->Result, stone_, selected->Plan, condition_.Sex,
                              condition_.Occupation);
  CopyShareCode(build, copyCode_);
}

void CEquipMatcherDlg::ShareSelected() {
  shareFlow_->Run(db_.Catalogue(), [this]() -> std::optional<ShareRequest> {
    const std::optional<SelectedBuild> selected = Selected();
    if (!selected) return std::nullopt;
    ShareRequest request;
    request.Value = BuildOfResult(*selected->Result, stone_, selected->Plan, condition_.Sex,
                                  condition_.Occupation);
    return request;
  });
}

void CEquipMatcherDlg::CopyDescription() {
  const std::optional<SelectedBuild> selected = Selected();
  if (!selected) return;
  const std::string text = ComposeCopyText(db_.Catalogue(),
                                           BuildOfResult(*selected->Result, stone_, selected->Plan,
                                                         condition_.Sex, condition_.Occupation),
                                           stoneName_);
  QGuiApplication::clipboard()->setText(FromLocalLines(text));
}

}  // namespace vexa
