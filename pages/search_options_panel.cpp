#include "pages/search_options_panel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <utility>

#include "pages/search_filter_dialog.h"
#include "pages/search_preset_menu.h"
#include "store/match_database.h"
#include "views/filters_text.h"
#include "views/results.h"
#include "widgets/dialog_units.h"
#include "widgets/explorer.h"
#include "widgets/hyper_link.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

// What the weapon-slot list's two special items ask for, in place of a slot count.
constexpr int kAutomaticSlots = -1;
// Both special values are negative, so Condition() can clamp them to 0 slots and still tell them
// from a real count.
constexpr int kNoDecorations = -2;

// One entry of the weapon-slot list: the UTF-16 text shown and the value stored as the item's
// data.
struct WeaponSlotItem {
  const char16_t* Text;
  int Slots;
};

// In display order; the first entry is what a fresh combo box selects. It carries 0 like "无武器孔",
// so both give the same condition.
constexpr WeaponSlotItem kWeaponSlotItems[] = {
    {u"武器孔·装饰品指定", 0},
    {u"自动", kAutomaticSlots},
    {u"武器孔3", 3},
    {u"武器孔2", 2},
    {u"武器孔1", 1},
    {u"无武器孔", 0},
    {u"不使用装饰品", kNoDecorations},
};

// Condition() computes the rarity cap from the position in this list, so the order and the
// placeholder at index 0 must stay in step with it.
QStringList RarityItems() {
  return {QStringLiteral("珍稀度"), QStringLiteral("8星（全）"), QStringLiteral("7星"),
          QStringLiteral("6星"),    QStringLiteral("5星"),       QStringLiteral("4星"),
          QStringLiteral("3星"),    QStringLiteral("2星"),       QStringLiteral("1星")};
}

}  // namespace

