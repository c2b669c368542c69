// The matching page driven as a player drives it, on the shipped catalogue.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <map>

#include "pages/charm_needed_dialog.h"
#include "pages/equip_matcher_page.h"
#include "pages/extra_skills_dialog.h"
#include "pages/search_options_panel.h"
#include "pages/skill_finder_popup.h"
#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/ini_file.h"
#include "store/user_rows.h"
#include "transfer/search_request.h"
#include "transfer/share_code.h"
#include "ui_fixture.h"
#include "views/piece_series.h"
#include "views/results.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/hyper_link.h"
#include "widgets/qt_text.h"

namespace vexa {

using test::Find;
using test::Pick;
using test::Picker;
using test::UiFixture;

// The action of `menu` whose text starts with `utf8`, or nullptr.
QAction* ActionOf(QMenu* menu, const char* utf8) {
  for (QAction* action : menu->actions()) {
    if (action->text().startsWith(QString::fromUtf8(utf8))) return action;
  }
  return nullptr;
}

class MatchingPageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CEquipMatcherDlg> MakePage(UiFixture& f) {
    auto page = std::make_unique<CEquipMatcherDlg>(
        *f.db, CEquipMatcherDlg::Settings::Read(f.ConfigPath(), QString()));
    page->resize(1200, 800);  // a window grown on a large screen
    page->show();
    return page;
  }