SearchOptionsPanel::SearchOptionsPanel(CMatchDatabase& db, QObject* keyFilter, QWidget* parent)
    : QGroupBox(QStringLiteral("搜索选项"), parent), db_(db), clock_(SteadyMilliseconds) {
  setFixedWidth(DialogSize(this, 131, 0).width());
  auto* column = new QVBoxLayout(this);
  // Close together, so that the column fits a low screen with a taskbar.
  column->setSpacing(2);
  column->setContentsMargins(6, 4, 6, 4);
  pickers_ = std::make_unique<SkillPickers>(db, this, column, keyFilter);

  weaponSlots_ = Named(new QComboBox(this), "weaponSlots");
  for (const WeaponSlotItem& item : kWeaponSlotItems) {
    weaponSlots_->addItem(QString::fromUtf16(item.Text), item.Slots);
  }
  column->addWidget(weaponSlots_);
  rarity_ = Named(new QComboBox(this), "rarity");
  rarity_->addItems(RarityItems());
  column->addWidget(rarity_);
  AddRadioPairs(column);
  AddCharmAndLists(column);
  AddFilters(column);
  AddSearchKind(column);

  search_ = Named(new QPushButton(QStringLiteral("搜索"), this), "search");
  stop_ = Named(new QPushButton(QStringLiteral("停止搜索"), this), "stop");
  auto* reset = Named(new QPushButton(QStringLiteral("重置条件"), this), "reset");
  for (QPushButton* button : {search_, stop_, reset}) button->setAutoDefault(false);
  connect(search_, &QPushButton::clicked, this, &SearchOptionsPanel::SearchClicked);
  connect(stop_, &QPushButton::clicked, this, &SearchOptionsPanel::StopPressed);
  for (QPushButton* button : {search_, stop_}) button->installEventFilter(this);
  connect(reset, &QPushButton::clicked, this, [this] { pickers_->Reset(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search_);
  buttons->addWidget(stop_);  // in the place of "搜索": one of the two is shown
  buttons->addWidget(reset);
  column->addLayout(buttons);
  stop_->hide();

  web_ = Named(new CExplorer1(this), "article");
  web_->setMinimumHeight(0);  // the first to give way on a low screen
  column->addWidget(web_, 1);
}

SearchOptionsPanel::~SearchOptionsPanel() = default;

// Two radio pairs, each in a group of its own.
void SearchOptionsPanel::AddRadioPairs(QBoxLayout* column) {
  auto radioPair = [this, column](const QString& first, const QString& second, const char* a,
                                  const char* b) {
    // Radio buttons exclude each other among siblings of one parent. Without a holder for each
    // pair, all four would form a single group and choosing "男" would uncheck "剑士".
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* one = Named(new QRadioButton(first, holder), a);
    auto* two = Named(new QRadioButton(second, holder), b);
    row->addWidget(one);
    row->addWidget(two);
    column->addWidget(holder);
    // One button of the pair is checked from the start, so Condition() can read just the first and
    // take "not checked" as the second.
    one->setChecked(true);
    return std::pair{one, two};
  };
  std::tie(blade_, gunner_) =
      radioPair(QStringLiteral("剑士"), QStringLiteral("射手"), "blade", "gunner");
  std::tie(male_, female_) =
      radioPair(QStringLiteral("男"), QStringLiteral("女"), "male", "female");
}

void SearchOptionsPanel::AddCharmAndLists(QBoxLayout* column) {
  useCharm_ = Named(new QCheckBox(QStringLiteral("使用护石"), this), "useCharm");
  useCharm_->setChecked(true);
  charmLink_ = Named(new CHyperLink(QStringLiteral("设置护石"), this), "charmLink");
  connect(charmLink_, &CHyperLink::clicked, this, &SearchOptionsPanel::CharmLinkClicked);
  auto* charmRow = new QHBoxLayout;
  charmRow->addWidget(useCharm_);
  charmRow->addWidget(charmLink_);
  charmRow->addStretch();
  column->addLayout(charmRow);
  // With 全部护石 the search runs once for every stored charm and lists each build with its own.
  charmChoice_ = Named(new QComboBox(this), "charmChoice");
  // The item data answers "every stored charm?" and is read back as a bool in Condition().
  charmChoice_->addItem(QStringLiteral("使用中的护石"), false);
  charmChoice_->addItem(QStringLiteral("全部护石"), true);
  charmChoice_->setToolTip(
      QStringLiteral("全部护石：每个守护石仓库里的护石各搜索一次，"
                     "每套配装注明所用的护石"));
  // No first sync is needed: the box was checked before this connection and a new combo box is
  // enabled. Disabling keeps the selected item, which is why Condition() tests the check box too.
  connect(useCharm_, &QCheckBox::toggled, charmChoice_, &QWidget::setEnabled);
  column->addWidget(charmChoice_);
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
  connect(listNotice_, &QLabel::linkActivated, this, &SearchOptionsPanel::ListNoticeClicked);
  column->addWidget(listNotice_);
}

// What a listed build must also satisfy: no negative skill, and (in a dialog) skills it must not
// activate and the least defence and resistances.
void SearchOptionsPanel::AddFilters(QBoxLayout* column) {
  noNegative_ = Named(new QCheckBox(QStringLiteral("不要负面技能"), this), "noNegative");
  noNegative_->setToolTip(QStringLiteral("技能合计发动了负面技能的配装不列出（所选技能本身除外）"));
  moreFilters_ = Named(new QPushButton(this), "moreFilters");
  moreFilters_->setAutoDefault(false);
  connect(moreFilters_, &QPushButton::clicked, this, &SearchOptionsPanel::EditFilters);
  auto* row = new QHBoxLayout;
  row->addWidget(noNegative_);
  row->addStretch();
  row->addWidget(moreFilters_);
  column->addLayout(row);
  ShowFilters();
}

void SearchOptionsPanel::EditFilters() {
  auto* dialog = new SearchFilterDialog(db_, filters_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    filters_ = dialog->Filters();
    ShowFilters();
  });
  dialog->open();
}

// The button says how many further conditions are set, and its tip which: the column has no
// room for a line of them.
void SearchOptionsPanel::ShowFilters() {
  int set = static_cast<int>(filters_.AvoidSkillNames.size());
  if (filters_.MinDefence != ResultFilters::kNoFloor) ++set;
  for (int floor : filters_.MinResistance) set += floor != ResultFilters::kNoFloor;
  moreFilters_->setText(set == 0 ? QStringLiteral("更多条件…")
                                 : QStringLiteral("更多条件(%1)…").arg(set));
  const std::string summary = FiltersSummary(filters_);
  moreFilters_->setToolTip(summary.empty() ? QStringLiteral("不要发动的技能，最低防御和耐性")
                                           : FromLocal(summary));
}

// Which builds 搜索 lists: the first found in the search's order (the default), or the best of
// every wearable piece by a key; 追加技能 beside it: what else the request could still take.
void SearchOptionsPanel::AddSearchKind(QBoxLayout* column) {
  searchKind_ = Named(new QComboBox(this), "searchKind");
  // Item data: -1 for the search's own order, else the key of 最高防御.
  searchKind_->addItem(FromLocal(SearchKindLabel(SearchRanking::SearchOrder, RankKey::Defence)),
                       -1);
  for (RankKey key : kRankKeys) {
    searchKind_->addItem(FromLocal(SearchKindLabel(SearchRanking::Defence, key)),
                         static_cast<int>(key));
  }
  searchKind_->setToolTip(QStringLiteral("最高防御：在所有可穿戴的装备中找出防御最高的%1套配装；"
                                         "其余几项先按所选的值排列，相同时再按防御")
                              .arg(kMaxResultRows));
  auto* extra = Named(new QPushButton(QStringLiteral("追加技能"), this), "extraSkills");
  extra->setAutoDefault(false);
  extra->setToolTip(QStringLiteral("列出还能加进这些条件的技能：每个技能系统能达到的最高技能"));
  connect(extra, &QPushButton::clicked, this, &SearchOptionsPanel::ExtraSkillsClicked);
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(searchKind_, 1);
  kindRow->addWidget(extra);
  column->addLayout(kindRow);
  AddPresets();
}

// The menu of kept searches: the main window shows it in its menu bar (the column has no room).
void SearchOptionsPanel::AddPresets() {
  SearchPresetMenu::Hooks hooks;
  hooks.Current = [this] { return Request(); };
  hooks.Show = [this](const SearchRequest& request, bool search) {
    ShowRequest(request);
    if (search) emit SearchClicked();
  };
  hooks.CharmNeeded = [this] { emit CharmNeededClicked(); };
  hooks.AskName = &AskPresetName;
  presetMenu_ = new SearchPresetMenu(db_, std::move(hooks), this);
}

SearchRequest SearchOptionsPanel::Request() const { return {Condition(), Ranking(), Key()}; }

void SearchOptionsPanel::ShowRequest(const SearchRequest& request) {
  const MatchCondition& c = request.Condition;
  pickers_->Reset();
  for (const std::string& name : c.SkillNames) pickers_->PutInFirstEmpty(name);
  // The list's first item is its caption; "无武器孔" is the one for none.
  const int weapon = c.NoDecorations     ? kNoDecorations
                     : c.AutoWeaponSlots ? kAutomaticSlots
                                         : c.WeaponSlotNum;
  for (int item = 1; item < weaponSlots_->count(); ++item) {
    if (weaponSlots_->itemData(item).toInt() == weapon) weaponSlots_->setCurrentIndex(item);
  }
  rarity_->setCurrentIndex(kHighestRarity + 1 - std::clamp(c.RareLevelCap, 1, kHighestRarity));
  (c.Occupation == 1 ? gunner_ : blade_)->setChecked(true);
  (c.Sex == 0 ? female_ : male_)->setChecked(true);
  useCharm_->setChecked(c.UseStone != 0 || c.AllCharms);
  charmChoice_->setCurrentIndex(charmChoice_->findData(c.AllCharms));
  excludeArena_->setChecked(c.ExcludeArena != 0);
  noNegative_->setChecked(c.Filters.AvoidNegative);
  filters_ = c.Filters;
  ShowFilters();
  ChooseRanking(request.Ranking, request.Key);
}

MatchCondition SearchOptionsPanel::Condition() const {
  MatchCondition condition;
  condition.SkillNames = pickers_->Chosen();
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
  condition.AllCharms = useCharm_->isChecked() && charmChoice_->currentData().toBool();
  condition.ExcludeArena = excludeArena_->isChecked() ? 1 : 0;
  condition.Filters = filters_;
  condition.Filters.AvoidNegative = noNegative_->isChecked();
  return condition;
}

SearchRanking SearchOptionsPanel::Ranking() const {
  return searchKind_->currentData().toInt() < 0 ? SearchRanking::SearchOrder
                                                : SearchRanking::Defence;
}

RankKey SearchOptionsPanel::Key() const {
  const int kind = searchKind_->currentData().toInt();
  return kind < 0 ? RankKey::Defence : static_cast<RankKey>(kind);
}

void SearchOptionsPanel::ChooseRanking(SearchRanking ranking, RankKey key) {
  const int kind = ranking == SearchRanking::SearchOrder ? -1 : static_cast<int>(key);
  searchKind_->setCurrentIndex(searchKind_->findData(kind));
}

// The pickers get their copy first, because the move leaves `clock` unusable.
void SearchOptionsPanel::SetClock(std::function<qint64()> clock) {
  pickers_->SetClock(clock);
  clock_ = std::move(clock);
}

// On a start it records two times: the clock's reading now, and the mouse press that led here, if
// there was one. StopPressed() picks the pair it can compare.
void SearchOptionsPanel::ShowRunning(bool running) {
  if (running) {
    startedAtMs_ = clock_();
    // Taking the press resets it to -1, so a later start by keyboard is not measured from an old
    // mouse press.
    startPressedAt_ = std::exchange(searchPressedAt_, -1);
  }
  running_ = running;
  search_->setVisible(!running);
  stop_->setVisible(running);
}

// Qt reports the second press of a double-click as MouseButtonDblClick, so both types count as
// presses. Returning false lets the button handle the event as usual.
bool SearchOptionsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    // When the player pressed, by the window system's clock: on a busy machine the events may
    // be handled long after.
    const qint64 at = static_cast<qint64>(static_cast<QMouseEvent*>(event)->timestamp());
    (watched == search_ ? searchPressedAt_ : stopPressedAt_) = at;
  }
  return false;
}

// With "搜索" pressed at 1000 ms, a stop press at 1250 gives a gap of 250, below 600, and is
// dropped; one at 1700 gives 700 and is passed on. Event times and clock_ may count from different
// origins, so the two are never subtracted from each other. The stored stop press is used up even
// when the click is dropped.
void SearchOptionsPanel::StopPressed() {
  const qint64 stopPressedAt = std::exchange(stopPressedAt_, -1);
  if (running_) {
    // Both clicks by mouse: their own times tell; otherwise the times they were handled.
    const qint64 gap = startPressedAt_ >= 0 && stopPressedAt >= 0 ? stopPressedAt - startPressedAt_
                                                                  : clock_() - startedAtMs_;
    if (gap < kStopGuardMs) return;
  }
  emit StopClicked();
}

// The notice is escaped before its line breaks become "<br>"; the other way round the tags would
// be escaped too and shown as text. The link is added last for the same reason, and its activation
// arrives as ListNoticeClicked. With an empty notice the label still holds the link, but is
// hidden.
void SearchOptionsPanel::ShowPlayerData(bool charmMarked, const std::string& notice) {
  charmLink_->setVisible(!charmMarked);
  listNotice_->setText(
      FromLocalLines(notice).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
      QStringLiteral(" <a href=\"filter\">修改</a>"));
  listNotice_->setVisible(!notice.empty());
}

}  // namespace vexa