  // Picks the skills, presses 搜索 and waits for the table.
  static void SearchFor(CEquipMatcherDlg& page, std::initializer_list<const char*> skills) {
    int i = 0;
    for (const char* skill : skills) QVERIFY(Pick(Picker(&page, i++), skill));
    QTest::mouseClick(Find<QPushButton>(&page, "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page.Searching(), 10000);
  }

  // The plan of the selected row of the decoration-plan list, read back from what is shown.
  static DecoPlanEntries ShownPlan(CEquipMatcherDlg& page) {
    const int row = Find<CCoolListCtrl>(&page, "plans")->FirstSelectedRow();
    return row < 0 ? DecoPlanEntries{} : page.ShownPlans()[row];
  }

  static QStringList Column(CCoolListCtrl* list, int column) {
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r) texts << list->item(r, column)->text();
    return texts;
  }

 private slots:
  void initialStateFollowsTheTemplate() {
    UiFixture f;
    auto page = MakePage(f);
    for (int i = 0; i < kSkillPickerCount; ++i) {
      QCOMPARE(Picker(page.get(), i)->currentIndex(), 0);
      QCOMPARE(Picker(page.get(), i)->itemText(0), QString::fromUtf8("选择需要的技能"));
      QVERIFY(Picker(page.get(), i)->count() > 400);  // every skill of the catalogue
    }
    QCOMPARE(Find<QComboBox>(page.get(), "weaponSlots")->count(), 7);
    QCOMPARE(Find<QComboBox>(page.get(), "rarity")->itemText(1), QString::fromUtf8("8星（全）"));
    QVERIFY(Find<QCheckBox>(page.get(), "useCharm")->isChecked());
    QVERIFY(Find<QCheckBox>(page.get(), "excludeArena")->isChecked());
    QVERIFY(Find<QPushButton>(page.get(), "search")->isVisible());
    QVERIFY(!Find<QPushButton>(page.get(), "stop")->isVisible());
    QVERIFY(Find<CHyperLink>(page.get(), "charmLink")->isVisible());  // no charm is marked in use
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "results")->columnCount(), 13);
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "results")->horizontalHeaderItem(6)->text(),
             QString::fromUtf8("守护石"));
  }

  void pickedSkillsFillTheTableAndTheDetails() {
    UiFixture f;
    auto page = MakePage(f);
    SearchFor(*page, {"攻击强化", "会心强化"});
    CCoolListCtrl* table = Find<CCoolListCtrl>(page.get(), "results");
    QVERIFY(table->rowCount() > 0);
    QCOMPARE(static_cast<size_t>(table->rowCount()), page->Results().size());
    QCOMPARE(
        Find<QGroupBox>(page.get(), "resultsGroup")->title(),
        QString::fromUtf8("搜索结果：%1  （右击表格中的装备可查看详情）").arg(table->rowCount()));
    QVERIFY(Find<QPushButton>(page.get(), "search")->isVisible());
    QVERIFY(!Find<QPushButton>(page.get(), "stop")->isVisible());
    // Row 0 is selected and explained.
    QCOMPARE(table->FirstSelectedRow(), 0);
    QCOMPARE(table->item(0, 0)->text(), QString::fromUtf8("0"));
    QCOMPARE(table->item(0, 6)->text(), QString::fromUtf8("无"));
    QVERIFY(Find<CCoolListCtrl>(page.get(), "totals")->rowCount() > 0);
    const QString description = Find<QPlainTextEdit>(page.get(), "description")->toPlainText();
    QVERIFY2(description.startsWith(QString::fromUtf8("■男／剑士■\n")), qPrintable(description));
    QVERIFY(description.contains(QString::fromUtf8("身体：") + table->item(0, 2)->text()));
    QVERIFY(f.recorder.messages().empty());

    // A click beside the columns removes the plan selection: no decorations, all slots free.
    CCoolListCtrl* plans = Find<CCoolListCtrl>(page.get(), "plans");
    QVERIFY(plans->rowCount() > 0);
    QVERIFY(!description.contains(QString::fromUtf8("\n装饰品：\n")));
    const int besideColumns = plans->columnViewportPosition(1) + plans->columnWidth(1) + 5;
    QVERIFY(besideColumns < plans->viewport()->width());
    QTest::mouseClick(plans->viewport(), Qt::LeftButton, {}, QPoint(besideColumns, 5));
    QCOMPARE(plans->FirstSelectedRow(), -1);
    QVERIFY(Find<QPlainTextEdit>(page.get(), "description")
                ->toPlainText()
                .contains(QString::fromUtf8("\n装饰品：\n")));

    // Selecting another row explains that build instead.
    if (table->rowCount() > 1) {
      table->selectRow(1);
      QVERIFY(Find<QPlainTextEdit>(page.get(), "description")
                  ->toPlainText()
                  .contains(QString::fromUtf8("头部：") + table->item(1, 1)->text()));
    }
  }

  void refusedRequestsSayWhyAndSearchNothing() {
    UiFixture f;
    auto page = MakePage(f);
    QVERIFY(Pick(Picker(page.get(), 2), "攻击强化"));
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QCOMPARE(f.Messages(), QStringList{QString::fromUtf8("你设置的条件也太简单了吧？")});

    f.recorder.clear();
    QVERIFY(Pick(Picker(page.get(), 0), "会心强化"));
    QVERIFY(Pick(Picker(page.get(), 4), "攻击高级强化"));  // the same system as picker 3's
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QCOMPARE(f.Messages(),
             QStringList{QString::fromUtf8("技能 攻击强化 与技能 攻击高级强化 冲突，请重新选择")});
    QVERIFY(!page->Searching());
    QVERIFY(Find<QPushButton>(page.get(), "search")->isVisible());
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "results")->rowCount(), 0);
  }

  void stopLeavesTheTableEmptyAndIgnoresLateMessages() {
    UiFixture f;
    auto page = MakePage(f);
    qint64 now = 100000;
    page->SetClock([&now] { return now; });
    const char* skills[] = {"防御极限强化", "耐火极限强化", "剑气极限强化",
                            "耐雷强化",     "潜伏强化",     "广域强化"};
    for (int i = 0; i < 6; ++i) QVERIFY(Pick(Picker(page.get(), i), skills[i]));
    Find<QComboBox>(page.get(), "weaponSlots")->setCurrentIndex(2);
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QVERIFY(Find<QPushButton>(page.get(), "stop")->isVisible());
    QVERIFY(!Find<QPushButton>(page.get(), "search")->isVisible());
    // The second click of a double-click on "搜索" lands on "停止搜索": it stops nothing.
    now += 150;
    QTest::mouseClick(Find<QPushButton>(page.get(), "stop"), Qt::LeftButton);
    QVERIFY(page->Searching());  // this search takes a good tenth of a second, and more here
    now += CEquipMatcherDlg::kStopGuardMs;
    QTest::mouseClick(Find<QPushButton>(page.get(), "stop"), Qt::LeftButton);
    QVERIFY(!page->Searching());
    QCOMPARE(Find<QGroupBox>(page.get(), "resultsGroup")->title(),
             QString::fromUtf8("搜索结果：搜索已停止"));
    QTest::qWait(300);  // anything the worker had queued is delivered now, and must be ignored
    QCOMPARE(Find<QGroupBox>(page.get(), "resultsGroup")->title(),
             QString::fromUtf8("搜索结果：搜索已停止"));
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "results")->rowCount(), 0);
    QVERIFY(Find<QPushButton>(page.get(), "search")->isVisible());
    QVERIFY(f.recorder.messages().empty());
    page->ShowProgress(1500);  // a progress message arriving after the stop
    QCOMPARE(Find<QGroupBox>(page.get(), "resultsGroup")->title(),
             QString::fromUtf8("搜索结果：搜索已停止"));
  }

  // On a busy machine the clicks of a double-click on "搜索" are handled long after the player
  // made them: what counts is when they were made.
  void aDoubleClickOnSearchHandledLateStopsNothing() {
    UiFixture f;
    auto page = MakePage(f);
    qint64 now = 100000;
    page->SetClock([&now] { return now += 2000; });  // every look at the clock: two seconds on
    const char* skills[] = {"防御极限强化", "耐火极限强化", "剑气极限强化",
                            "耐雷强化",     "潜伏强化",     "广域强化"};
    for (int i = 0; i < 6; ++i) QVERIFY(Pick(Picker(page.get(), i), skills[i]));
    Find<QComboBox>(page.get(), "weaponSlots")->setCurrentIndex(2);
    test::DoubleClick(Find<QPushButton>(page.get(), "search"), 120,
                      Find<QPushButton>(page.get(), "stop"));
    QVERIFY(page->Searching());
    QVERIFY(Find<QPushButton>(page.get(), "stop")->isVisible());
    // A click of its own, later, stops it.
    QTest::mouseClick(Find<QPushButton>(page.get(), "stop"), Qt::LeftButton);
    QVERIFY(!page->Searching());
  }

  // The page says when the fixed or the excluded list limits the search, and leads to them.
  void theListsThatLimitTheSearchAreNamed() {
    UiFixture f;
    auto page = MakePage(f);
    auto* notice = Find<QLabel>(page.get(), "listNotice");
    QVERIFY(!notice->isVisible());
    QCOMPARE(f.db->AddToFixedList(kBody, 12), 0);
    QCOMPARE(f.db->AddToFixedList(kLeg, 3), 0);
    QCOMPARE(f.db->AddToExceptList(kHead, 1), 0);
    QCOMPARE(f.db->AddToExceptList(kArm, 7), 0);
    page->Refresh();
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().contains(QString::fromUtf8("固定列表：身体、腿部<br>"
                                                       "排除列表：2件装备")),
             qPrintable(notice->text()));
    // Two short lines: in a window maximised on 1366x768 at 125 % the article keeps its room.
    QVERIFY(notice->toolTip().contains(QString::fromUtf8("只用列表里的装备")));
    page->resize(1093, 560);
    QTRY_VERIFY(Find<QWidget>(page.get(), "article")->height() >= 40);
    int asked = 0;
    connect(page.get(), &CEquipMatcherDlg::ShowFilterPage, [&asked] { ++asked; });
    emit notice->linkActivated(QStringLiteral("filter"));
    QCOMPARE(asked, 1);
    QCOMPARE(f.db->ClearFixedList(), 0);
    QCOMPARE(f.db->ClearExceptList(), 0);
    page->Refresh();
    QVERIFY(!notice->isVisible());
  }

  void progressShowsInTheCaption() {
    UiFixture f;
    auto page = MakePage(f);
    QVERIFY(Pick(Picker(page.get(), 0), "攻击强化"));
    QVERIFY(Pick(Picker(page.get(), 1), "会心强化"));
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    page->ShowProgress(1500);
    QCOMPARE(Find<QGroupBox>(page.get(), "resultsGroup")->title(),
             QString::fromUtf8("搜索中，已经扫描1,500套配装"));
    page->ShowProgress(1133800);  // grouped in threes
    QCOMPARE(Find<QGroupBox>(page.get(), "resultsGroup")->title(),
             QString::fromUtf8("搜索中，已经扫描1,133,800套配装"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 10000);
    QVERIFY(Find<QGroupBox>(page.get(), "resultsGroup")
                ->title()
                .startsWith(QString::fromUtf8("搜索结果：")));
  }

  void resetDuringASearchKeepsItsSkills() {
    UiFixture f;
    auto page = MakePage(f);
    QVERIFY(Pick(Picker(page.get(), 0), "攻击强化"));
    QVERIFY(Pick(Picker(page.get(), 1), "会心强化"));
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    page->ResetConditions();
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 10000);
    QVERIFY(Find<CCoolListCtrl>(page.get(), "results")->rowCount() > 0);
    QCOMPARE(Picker(page.get(), 0)->currentIndex(), 0);
  }

  void sortingByAResistanceOrdersRowsAscending() {
    UiFixture f;
    auto page = MakePage(f);
    SearchFor(*page, {"攻击强化", "会心强化", "体力强化"});
    CCoolListCtrl* table = Find<CCoolListCtrl>(page.get(), "results");
    QVERIFY(table->rowCount() > 5);
    const QStringList before = Column(table, 1);
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(Column(table, 1), before);  // 头部 sorts nothing

    page->SortResults(8);  // 火
    QCOMPARE(table->rowCount(), before.size());
    const QStringList fire = Column(table, 8);
    for (int r = 1; r < fire.size(); ++r) QVERIFY(fire[r - 1].toInt() <= fire[r].toInt());
    QCOMPARE(table->FirstSelectedRow(), 0);
  }

  void automaticWeaponSlotsAndNoDecorations() {
    UiFixture f;
    auto page = MakePage(f);
    auto* weapon = Find<QComboBox>(page.get(), "weaponSlots");
    auto* table = Find<CCoolListCtrl>(page.get(), "results");
    weapon->setCurrentIndex(1);  // 自动
    SearchFor(*page, {"攻击强化", "会心强化"});
    QVERIFY(table->rowCount() > 0);
    int previous = 0;
    for (const QString& need : Column(table, 0)) {
      QVERIFY(need.toInt() >= previous && need.toInt() <= 3);
      previous = need.toInt();
    }
    QCOMPARE(page->Results().front().WeaponSlots, table->item(0, 0)->text().toInt());

    weapon->setCurrentIndex(6);  // 不使用装饰品
    Picker(page.get(), 0)->setCurrentIndex(0);
    Picker(page.get(), 1)->setCurrentIndex(0);
    SearchFor(*page, {"蓄力强化", "弱点特效强化"});
    QVERIFY(table->rowCount() > 0);
    for (const QString& need : Column(table, 0)) QCOMPARE(need, QStringLiteral("0"));
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "plans")->rowCount(), 0);  // nothing to place
    QVERIFY(Find<QPlainTextEdit>(page.get(), "description")
                ->toPlainText()
                .contains(QString::fromUtf8("\n装饰品：\n")));
  }

  // On a large screen the results fill the window and the plans show whole.
  void aWideWindowWidensTheColumns() {
    UiFixture f;
    auto page = MakePage(f);
    page->resize(1900, 1000);
    SearchFor(*page, {"攻击强化", "会心强化", "体力强化"});
    auto* table = Find<CCoolListCtrl>(page.get(), "results");
    int sum = 0;
    for (int c = 0; c < table->columnCount(); ++c) sum += table->columnWidth(c);
    QCOMPARE(sum, table->viewport()->width());
    QVERIFY(table->columnWidth(1) > 120);
    QCOMPARE(table->OwnWidth(1), 120);  // what config.ini keeps
    auto* plans = Find<CCoolListCtrl>(page.get(), "plans");
    QVERIFY(plans->rowCount() > 0);
    const QRect first = plans->visualRect(plans->model()->index(0, 0));
    QCOMPARE(plans->CutText(first.center()), QString());
    QVERIFY(plans->columnViewportPosition(1) + plans->columnWidth(1) < plans->viewport()->width());
  }

  // An empty search offers the charms that would make it work; one goes into the storage.
  void theCharmsThatWouldDoItAreListedAndOneIsStored() {
    UiFixture f;
    auto page = MakePage(f);
    Find<QComboBox>(page.get(), "rarity")->setCurrentIndex(7);  // 2星
    SearchFor(*page, {"攻击强化", "会心强化"});
    QVERIFY(page->Results().empty());
    QTest::mouseClick(Find<QPushButton>(page.get(), "charmNeeded"), Qt::LeftButton);
    CCharmNeededDlg* dialog = page->CharmNeededDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Running(), 20000);
    auto* list = Find<QListWidget>(dialog, "neededCharms");
    QStringList rows;
    for (int r = 0; r < list->count(); ++r) rows << list->item(r)->text();
    QCOMPARE(rows, (QStringList{QString::fromUtf8("0孔 会心+3"), QString::fromUtf8("1孔 会心+2"),
                                QString::fromUtf8("2孔 不需要技能"),
                                QString::fromUtf8("3孔 不需要技能")}));
    list->setCurrentRow(1);
    QTest::mouseClick(Find<QPushButton>(dialog, "addNeeded"), Qt::LeftButton);
    QCOMPARE(f.Messages().back(), QString::fromUtf8("已加入守护石仓库"));
    std::vector<StoredCharm> charms;
    QCOMPARE(f.db->ReadCharms(charms), 0);
    QCOMPARE(charms.size(), size_t{1});
    QCOMPARE(charms[0].Stone.SlotNum, 1);
    QCOMPARE(charms[0].Stone.SkillRankPoint1, 2);
    QCOMPARE(QString::fromStdString(
                 ToUtf8(f.db->Catalogue().FindSkillSystem(charms[0].Stone.SkillRankID1)->Name)),
             QString::fromUtf8("会心"));
    // With it in use, the same search finds builds.
    QCOMPARE(f.db->SetUsedDefStone(charms[0].Id), 0);
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 10000);
    QVERIFY(!page->Results().empty());
  }

  // 排除所有同系列装备: asks with the series and its number, then excludes them all.
  void aPiecesWholeSeriesIsExcluded() {
    UiFixture f;
    auto page = MakePage(f);
    SearchFor(*page, {"攻击强化", "会心强化"});
    const MatchResult first = page->Results().front();
    const int head = PieceIdsOf(first.EquipIDs)[kHead];
    const std::string series = SeriesOf(f.db->Catalogue(), kHead, head);
    const std::vector<ListedPiece> pieces = PiecesOfSeries(f.db->Catalogue(), series);
    QVERIFY(pieces.size() > 1);
    std::unique_ptr<QMenu> menu = page->PieceMenuAt(0, PartColumn(kHead));
    QAction* exclude = ActionOf(menu.get(), "排除所有同系列装备");
    QVERIFY(exclude && exclude->isEnabled());
    exclude->trigger();  // answered No
    QCOMPARE(
        f.Messages().back(),
        QString::fromUtf8("“%1”系列（各部位名称以“%1”开头的装备）共%2件，确定全部加入排除列表吗？")
            .arg(FromLocal(series))
            .arg(pieces.size()));
    std::vector<ListedPiece> excluded;
    QCOMPARE(f.db->ReadExceptList(excluded), 0);
    QVERIFY(excluded.empty());
    f.recorder.AnswerQuestions(true);
    exclude->trigger();  // and searches again
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 20000);
    QCOMPARE(f.db->ReadExceptList(excluded), 0);
    QCOMPARE(excluded, pieces);
    for (const MatchResult& result : page->Results()) {
      QVERIFY(SeriesOf(f.db->Catalogue(), kHead, PieceIdsOf(result.EquipIDs)[kHead]) != series);
    }
  }

  void savedAndRecentSearchesPutTheRequestBack() {
    UiFixture f;
    auto page = MakePage(f);
    auto* panel = page->findChild<SearchOptionsPanel*>();
    QVERIFY(panel);
    QVERIFY(Pick(Picker(page.get(), 0), "攻击强化"));
    QVERIFY(Pick(Picker(page.get(), 1), "会心强化"));
    Find<QComboBox>(page.get(), "weaponSlots")->setCurrentIndex(3);  // 武器孔2
    Find<QCheckBox>(page.get(), "noNegative")->setChecked(true);
    auto* kind = Find<QComboBox>(page.get(), "searchKind");
    kind->setCurrentIndex(kind->findText(QString::fromUtf8("最高火耐性")));
    const SearchRequest asked = panel->Request();

    panel->AskPresetName = [](std::string& name) {
      name = ToLocal("攻会");
      return true;
    };
    QMenu* menu = panel->PresetMenu();
    emit menu->aboutToShow();
    ActionOf(menu, "保存当前条件")->trigger();
    QCOMPARE(f.Messages(), QStringList{QString::fromUtf8("已保存条件“攻会”")});
    std::vector<SavedSearchRow> saved;
    QCOMPARE(f.db->ReadSavedSearches(saved), 0);
    QCOMPARE(saved.size(), size_t{1});
    QCOMPARE(saved[0].Request, RequestText(asked));

    // Another request on the page; the saved one puts everything back and searches.
    Find<QPushButton>(page.get(), "reset")->click();
    Find<QCheckBox>(page.get(), "noNegative")->setChecked(false);
    kind->setCurrentIndex(0);
    QVERIFY(Pick(Picker(page.get(), 0), "体力强化"));
    QVERIFY(Pick(Picker(page.get(), 1), "攻击强化"));
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 20000);
    const SearchRequest other = panel->Request();
    emit menu->aboutToShow();
    ActionOf(menu, "攻会")->trigger();
    QVERIFY(panel->Request() == asked);
    QCOMPARE(Picker(page.get(), 1)->currentText(), QString::fromUtf8("会心强化"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 20000);
    QVERIFY(Find<QGroupBox>(page.get(), "resultsGroup")
                ->title()
                .contains(QString::fromUtf8("按火耐性从高到低")));

    // 最近搜索: newest first, each once; choosing one puts it back without searching.
    std::vector<std::string> recent;
    QCOMPARE(f.db->ReadRecentSearches(recent), 0);
    QCOMPARE(recent, (std::vector<std::string>{RequestText(asked), RequestText(other)}));
    emit menu->aboutToShow();
    QMenu* recentMenu = ActionOf(menu, "最近搜索")->menu();
    QCOMPARE(recentMenu->actions().size(), 2);
    QVERIFY(recentMenu->actions()[1]->text().startsWith(QString::fromUtf8("体力强化＋攻击强化")));
    recentMenu->actions()[1]->trigger();
    QVERIFY(panel->Request() == other);
    QVERIFY(!page->Searching());

    // Deleting asks first.
    f.recorder.AnswerQuestions(true);
    emit menu->aboutToShow();
    ActionOf(menu, "删除保存的条件")->menu()->actions()[0]->trigger();
    QCOMPARE(f.db->ReadSavedSearches(saved), 0);
    QVERIFY(saved.empty());
  }

  void theStrongestBuildsComeBestFirstWithTheirCount() {
    UiFixture f;
    auto page = MakePage(f);
    auto* kind = Find<QComboBox>(page.get(), "searchKind");
    QCOMPARE(kind->currentIndex(), 0);  // the search's own order by default
    auto* table = Find<CCoolListCtrl>(page.get(), "results");
    SearchFor(*page, {"攻击强化", "会心强化"});
    const int plainBest = Column(table, 7).first().toInt();

    kind->setCurrentIndex(kind->findText(QString::fromUtf8("最高防御")));
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 20000);
    QCOMPARE(table->rowCount(), kMaxResultRows);
    const QStringList defence = Column(table, 7);
    for (int r = 1; r < defence.size(); ++r) QVERIFY(defence[r - 1].toInt() >= defence[r].toInt());
    QVERIFY(defence.first().toInt() >= plainBest);
    const QString title = Find<QGroupBox>(page.get(), "resultsGroup")->title();
    QVERIFY2(title.startsWith(QString::fromUtf8("最高防御：")), qPrintable(title));
    QVERIFY2(title.contains(QString::fromUtf8("前500条")), qPrintable(title));
    // The details and the plans work as for any result.
    QCOMPARE(table->FirstSelectedRow(), 0);
    QVERIFY(Find<QPlainTextEdit>(page.get(), "description")
                ->toPlainText()
                .contains(QString::fromUtf8("身体：") + table->item(0, 2)->text()));
    QVERIFY(f.recorder.messages().empty());
  }

  void extraSkillsListWhatStillFitsAndADoubleClickPicksIt() {
    UiFixture f;
    auto page = MakePage(f);
    QVERIFY(Pick(Picker(page.get(), 0), "攻击强化"));
    QTest::mouseClick(Find<QPushButton>(page.get(), "extraSkills"), Qt::LeftButton);
    QCOMPARE(f.Messages(), QStringList{QString::fromUtf8("你设置的条件也太简单了吧？")});
    QVERIFY(page->ExtraSkillsDialog() == nullptr);
    f.recorder.clear();

    QVERIFY(Pick(Picker(page.get(), 1), "会心强化"));
    auto* weapon = Find<QComboBox>(page.get(), "weaponSlots");
    weapon->setCurrentIndex(weapon->findData(2));
    QTest::mouseClick(Find<QPushButton>(page.get(), "extraSkills"), Qt::LeftButton);
    CExtraSkillsDlg* dialog = page->ExtraSkillsDialog();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Running(), 60000);
    auto* list = Find<CCoolListCtrl>(dialog, "extraSkills");
    QVERIFY(list->rowCount() > 10);
    QCOMPARE(list->rowCount(), static_cast<int>(dialog->Skills().size()));
    const QString caption = Find<QLabel>(dialog, "caption")->text();
    QVERIFY2(caption.startsWith(QString::fromUtf8("还能追加%1个技能").arg(list->rowCount())),
             qPrintable(caption));
    auto* progress = Find<QProgressBar>(dialog, "progress");
    QCOMPARE(progress->value(), progress->maximum());
    // By points, highest first; a filter keeps the skills whose names hold its text.
    auto* sort = Find<QComboBox>(dialog, "extraSort");
    sort->setCurrentIndex(1);
    QCOMPARE(list->rowCount(), static_cast<int>(dialog->Skills().size()));
    for (int r = 1; r < list->rowCount(); ++r) {
      QVERIFY(list->item(r - 1, 1)->text().toInt() >= list->item(r, 1)->text().toInt());
    }
    auto* filter = Find<QLineEdit>(dialog, "extraFilter");
    filter->setText(QString::fromUtf8("耐"));
    QVERIFY(list->rowCount() > 0 && list->rowCount() < static_cast<int>(dialog->Skills().size()));
    for (int r = 0; r < list->rowCount(); ++r) {
      QVERIFY(list->item(r, 0)->text().contains(QString::fromUtf8("耐")));
    }
    const QString filtered = list->item(0, 0)->text();
    list->setFocus();
    list->SelectOnly(0);
    filter->clear();
    sort->setCurrentIndex(0);
    QCOMPARE(list->rowCount(), static_cast<int>(dialog->Skills().size()));
    QCOMPARE(list->item(list->FirstSelectedRow(), 0)->text(), filtered);  // still selected

    // A double-click puts the skill into the first empty picker, and the search then finds
    // builds with it.
    const int row = list->rowCount() / 2;
    const QString chosen = list->item(row, 0)->text();
    QCOMPARE(list->item(row, 1)->text().toInt(), dialog->Skills()[row].Threshold);
    list->scrollToItem(list->item(row, 0));
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    test::DoubleClickAt(list->viewport(), QRectF(cell).center());
    QCOMPARE(Picker(page.get(), 2)->currentText(), chosen);
    QCOMPARE(Picker(page.get(), 3)->currentIndex(), 0);
    // The list was found without that skill: the caption says so.
    const QString afterChoice = Find<QLabel>(dialog, "caption")->text();
    QVERIFY2(afterChoice.contains(chosen) && afterChoice.contains(QString::fromUtf8("重新点")),
             qPrintable(afterChoice));
    // The same skill again (Enter this time) leaves the next picker empty.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Picker(page.get(), 3)->currentIndex(), 0);
    QVERIFY(f.recorder.messages().empty());
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 20000);
    QVERIFY(Find<CCoolListCtrl>(page.get(), "results")->rowCount() > 0);

    // With every picker taken there is no room for one more: the player is told.
    QVERIFY(Pick(Picker(page.get(), 3), "体力强化"));
    QVERIFY(Pick(Picker(page.get(), 4), "耐力强化"));
    QVERIFY(Pick(Picker(page.get(), 5), "斩味强化"));
    QVERIFY(f.recorder.messages().empty());
    QVERIFY(!page->PutSkillInFirstEmptyPicker(dialog->Skills().front().Name));
    QCOMPARE(f.Messages().size(), 1);
    QVERIFY(f.Messages().front().contains(QString::fromUtf8("六个技能栏")));
    dialog->close();
  }

  void extraSkillsStopAndKeepWhatWasFound() {
    UiFixture f;
    auto page = MakePage(f);
    // A request nothing fits: every tier of every other system is judged on every build.
    const char* skills[] = {"火属性攻击极限强化", "广域高级强化", "剑气高级强化",
                            "爆破属性极限强化",   "耐水高级强化", "状态攻击极限强化"};
    for (int i = 0; i < 6; ++i) QVERIFY(Pick(Picker(page.get(), i), skills[i]));
    QTest::mouseClick(Find<QPushButton>(page.get(), "extraSkills"), Qt::LeftButton);
    CExtraSkillsDlg* dialog = page->ExtraSkillsDialog();
    QVERIFY(dialog != nullptr && dialog->Running());
    QTest::mouseClick(Find<QPushButton>(dialog, "stopExtra"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Running(), 20000);
    const QString caption = Find<QLabel>(dialog, "caption")->text();
    QVERIFY2(caption.startsWith(QString::fromUtf8("已停止")), qPrintable(caption));
    QVERIFY(!Find<QPushButton>(dialog, "stopExtra")->isEnabled());
    // Closing a running list stops it too; a second 追加技能 replaces the first.
    const QPointer<CExtraSkillsDlg> first(dialog);
    QTest::mouseClick(Find<QPushButton>(page.get(), "extraSkills"), Qt::LeftButton);
    QVERIFY(first.isNull());
    QVERIFY(page->ExtraSkillsDialog()->Running());
    page->ExtraSkillsDialog()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!page->ExtraSkillsDialog()->Running(), 20000);
    QVERIFY(f.recorder.messages().empty());
  }

  void aSearchThatFindsNothingSaysWhy() {
    UiFixture f;
    auto page = MakePage(f);
    Find<QComboBox>(page.get(), "rarity")->setCurrentIndex(8);  // 1星
    SearchFor(*page, {"攻击强化", "会心强化"});
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "results")->rowCount(), 0);
    auto* explanation = Find<QLabel>(page.get(), "explanation");
    QVERIFY(explanation->isVisible());
    // At 1星 the search finds nothing, yet pieces chosen for their slots make builds: said
    // first, with a button that lists them, and never that no build exists.
    QVERIFY2(explanation->text().startsWith(
                 QString::fromUtf8("搜索只组合带有这些技能点数的装备，所以没有找到配装。\n"
                                   "但加上只为镶嵌装饰品而选的装备，有324套配装能满足全部技能")),
             qPrintable(explanation->text()));
    QVERIFY(explanation->text().contains(QString::fromUtf8("\n攻击强化：最多")));
    QVERIFY(!explanation->text().contains(QString::fromUtf8("没有配装能同时满足")));
    auto* strongest = Find<QPushButton>(page.get(), "strongestSearch");
    QVERIFY(strongest->isVisible());
    QTest::mouseClick(strongest, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 10000);
    QVERIFY(!explanation->isVisible());
    QCOMPARE(Find<QComboBox>(page.get(), "searchKind")->currentText(),
             QString::fromUtf8("最高防御"));
    QCOMPARE(Find<CCoolListCtrl>(page.get(), "results")->rowCount(), 324);
    const QString title = Find<QGroupBox>(page.get(), "resultsGroup")->title();
    QVERIFY2(title.startsWith(QString::fromUtf8("最高防御：324  ")), qPrintable(title));
    // The next search that finds builds shows the table again.
    Find<QComboBox>(page.get(), "searchKind")->setCurrentIndex(0);
    SearchFor(*page, {"攻击强化", "会心强化"});
    QVERIFY(explanation->isVisible());
    Find<QComboBox>(page.get(), "rarity")->setCurrentIndex(0);
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QVERIFY(!explanation->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 10000);
    QVERIFY(!explanation->isVisible());
  }

  // 停止搜索 during 最高防御 keeps the strongest builds met so far, and says they may not be the
  // strongest of all.
  void stoppingTheStrongestBuildsKeepsWhatWasFound() {
    test::TempDir dir;
    test::MessageRecorder recorder;
    {
      // Many pieces of different points and defence a part: the walk takes a while.
      test::CatalogueBuilder b(dir.path());
      b.AddSystem(1, ToLocal("攻"), "g").AddSystem(2, ToLocal("会"), "h");
      b.AddSkill(ToLocal("攻一"), 1, 10, "gy").AddSkill(ToLocal("会一"), 2, 10, "hy");
      b.AddDeco(1, ToLocal("攻珠"), 1, 1, 1);
      unsigned seed = 7;
      auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
      };
      for (int part = 0; part < kPartCount; ++part) {
        for (int id = 1; id <= 250; ++id) {
          test::CatalogueBuilder::Armour piece;
          piece.part = part;
          piece.id = id;
          piece.originDef = next(90);
          piece.slotCount = next(4);
          const int attack = next(5);
          piece.points = {{1, attack}, {2, 4 - attack}};
          b.AddArmour(piece);
        }
      }
    }
    CMatchDatabase db(dir.path());
    CEquipMatcherDlg page(
        db, CEquipMatcherDlg::Settings{dir.path() + "config.ini", QString(), "", false, ""});
    page.show();
    qint64 now = 100000;
    page.SetClock([&now] { return now; });
    QVERIFY(Pick(Picker(&page, 0), "攻一"));
    QVERIFY(Pick(Picker(&page, 1), "会一"));
    auto* kind = Find<QComboBox>(&page, "searchKind");
    kind->setCurrentIndex(kind->findText(QString::fromUtf8("最高防御")));
    QTest::mouseClick(Find<QPushButton>(&page, "search"), Qt::LeftButton);
    auto* group = Find<QGroupBox>(&page, "resultsGroup");
    QTRY_VERIFY_WITH_TIMEOUT(
        group->title().startsWith(QString::fromUtf8("搜索中")) || !page.Searching(), 20000);
    if (!page.Searching()) QSKIP("the walk ended before it could be stopped");
    // Past the guard that keeps a double-click on 搜索 from stopping what it started.
    now += CEquipMatcherDlg::kStopGuardMs;
    QTest::mouseClick(Find<QPushButton>(&page, "stop"), Qt::LeftButton);
    if (page.Searching()) {
      now += CEquipMatcherDlg::kStopGuardMs;
      QTest::mouseClick(Find<QPushButton>(&page, "stop"), Qt::LeftButton);
    }
    QVERIFY(!page.Searching());
    const QString title = group->title();
    QVERIFY2(title.startsWith(QString::fromUtf8("最高防御：已停止")), qPrintable(title));
    auto* table = Find<CCoolListCtrl>(&page, "results");
    QVERIFY(table->rowCount() > 0);
    const QStringList defence = Column(table, 7);
    for (int r = 1; r < defence.size(); ++r) QVERIFY(defence[r - 1].toInt() >= defence[r].toInt());
    QCOMPARE(table->FirstSelectedRow(), 0);  // and they are explained as any result
    QVERIFY(!Find<QPlainTextEdit>(&page, "description")->toPlainText().isEmpty());
    QVERIFY(recorder.messages().empty());
  }

  // An empty search is explained on the worker, and the explanation comes with the finish: the
  // window takes events all along, also once the search proper has ended and its last progress
  // has been shown, while up to seven more searches try better charms.
  void anEmptySearchIsExplainedWithoutHoldingTheWindow() {
    test::TempDir dir;
    test::MessageRecorder recorder;
    {
      // Nothing dominates among 280 pieces a part, and 耐一 is out of reach: every search, the
      // trials of the explanation too, combines and judges a few hundred thousand builds.
      test::CatalogueBuilder b(dir.path());
      b.AddSystem(1, ToLocal("攻"), "g").AddSystem(2, ToLocal("会"), "h");
      b.AddSystem(3, ToLocal("耐"), "n").AddSystem(4, ToLocal("体"), "t");
      b.AddSkill(ToLocal("攻一"), 1, 10, "gy").AddSkill(ToLocal("会一"), 2, 10, "hy");
      b.AddSkill(ToLocal("耐一"), 3, 14, "ny").AddSkill(ToLocal("体一"), 4, 10, "ty");
      b.AddDeco(1, ToLocal("攻珠"), 1, 1, 1).AddDeco(2, ToLocal("会珠"), 1, 2, 1);
      unsigned seed = 5;
      auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
      };
      for (int part = 0; part < kPartCount; ++part) {
        for (int id = 1; id <= 280; ++id) {
          const int attack = next(13);
          b.AddPiece(part, id, next(4),
                     {{1, attack}, {2, 12 - attack}, {3, next(3)}, {4, next(7)}});
        }
      }
    }
    CMatchDatabase db(dir.path());
    QTabWidget tabs;
    auto* page = new CEquipMatcherDlg(
        db, CEquipMatcherDlg::Settings{dir.path() + "config.ini", QString(), "", false, ""});
    tabs.addTab(page, QStringLiteral("matching"));
    tabs.addTab(new QWidget, QStringLiteral("other"));
    tabs.show();
    int i = 0;
    for (const char* skill : {"攻一", "会一", "耐一", "体一"})
      QVERIFY(Pick(Picker(page, i++), skill));

    // Ticks of a fast timer while the page searches, counted afresh at every new caption (a
    // progress message); the last such stretch runs from the last progress to the finish.
    auto* group = Find<QGroupBox>(page, "resultsGroup");
    QString caption;
    int quiet = 0;
    bool switched = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!page->Searching()) return;
      if (group->title() != caption) {
        caption = group->title();
        quiet = 0;
        return;
      }
      if (++quiet == 2 && !switched) {
        tabs.setCurrentIndex(1);
        switched = true;
      }
    });
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(2);
    QTest::mouseClick(Find<QPushButton>(page, "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 60000);
    timer.stop();

    // The search keeps both cores busy, so the window's thread gets few turns; but it gets
    // them, where an explanation worked out on that thread would leave none.
    QVERIFY2(quiet >= 2, qPrintable(QStringLiteral("%1 ticks after the last progress").arg(quiet)));
    QVERIFY(switched);
    QCOMPARE(tabs.currentIndex(), 1);
    tabs.setCurrentIndex(0);
    auto* explanation = Find<QLabel>(page, "explanation");
    QVERIFY(explanation->isVisible());
    QVERIFY2(explanation->text().contains(QString::fromUtf8("耐一：最多10点，需要14点，无法达到")),
             qPrintable(explanation->text()));
    QVERIFY(recorder.messages().empty());
  }

  void aSecondClickSortsDescendingWithTheArrow() {
    UiFixture f;
    auto page = MakePage(f);
    SearchFor(*page, {"攻击强化", "会心强化", "体力强化"});
    auto* table = Find<CCoolListCtrl>(page.get(), "results");
    QVERIFY(table->rowCount() > 5);
    auto header = [table](int column) { return table->horizontalHeaderItem(column)->text(); };
    auto clickHeader = [table](int column) {
      QHeaderView* view = table->horizontalHeader();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                        QPoint(view->sectionViewportPosition(column) + 5, 5));
    };
    clickHeader(kColOriginDef);
    QStringList defence = Column(table, kColOriginDef);
    for (int r = 1; r < defence.size(); ++r) QVERIFY(defence[r - 1].toInt() <= defence[r].toInt());
    QCOMPARE(header(kColOriginDef), QString::fromUtf8("初始防御 ▲"));  // lowest first
    clickHeader(kColOriginDef);
    defence = Column(table, kColOriginDef);
    for (int r = 1; r < defence.size(); ++r) QVERIFY(defence[r - 1].toInt() >= defence[r].toInt());
    QCOMPARE(header(kColOriginDef), QString::fromUtf8("初始防御 ▼"));  // highest first
    // A column that sorts nothing leaves the order and its mark where they are.
    clickHeader(1);
    QCOMPARE(header(1), QString::fromUtf8("头部"));
    QCOMPARE(header(kColOriginDef), QString::fromUtf8("初始防御 ▼"));
    QVERIFY(!table->horizontalHeader()->isSortIndicatorShown());  // no second arrow of Qt's
    page->SortResults(kColFire);  // another column starts ascending again
    QCOMPARE(header(kColFire), QString::fromUtf8("火 ▲"));
    QCOMPARE(header(kColOriginDef), QString::fromUtf8("初始防御"));
  }

  void buildButtonsFollowTheSelectionAndCopyTheDescription() {
    UiFixture f;
    auto page = MakePage(f);
    auto* save = Find<QPushButton>(page.get(), "save");
    auto* copy = Find<QPushButton>(page.get(), "copy");
    QVERIFY(!save->isEnabled() && !copy->isEnabled());
    bool asked = false;
    page->SetSaveDialog([&asked](std::string&, std::string&) { return asked = true; });
    page->SaveFavourite();  // nothing chosen: no dialog
    QVERIFY(!asked);

    SearchFor(*page, {"攻击强化", "会心强化"});
    QVERIFY(save->isEnabled() && copy->isEnabled());
    QApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    // The description, and what it takes to make the build again: weapon slots, the charm and
    // the body mark on decorations in the body.
    QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(QString::fromUtf8("■男／剑士■\n武器孔：0\n守护石：无\n闲置孔数：")),
             qPrintable(copied));
    copied.remove(QString::fromUtf8("武器孔：0\n守护石：无\n")).remove(QString::fromUtf8("(身)"));
    QCOMPARE(copied, Find<QPlainTextEdit>(page.get(), "description")->toPlainText());

    // 复制分享码: the code carries the selected build with its plan.
    auto* copyCode = Find<QPushButton>(page.get(), "copyCode");
    QVERIFY(copyCode->isEnabled());
    QTest::mouseClick(copyCode, Qt::LeftButton);
    const Result<CodedBuild> coded =
        DecodeShareCode(f.db->Catalogue(), QApplication::clipboard()->text().toStdString());
    QVERIFY2(coded.IsOk(), coded.Message().c_str());
    for (int part = 0; part < kPartCount; ++part) {
      QCOMPARE(std::to_string(coded->Value.PieceIds[part]), page->Results()[0].EquipIDs[part]);
    }
    QCOMPARE(coded->Value.Plan, ShownPlan(*page));
    QCOMPARE(coded->Value.Sex, 1);

    // A refused search clears the table, and the caption no longer counts the old builds.
    Picker(page.get(), 0)->setCurrentIndex(0);
    Picker(page.get(), 1)->setCurrentIndex(0);
    QTest::mouseClick(Find<QPushButton>(page.get(), "search"), Qt::LeftButton);
    QCOMPARE(Find<QGroupBox>(page.get(), "resultsGroup")->title(), QString::fromUtf8("搜索结果"));
    QVERIFY(!save->isEnabled());
  }

  void pieceMenuAndAddingToTheExcludedList() {
    UiFixture f;
    auto page = MakePage(f);
    SearchFor(*page, {"攻击强化", "会心强化"});
    CCoolListCtrl* table = Find<CCoolListCtrl>(page.get(), "results");
    QVERIFY(table->rowCount() > 0);
    QVERIFY(!page->PieceMenuAt(0, 6));  // the charm column has no menu
    QVERIFY(!page->PieceMenuAt(table->rowCount(), 1));
    std::unique_ptr<QMenu> menu = page->PieceMenuAt(0, 2);
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), table->item(0, 2)->text());
    QVERIFY(!menu->actions().first()->isEnabled());

    // From the keyboard: the Menu key and Shift+F10 open the menu of the current cell.
    table->setFocus();
    table->setCurrentCell(0, 2);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
      QString opened;
      QTimer::singleShot(0, [&opened] {
        if (auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          opened = shown->actions().first()->text();
          shown->close();
        }
      });
      QTest::keyClick(table, key, modifiers);
      QCOMPARE(opened, table->item(0, 2)->text());
    }

    const std::string body = page->Results().front().EquipIDs[kBody];
    page->AddToList(false);  // answered No: no new search
    QCOMPARE(f.recorder.shown().back().Caption, ToLocal("添加成功"));
    QCOMPARE(f.Messages().last(), QString::fromUtf8("添加到排除列表成功，是否重新搜索？"));
    QCOMPARE(
        test::SelectRows(f.dir.path() + "user.db", "select EquipPart, EquipID from ExceptList"),
        std::vector<std::string>{"1|" + body});
    QVERIFY(!page->Searching());

    f.recorder.AnswerQuestions(true);
    QVERIFY(page->PieceMenuAt(0, 1));
    page->AddToList(true);  // Yes: a new search with the controls as they are
    QVERIFY(page->Searching() || Find<QPushButton>(page.get(), "stop")->isVisible() ||
            Find<CCoolListCtrl>(page.get(), "results")->rowCount() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!page->Searching(), 10000);
    for (const MatchResult& result : page->Results()) QVERIFY(result.EquipIDs[kBody] != body);
  }

  void everyCharmListsEachBuildWithItsOwnCharm() {
    UiFixture f;
    QCOMPARE(
        f.db->AddDefStone("a", ToLocal("城塞护石"), "2", ToLocal("攻击"), "5", ToLocal("无"), "0"),
        0);
    QCOMPARE(
        f.db->AddDefStone("b", ToLocal("城塞护石"), "1", ToLocal("会心"), "4", ToLocal("无"), "0"),
        0);
    auto page = MakePage(f);
    QComboBox* choice = Find<QComboBox>(page.get(), "charmChoice");
    QCOMPARE(choice->currentText(), QString::fromUtf8("使用中的护石"));
    Find<QCheckBox>(page.get(), "useCharm")->setChecked(false);
    QVERIFY(!choice->isEnabled());
    Find<QCheckBox>(page.get(), "useCharm")->setChecked(true);
    choice->setCurrentIndex(choice->findText(QString::fromUtf8("全部护石")));
    SearchFor(*page, {"攻击强化", "会心强化"});
    CCoolListCtrl* table = Find<CCoolListCtrl>(page.get(), "results");
    const QStringList charms = Column(table, kColCharm);
    const QString a = QString::fromUtf8("城塞护石(2,攻击:5,无:0)");
    const QString b = QString::fromUtf8("城塞护石(1,会心:4,无:0)");
    // The first charm's builds, then the second's.
    QVERIFY(charms.contains(a) && charms.contains(b));
    QCOMPARE(charms.indexOf(b), charms.lastIndexOf(a) + 1);
    QCOMPARE(charms.count(a) + charms.count(b), charms.size());

    // A build of the second charm is copied and saved with it, by its name.
    table->selectRow(charms.indexOf(b));
    QApplication::clipboard()->clear();
    QTest::mouseClick(Find<QPushButton>(page.get(), "copy"), Qt::LeftButton);
    QVERIFY2(QApplication::clipboard()->text().contains(QString::fromUtf8("守护石：b ") + b),
             qPrintable(QApplication::clipboard()->text()));
    page->SetSaveDialog([](std::string& name, std::string& remark) {
      name = ToLocal("第二个护石");
      remark = "";
      return true;
    });
    page->SaveFavourite();
    QCOMPARE(test::SelectRows(f.dir.path() + "user.db",
                              "select DefStoneSlotNum, StoneSkillRank1Point from FavorMatch"),
             std::vector<std::string>{"1|4"});
  }

  void saveWritesTheFavourite() {
    UiFixture f;
    auto page = MakePage(f);
    SearchFor(*page, {"攻击强化", "会心强化"});
    page->SetSaveDialog([](std::string& name, std::string& remark) {
      name = ToLocal("我的配装");
      remark = "";
      return true;
    });
    page->SaveFavourite();
    QCOMPARE(f.Messages(), QStringList{QString::fromUtf8("收藏成功")});
    const auto rows =
        test::SelectRows(f.dir.path() + "user.db",
                         "select Name, HeadEquipID, BodyEquipID, DecoProposal from FavorMatch");
    QCOMPARE(rows.size(), size_t{1});
    const MatchResult& shown = page->Results().front();
    QCOMPARE(
        QString::fromStdString(rows[0]),
        QString::fromStdString(ToLocal("我的配装") + "|" + shown.EquipIDs[0] + "|" +
                               shown.EquipIDs[1] + "|" + FormatDecoProposal(ShownPlan(*page))));

    // A dialog closed without OK saves nothing.
    f.recorder.clear();
    page->SetSaveDialog([](std::string&, std::string&) { return false; });
    page->SaveFavourite();
    QVERIFY(f.recorder.messages().empty());
    QCOMPARE(test::SelectRows(f.dir.path() + "user.db", "select count(*) from FavorMatch"),
             std::vector<std::string>{"1"});
  }

  void quickJumpByPinyinInitials() {
    UiFixture f;
    auto page = MakePage(f);
    qint64 now = 100000;
    page->SetClock([&now] { return now; });
    QComboBox* picker = Picker(page.get(), 2);
    picker->setFocus();
    auto expected = [&f](const char* letters) {
      return QString::fromStdString(ToUtf8(f.db->FindSkillNameByKeyWord(letters)));
    };
    QTest::keyClick(picker, Qt::Key_G, Qt::NoModifier);
    QVERIFY(!expected("g").isEmpty());
    QCOMPARE(picker->currentText(), expected("g"));
    now += 500;
    QTest::keyClick(picker->view()->isVisible() ? static_cast<QWidget*>(picker->view()) : picker,
                    Qt::Key_J);
    QCOMPARE(picker->currentText(), expected("gj"));
    // Enter closes the list and keeps the skill.
    QTest::keyClick(picker->view()->isVisible() ? static_cast<QWidget*>(picker->view()) : picker,
                    Qt::Key_Return);
    QVERIFY(!picker->view()->isVisible());
    QCOMPARE(picker->currentText(), expected("gj"));
    // After more than two seconds the typing starts again.
    now += 2500;
    QTest::keyClick(picker, Qt::Key_H);
    QCOMPARE(picker->currentText(), expected("h"));
    // Each picker keeps its own letters.
    QComboBox* other = Picker(page.get(), 0);
    QTest::keyClick(other, Qt::Key_G);
    QCOMPARE(other->currentText(), expected("g"));
    QCOMPARE(picker->currentText(), expected("h"));
  }

  void theSkillFinderReachesSkillsThatShareTheirInitials() {
    UiFixture f;
    auto page = MakePage(f);
    // A keyword that two skills share: the quick jump alone reaches only one of them.
    std::string shared;
    std::map<std::string, int> seen;
    for (const Skill& skill : f.db->Catalogue().Skills()) {
      if (++seen[skill.KeyWord] == 2) shared = skill.KeyWord;
    }
    QVERIFY(!shared.empty());
    QComboBox* picker = Picker(page.get(), 3);
    picker->setFocus();
    for (char letter : shared) QTest::keyClick(picker, letter);
    auto* finder = Find<SkillFinderPopup>(page.get(), "skillFinder");
    QVERIFY(finder->isVisible());
    QCOMPARE(finder->Typed(), QString::fromStdString(shared));
    const QStringList rows = finder->Rows();
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.first(), QString::fromStdString(ToUtf8(f.db->FindSkillNameByKeyWord(shared))));
    QCOMPARE(picker->currentText(), rows.first());
    auto* box = Find<QLineEdit>(finder, "finderText");
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(picker->currentText(), rows[1]);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!finder->isVisible());
    QCOMPARE(picker->currentText(), rows[1]);  // kept

    // Esc goes back to what the picker held; a skill's Chinese name, typed through an input
    // method, finds it too.
    const QString held = picker->currentText();
    QTest::keyClick(picker, Qt::Key_Z);
    QVERIFY(finder->isVisible());
    box->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("攻击强化"));
    QCoreApplication::sendEvent(box, &commit);
    QVERIFY(finder->Rows().contains(QString::fromUtf8("攻击强化")));
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!finder->isVisible());
    QCOMPARE(picker->currentText(), held);

    // Letters that nothing answers to: said so, the picker keeps what it held (not the answer
    // to the first letter), and Enter keeps the finder open with nothing chosen. (Later than
    // the quick jump's two seconds, so that "z" starts afresh.)
    qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count() +
                 60000;
    page->SetClock([&now] { return now; });
    QTest::keyClick(picker, Qt::Key_Z);
    QVERIFY(finder->isVisible());
    QVERIFY(picker->currentText() != held);  // "z" answers
    QTest::keyClicks(box, QStringLiteral("zq"));
    QCOMPARE(finder->Rows(), QStringList{QString::fromUtf8("没有匹配的技能")});
    QCOMPARE(picker->currentText(), held);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(finder->isVisible());
    QCOMPARE(picker->currentText(), held);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QVERIFY(picker->currentText() != held);  // "z" answers again
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(picker->currentText(), held);
  }

  void enterElsewhereInThePageDoesNothing() {
    UiFixture f;
    auto page = MakePage(f);
    QVERIFY(Pick(Picker(page.get(), 0), "攻击强化"));
    Find<QPlainTextEdit>(page.get(), "description")->setFocus();
    QTest::keyClick(Find<QPlainTextEdit>(page.get(), "description"), Qt::Key_Return);
    QCOMPARE(Find<QPlainTextEdit>(page.get(), "description")->toPlainText(),
             QString());  // no line break typed
    QVERIFY(!page->Searching());
    QVERIFY(f.recorder.messages().empty());
  }

  void firstRunShowsTheHintOnceAndMarksTheFile() {
    UiFixture f(false);  // no config.ini yet
    auto page = MakePage(f);
    QCOMPARE(ReadIniString(f.ConfigPath(), "Config", "First", "notExist", 8), std::string("0"));
    QVERIFY(!page->Balloon().IsShown());
    QTRY_VERIFY_WITH_TIMEOUT(page->Balloon().IsShown(), CEquipMatcherDlg::kSkillTipDelayMs + 2000);
    QVERIFY(page->Balloon()
                .Window()
                ->findChild<QLabel*>(QStringLiteral("balloonText"))
                ->text()
                .startsWith(QString::fromUtf8("可输入技能拼音首字母")));

    // The next start gives no hint; an empty value counts as given and is not rewritten.
    UiFixture empty;
    empty.WriteConfig("[Config]\r\nFirst=\r\n");
    auto quiet = MakePage(empty);
    QTest::qWait(CEquipMatcherDlg::kSkillTipDelayMs + 300);
    QVERIFY(!quiet->Balloon().IsShown());
    QCOMPARE(test::SelectRows(empty.dir.path() + "user.db", "select 1").size(), size_t{1});
    std::FILE* file = std::fopen(empty.ConfigPath().c_str(), "rb");
    char text[64] = {};
    std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    QCOMPARE(QByteArray(text), QByteArray("[Config]\r\nFirst=\r\n"));
  }
};

}  // namespace vexa

QTEST_MAIN(vexa::MatchingPageTest)
#include "matching_page_test.moc"
