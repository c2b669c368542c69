// The fixed and excluded page, the charm storage page with its dialogs and the favourites page,
// driven as a player drives them, on the shipped catalogue.
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidgetAction>
#include <QtTest>

#include "pages/build_comparison_dialog.h"
#include "pages/charm_add_dialog.h"
#include "pages/charm_storage_page.h"
#include "pages/charm_update_dialog.h"
#include "pages/equip_filter_page.h"
#include "pages/favourites_page.h"
#include "pages/share_code_dialog.h"
#include "ui_fixture.h"
#include "widgets/cool_list_ctrl.h"

namespace vexa {

using test::Find;
using test::UiFixture;

// Drives the pages through their named widgets and checks three places: what the widgets show,
// what the message recorder took, and what user.db holds. Each slot builds its own UiFixture, so
// slots share nothing and may run in any order. Pages stand alone on the fixture's database,
// without the main window. Recorded messages pile up until the recorder is cleared, so a
// comparison with the whole list also proves that nothing else was said. Questions are answered No
// until AnswerQuestions(true), which then holds for later ones too.
class UserPagesTest : public QObject {
  Q_OBJECT

  static QStringList Column(CCoolListCtrl* list, int column) {
    // item() gives null for a cell that was never filled, so the column asked for must have an
    // item in each row. A list without rows gives an empty result.
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r) texts << list->item(r, column)->text();
    return texts;
  }
  // Widget texts and Messages() are QStrings, so expected Chinese text goes through here. What the
  // database takes and the recorder's captions are in the local encoding and need ToLocal instead.
  static QString U(const char* utf8) { return QString::fromUtf8(utf8); }
  // Reads the file by its path and not through f.db, so it shows what was really stored. A row
  // comes back as one string with its columns joined by "|": part 1 and piece 12 give "1|12".
  static std::vector<std::string> Rows(const UiFixture& f, const char* sql) {
    return test::SelectRows(f.dir.path() + "user.db", sql);
  }

 private slots:
  // ---- The fixed and excluded page ----

  void lookUpListsEveryPartInOrderAndCounts() {
    // One page goes through a full look-up, a refused one, one without a match and a narrowed one.
    // Each step starts from the rows the last one left, which is how kept rows are told from
    // replaced ones.
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    page.show();
    auto* results = Find<CCoolListCtrl>(&page, "results");
    Find<QLineEdit>(&page, "keyword")->setText(U("雷狼"));
    QTest::mouseClick(Find<QPushButton>(&page, "search"), Qt::LeftButton);
    const QStringList parts = Column(results, 0);
    // Six rows over five parts mean that at least one part has several pieces, so the grouping
    // below has something to group.
    QVERIFY(parts.size() > 5);
    // Neighbouring equal parts fold into one entry: head, head, body gives head, body. A part that
    // came back further down would be added a second time, so the comparison fails on mixed rows
    // as well as on a wrong order or a part without pieces.
    QStringList order;
    for (const QString& part : parts) {
      if (order.isEmpty() || order.last() != part) order << part;
    }
    QCOMPARE(order, (QStringList{U("头部"), U("身体"), U("腕部"), U("腰部"), U("腿部")}));
    QCOMPARE(Find<QLabel>(&page, "resultCount")->text(), U("搜索结果：%1").arg(parts.size()));
    for (const QString& name : Column(results, 1)) QVERIFY(name.contains(U("雷狼")));

    // An empty keyword is refused and keeps the rows; no match gives 0.
    Find<QLineEdit>(&page, "keyword")->clear();
    QTest::mouseClick(Find<QPushButton>(&page, "search"), Qt::LeftButton);
    // The list holds this one message, so the successful look-up before it said nothing.
    QCOMPARE(f.Messages(), QStringList{U("关键字不能为空")});
    QCOMPARE(f.recorder.shown().back().Caption, ToLocal("警告"));
    QCOMPARE(results->rowCount(), parts.size());
    Find<QLineEdit>(&page, "keyword")->setText(U("没有这种装备"));
    // Enter in the keyword box searches.
    QTest::keyClick(Find<QLineEdit>(&page, "keyword"), Qt::Key_Return);
    QCOMPARE(results->rowCount(), 0);
    QCOMPARE(Find<QLabel>(&page, "resultCount")->text(), U("搜索结果：0"));

    // A part and a rarity narrow the look-up; reset empties it.
    Find<QLineEdit>(&page, "keyword")->setText(U("雷狼"));
    // The box's index is not the stored part number: 1 is the head here, while a body piece is
    // stored as part 1.
    Find<QComboBox>(&page, "part")->setCurrentIndex(1);  // 头部
    Find<QComboBox>(&page, "rarity")->setCurrentText(QStringLiteral("1"));
    page.Search();
    // Without rows the loop below would check nothing and still pass.
    QVERIFY(results->rowCount() > 0);
    for (int r = 0; r < results->rowCount(); ++r) {
      QCOMPARE(results->item(r, 0)->text(), U("头部"));
      QCOMPARE(results->item(r, 2)->text(), QStringLiteral("1"));
    }
    QTest::mouseClick(Find<QPushButton>(&page, "reset"), Qt::LeftButton);
    QCOMPARE(results->rowCount(), 0);
    QVERIFY(Find<QLineEdit>(&page, "keyword")->text().isEmpty());
  }

  // A piece stands on at most one of the two stored lists: adding it to one takes it off the
  // other, and adding it again changes nothing. The look-up's rows stay as they are meanwhile, so
  // later checks can use them to tell which piece is left.
  void piecesMoveBetweenTheListsAndAreDeletedAndCleared() {
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    page.show();
    auto* fixed = Find<CCoolListCtrl>(&page, "fixedList");
    auto* excluded = Find<CCoolListCtrl>(&page, "exceptList");
    auto* results = Find<CCoolListCtrl>(&page, "results");
    Find<QLineEdit>(&page, "keyword")->setText(U("雷狼"));
    page.Search();
    // Row 0 stays selected for the next three clicks, so they all act on the same piece.
    results->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "addExcept"), Qt::LeftButton);
    QCOMPARE(excluded->rowCount(), 1);
    QTest::mouseClick(Find<QPushButton>(&page, "addFixed"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(&page, "addFixed"), Qt::LeftButton);
    QCOMPARE(fixed->rowCount(), 1);  // moved, and only once
    QCOMPARE(excluded->rowCount(), 0);
    QCOMPARE(fixed->item(0, 1)->text(), results->item(0, 1)->text());
    results->SelectOnly(1);
    QTest::mouseClick(Find<QPushButton>(&page, "addFixed"), Qt::LeftButton);
    QCOMPARE(fixed->rowCount(), 2);

    // Delete takes the first selected row; without one nothing happens.
    fixed->clearSelection();
    QTest::mouseClick(Find<QPushButton>(&page, "fixedDelete"), Qt::LeftButton);
    QCOMPARE(fixed->rowCount(), 2);
    fixed->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "fixedDelete"), Qt::LeftButton);
    QCOMPARE(fixed->rowCount(), 1);
    // The piece added from look-up row 1 is the one left, so the selected row went and not its
    // neighbour.
    QCOMPARE(fixed->item(0, 1)->text(), results->item(1, 1)->text());

    // Emptying asks first: No keeps the list, Yes empties it.
    QTest::mouseClick(Find<QPushButton>(&page, "fixedClear"), Qt::LeftButton);
    QCOMPARE(f.recorder.shown().back().Caption, ToLocal("清空固定列表"));
    QCOMPARE(fixed->rowCount(), 1);
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is handled.
    f.recorder.AnswerQuestions(true);
    QTest::mouseClick(Find<QPushButton>(&page, "fixedClear"), Qt::LeftButton);
    QCOMPARE(fixed->rowCount(), 0);
    // The empty widget alone would not prove that the stored table was emptied as well.
    QCOMPARE(Rows(f, "select count(*) from FixedList"), std::vector<std::string>{"0"});
  }

  // 全部排除 / 全部固定 take every piece the look-up shows, after asking with their number; a
  // multi-selection is deleted at once.
  void everyPieceFoundGoesOnAListAndSeveralAreDeletedAtOnce() {
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    page.show();
    auto* excluded = Find<CCoolListCtrl>(&page, "exceptList");
    auto* fixed = Find<CCoolListCtrl>(&page, "fixedList");
    auto* results = Find<CCoolListCtrl>(&page, "results");
    Find<QLineEdit>(&page, "keyword")->setText(U("雷狼"));
    page.Search();
    const int found = results->rowCount();
    // Four is the smallest number that works: moving one piece leaves three excluded rows, so row
    // 2 exists for the selection below, and deleting two of them leaves one to compare.
    QVERIFY(found > 3);
    QTest::mouseClick(Find<QPushButton>(&page, "addAllExcept"), Qt::LeftButton);
    QCOMPARE(f.Messages().back(),
             QString::fromUtf8("将把查找到的%1件装备全部加入排除列表，确定吗？").arg(found));
    QCOMPARE(excluded->rowCount(), 0);  // answered No
    f.recorder.AnswerQuestions(true);
    QTest::mouseClick(Find<QPushButton>(&page, "addAllExcept"), Qt::LeftButton);
    QCOMPARE(excluded->rowCount(), found);
    results->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "addFixed"), Qt::LeftButton);  // moves one
    QCOMPARE(excluded->rowCount(), found - 1);
    QCOMPARE(fixed->rowCount(), 1);

    excluded->SelectOnly(0);
    // Select without Clear adds row 2 to the row 0 already selected. The gap is deliberate: once
    // row 0 is gone, the old row 2 is row 1, so deleting by stale row numbers would hit the wrong
    // piece.
    excluded->selectionModel()->select(excluded->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString kept = excluded->item(1, 1)->text();
    QTest::mouseClick(Find<QPushButton>(&page, "exceptDelete"), Qt::LeftButton);
    QCOMPARE(excluded->rowCount(), found - 3);
    // The row between the two deleted ones moves up to the top.
    QCOMPARE(excluded->item(0, 1)->text(), kept);
    std::vector<ListedPiece> stored;
    QCOMPARE(f.db->ReadExceptList(stored), 0);
    QCOMPARE(stored.size(), static_cast<size_t>(found - 3));
  }

  // Two kinds of odd rows are treated differently. A piece number the catalogue lacks is left out
  // without a word and the rest of its list goes on; a part number outside the five parts ends the
  // whole list with messages.
  void storedRowsTheCatalogueLacksOrAWrongPartShowAsTheRulesSay() {
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    // This piece is put on the fixed list further down, which takes it off this one. Only head 299
    // then remains excluded, and that is not shown, hence the 0 rows expected below.
    QCOMPARE(f.db->AddToExceptList(kBody, 12), 0);
    QCOMPARE(f.db->AddToExceptList(kHead, 299), 0);  // not in the catalogue: not shown
    // The bad part is written by plain SQL, past the database class. It goes in ahead of body 12,
    // and that valid row is not shown either.
    test::RunSql(f.dir.path() + "user.db", "insert into FixedList values(7, 1)");
    QCOMPARE(f.db->AddToFixedList(kBody, 12), 0);
    page.Refresh();
    // The stored part 7 stops the fixed list at once, with the look-up's and the page's message.
    QCOMPARE(Find<CCoolListCtrl>(&page, "fixedList")->rowCount(), 0);
    QCOMPARE(f.Messages(), (QStringList{U("部位选择错误"), U("部位选择错误")}));
    QCOMPARE(Find<CCoolListCtrl>(&page, "exceptList")->rowCount(), 0);  // body 12 moved away
    QCOMPARE(f.db->AddToExceptList(kHead, 1), 0);
    // Head 1 is in the catalogue and appears, although the fixed list still holds its bad row: one
    // list's trouble does not block the other.
    page.ReloadExceptList();
    QCOMPARE(Find<CCoolListCtrl>(&page, "exceptList")->rowCount(), 1);
  }

  // The checks go by position in the menu: 0 is the piece's name, disabled so that it reads as a
  // heading, 2 adds to the fixed list, and the description starts at 5. An item put in above these
  // shifts the numbers here.
  void theListPopUpDescribesThePieceAndItsCommandsAct() {
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    QCOMPARE(f.db->AddToExceptList(kHead, 1), 0);
    page.Refresh();
    QVERIFY(!page.PieceMenuAt(PieceList::Excluded, 1));  // below the rows
    // The caller owns the menu and its actions go with it, so it must live until the trigger at
    // the end.
    std::unique_ptr<QMenu> menu = page.PieceMenuAt(PieceList::Excluded, 0);
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions[0]->text(), Find<CCoolListCtrl>(&page, "exceptList")->item(0, 1)->text());
    QVERIFY(!actions[0]->isEnabled());
    bool rarityLine = false;
    for (QAction* action : actions) rarityLine |= action->text().startsWith(U("稀有度："));
    QVERIFY(rarityLine);
    // The lines below the commands read in the menu's own colour: enabled labels, not grey
    // disabled items; choosing one does nothing.
    int lines = 0;
    for (QAction* action : actions.mid(5)) {
      if (action->isSeparator()) continue;
      // The cast gives null for a plain menu item, and the check then fails with that item's text
      // instead of following a null pointer.
      auto* line = qobject_cast<QWidgetAction*>(action);
      QVERIFY2(line && line->defaultWidget()->isEnabled(), qPrintable(action->text()));
      // The label draws the line, while code that looks through the menu reads the action's text,
      // so both must say the same.
      QCOMPARE(qobject_cast<QLabel*>(line->defaultWidget())->text(), action->text());
      ++lines;
    }
    // Guards the loop above, which would also pass if there were no lines at all.
    QVERIFY(lines >= 5);
    actions[2]->trigger();  // 添加到固定列表
    QCOMPARE(Find<CCoolListCtrl>(&page, "fixedList")->rowCount(), 1);
    QCOMPARE(Find<CCoolListCtrl>(&page, "exceptList")->rowCount(), 0);
  }

  // Return on a focused button must not press it; Return starts a look-up only from the keyword
  // box. The keyword is one that finds pieces in the tests above, so 0 rows means that no look-up
  // ran, and the absent message means that none was refused either.
  void enterOnThePageOutsideTheKeywordDoesNothing() {
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    page.show();
    Find<QLineEdit>(&page, "keyword")->setText(U("雷狼"));
    auto* search = Find<QPushButton>(&page, "search");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(Find<CCoolListCtrl>(&page, "results")->rowCount(), 0);
    QVERIFY(f.recorder.messages().empty());
  }

  void aLockedUserDatabaseIsReportedAndNothingIsLost() {
    UiFixture f;
    CEquipFilterDlg page(*f.db);
    QCOMPARE(f.db->AddToFixedList(kBody, 12), 0);
    page.Refresh();
    Find<QLineEdit>(&page, "keyword")->setText(U("雷狼"));
    page.Search();
    // The piece is looked up and selected before the lock is taken, so adding it is the step that
    // meets the lock.
    Find<CCoolListCtrl>(&page, "results")->SelectOnly(0);
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open((f.dir.path() + "user.db").c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the page's connection from writing
    // until it ends.
    QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    page.AddSelectedTo(PieceList::Excluded);
    // The lock is given up before the checks because a failing QVERIFY leaves the slot at once,
    // and because Refresh and the SQL below have to read the file.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QVERIFY(!f.Messages().isEmpty());
    // This is SQLite's own text for a busy database, passed on inside the page's message.
    QVERIFY(f.Messages().first().contains(QStringLiteral("database is locked")));
    page.Refresh();
    QCOMPARE(Find<CCoolListCtrl>(&page, "fixedList")->rowCount(), 1);  // the stored state
    QCOMPARE(Rows(f, "select EquipPart, EquipID from FixedList"), std::vector<std::string>{"1|12"});
  }

  // ---- The charm storage page ----

  void charmsAreAddedUsedAndDeleted() {
    // Follows one storage from empty to two charms, through use and deletion. The same add dialog
    // stays open nearly to the end, so each block starts with the form as the last one left it;
    // that is why fields are put back to 0 and 无 in between.
    UiFixture f;
    CDefStoneSetDlg page(*f.db);
    page.show();
    page.Refresh();
    auto* list = Find<CCoolListCtrl>(&page, "charms");
    QCOMPARE(Find<QLabel>(&page, "hint")->text(), U("现在守护石仓库为空，请添加你的守护石"));
    QCOMPARE(Find<QLabel>(&page, "hint")->palette().color(QPalette::WindowText),
             CDefStoneSetDlg::kHintColour);

    QTest::mouseClick(Find<QPushButton>(&page, "add"), Qt::LeftButton);
    CDefStoneAddDlg* dialog = page.AddDialog();
    QVERIFY(dialog && dialog->isVisible());
    QTest::keyClick(Find<QLineEdit>(dialog, "name"), Qt::Key_Return);  // Enter adds nothing
    QCOMPARE(list->rowCount(), 0);
    auto* confirm = Find<QPushButton>(dialog, "confirm");
    // Impossible charms are refused, saying why, and nothing is stored.
    const struct {
      // The other fields keep their starting values, so each entry breaks a single rule. For
      // points1 the fault is 4 points while skill 1 is still 无, not the number itself.
      const char* field;
      const char* text;
      const char* refusal;
    } refused[] = {
        {"points1", "4", "技能1为“无”时，值1只能是0"},
        {"slots", "x", "孔容量必须是0到3的整数"},
        {"slots", "99", "孔容量必须是0到3的整数"},
        {"points2", "abc", "值2必须是整数"},
    };
    for (const auto& r : refused) {
      auto* field = Find<QLineEdit>(dialog, r.field);
      field->setText(QString::fromUtf8(r.text));
      QTest::mouseClick(confirm, Qt::LeftButton);
      QCOMPARE(f.Messages(), QStringList{U(r.refusal)});
      f.recorder.clear();
      // Put back, or the next entry would meet this fault as well as its own.
      field->setText(QStringLiteral("0"));
    }
    // With a real skill chosen, the rule for 无 no longer applies and 999 runs into the skill's own
    // range of -20 to 20.
    Find<QComboBox>(dialog, "skill1")->setCurrentText(U("攻击"));
    Find<QLineEdit>(dialog, "points1")->setText(QStringLiteral("999"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(f.Messages(), QStringList{U("值1超出范围：攻击的点数只能在-20到20之间")});
    f.recorder.clear();
    QCOMPARE(list->rowCount(), 0);
    Find<QComboBox>(dialog, "skill1")->setCurrentIndex(0);  // 无
    Find<QLineEdit>(dialog, "points1")->setText(QStringLiteral("0"));
    Find<QLineEdit>(dialog, "name")->clear();  // an unnamed charm gets the default name
    // A double-click on 添加 adds one charm.
    auto* same = Find<QLabel>(dialog, "sameCharm");
    // The dialog is on screen, so this is the label's own state and not that of a hidden parent.
    QVERIFY(!same->isVisible());
    test::DoubleClick(confirm);
    QCOMPARE(list->rowCount(), 1);
    // The form still holds that charm: the dialog says it is owned now, whatever the name.
    Find<QLineEdit>(dialog, "name")->setText(U("第二个"));
    QVERIFY(same->isVisible());
    QCOMPARE(same->text(), U("仓库里已经有一个一样的守护石：我的护石"));
    // The notice follows the form while it is edited: one slot makes it a different charm, 0 slots
    // the same one again.
    Find<QLineEdit>(dialog, "slots")->setText(QStringLiteral("1"));
    QVERIFY(!same->isVisible());
    Find<QLineEdit>(dialog, "slots")->setText(QStringLiteral("0"));
    QVERIFY(same->isVisible());
    // An equal charm is pointed out but not refused, so this click stores a second one under the
    // other name.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QVERIFY(dialog->isVisible());  // stays open for more
    QCOMPARE(list->rowCount(), 2);
    QVERIFY(f.recorder.messages().empty());
    QCOMPARE(Column(list, 0), (QStringList{U("我的护石"), U("第二个")}));
    QCOMPARE(Column(list, 2), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(list->item(0, 3)->text(), U("无"));
    QCOMPARE(Find<QLabel>(&page, "hint")->text(), U("名字前面带*的守护石将在配装时使用"));

    list->SelectOnly(1);
    QTest::mouseClick(Find<QPushButton>(&page, "use"), Qt::LeftButton);
    // The star marks the charm in use, and choosing another one moves it, so at most one row
    // carries it.
    QCOMPARE(Column(list, 0), (QStringList{U("我的护石"), U("*第二个")}));
    list->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "use"), Qt::LeftButton);
    QCOMPARE(Column(list, 0), (QStringList{U("*我的护石"), U("第二个")}));
    // 删除守护石 asks first; No keeps the charm.
    list->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "delete"), Qt::LeftButton);
    // The row reads "*我的护石" now, but the question names the charm without the star.
    QCOMPARE(f.Messages(), QStringList{U("确定删除守护石“我的护石”吗？")});
    QCOMPARE(list->rowCount(), 2);
    f.recorder.clear();
    f.recorder.AnswerQuestions(true);
    QTest::mouseClick(Find<QPushButton>(&page, "delete"), Qt::LeftButton);
    QCOMPARE(Column(list, 0), QStringList{U("第二个")});
    f.recorder.clear();
    // The deleted charm was the one in use; that mark does not pass to the charm that is left.
    QCOMPARE(Rows(f, "select count(*) from DefStone where isUsed = 1"),
             std::vector<std::string>{"0"});

    // A second add dialog replaces the first; closing the page's window takes it away.
    QPointer<CDefStoneAddDlg> first = dialog;
    page.OpenAddDialog();
    QVERIFY(page.AddDialog() && page.AddDialog() != first);
    QTRY_VERIFY(first.isNull());
    QPointer<CDefStoneAddDlg> second = page.AddDialog();
    page.CloseRequest();
    QVERIFY(!page.AddDialog());
    QTRY_VERIFY(second.isNull());
  }

  void charmFilesAreExportedAndImportedFromThePage() {
    UiFixture f;
    QCOMPARE(f.db->AddDefStone(ToLocal("甲"), ToLocal("王者护石"), "3", ToLocal("攻击"), "5",
                               ToLocal("无"), "0"),
             0);
    QCOMPARE(f.db->AddDefStone(ToLocal("乙"), ToLocal("王者护石"), "1", ToLocal("会心"), "-3",
                               ToLocal("无"), "0"),
             0);
    CDefStoneSetDlg page(*f.db);
    page.show();
    page.Refresh();
    auto* list = Find<CCoolListCtrl>(&page, "charms");
    // The Chinese file name makes the export and import handle a path outside ASCII as well.
    const QString file = QString::fromStdString(f.dir.path()) + QStringLiteral("守护石.csv");
    QString chosen = file;
    bool askedToSave = false;
    // Stands in for the file chooser. The argument tells saving from opening, and an empty name
    // means the player cancelled. The variables are held by reference, so changing chosen later
    // changes the next answer.
    page.SetFileDialog([&](bool save) {
      askedToSave = save;
      return chosen;
    });
    QTest::mouseClick(Find<QPushButton>(&page, "export"), Qt::LeftButton);
    QVERIFY(askedToSave);
    QCOMPARE(f.Messages(), QStringList{U("已导出2个守护石")});
    QVERIFY(QFile::exists(file));

    // Both deleted, then imported back: the list reads as before.
    f.recorder.clear();
    // Taken while the list still shows both charms, for comparison after the import.
    const QStringList before = {list->item(0, 0)->text(), list->item(1, 0)->text()};
    // The database is new, so the two charms added above have the numbers 1 and 2.
    QCOMPARE(f.db->DeleteDefStone(1), 0);
    QCOMPARE(f.db->DeleteDefStone(2), 0);
    QTest::mouseClick(Find<QPushButton>(&page, "import"), Qt::LeftButton);
    QVERIFY(!askedToSave);
    QCOMPARE(f.Messages(), QStringList{U("导入了2个守护石")});
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE((QStringList{list->item(0, 0)->text(), list->item(1, 0)->text()}), before);

    // A broken file says where and adds nothing; a cancelled dialog does nothing.
    f.recorder.clear();
    QFile broken(QString::fromStdString(f.dir.path()) + QStringLiteral("broken.csv"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(U("自定义名称,守护石名称,孔容量,技能1,值1,技能2,值2,使用中\r\n丙,王者护石,7,无,0,"
                   "无,0,0\r\n")
                     .toUtf8());
    // Closing flushes the text to the disk before the page opens the file.
    broken.close();
    chosen = broken.fileName();
    QTest::mouseClick(Find<QPushButton>(&page, "import"), Qt::LeftButton);
    // Checked first, as front() on an empty list is undefined.
    QCOMPARE(f.Messages().size(), 1);
    QVERIFY2(f.Messages().front().startsWith(U("第2行第3列（孔容量）")),
             qPrintable(f.Messages().front()));
    QCOMPARE(list->rowCount(), 2);
    f.recorder.clear();
    chosen.clear();
    QTest::mouseClick(Find<QPushButton>(&page, "import"), Qt::LeftButton);
    QVERIFY(f.recorder.messages().empty());
  }

  void addDialogJumpsToSkillSystemsByTheirInitials() {
    UiFixture f;
    CDefStoneSetDlg page(*f.db);
    // The page reads this time in milliseconds instead of the real clock, so pauses between keys
    // are made by adding to it and the test never has to wait.
    qint64 now = 100000;
    page.SetClock([&now] { return now; });
    page.show();
    page.OpenAddDialog();
    QComboBox* skill = Find<QComboBox>(page.AddDialog(), "skill1");
    // Asks the database the same question the dialog has to answer, so no skill name is fixed
    // here. An empty result means that no keyword matches.
    auto expected = [&f](const char* letters) {
      return QString::fromStdString(ToUtf8(f.db->FindSkillRankNameByKeyWord(letters)));
    };
    // Every text starts with an empty string, so without this the checks for "gj" would pass
    // whatever was selected.
    QVERIFY(!expected("gj").isEmpty());
    QTest::keyClick(skill, Qt::Key_G);
    // A pause of 1.5 seconds still joins the letters, so "g" and "j" make "gj"; the 3 seconds
    // further down begin a new word.
    now += 1500;
    // The first letter may have opened the drop-down, and then the list and no longer the box gets
    // the player's keys.
    QTest::keyClick(skill->view()->isVisible() ? static_cast<QWidget*>(skill->view()) : skill,
                    Qt::Key_J);
    QVERIFY(skill->currentText().startsWith(expected("gj")));
    QTest::keyClick(skill->view()->isVisible() ? static_cast<QWidget*>(skill->view()) : skill,
                    Qt::Key_Return);
    QVERIFY(!skill->view()->isVisible());
    QVERIFY(skill->currentText().startsWith(expected("gj")));
    // Three seconds later "j" starts again.
    now += 3000;
    QTest::keyClick(skill, Qt::Key_J);
    QVERIFY(skill->currentText().startsWith(expected("j")));
    // Letters no keyword begins with leave the selection alone.
    const QString before = skill->currentText();
    now += 3000;
    QTest::keyClick(skill->view()->isVisible() ? static_cast<QWidget*>(skill->view()) : skill,
                    Qt::Key_V);
    // Confirms what the step relies on: no keyword begins with "v".
    QCOMPARE(expected("v"), QString());
    QCOMPARE(skill->currentText(), before);
    // None of the keys, Return included, stored a charm.
    QCOMPARE(Rows(f, "select count(*) from DefStone"), std::vector<std::string>{"0"});
  }

  void changeDialogShowsTheCharmAndSaysDoneOnlyWhenStored() {
    UiFixture f;
    QCOMPARE(f.db->AddDefStone(ToLocal("旧名"), ToLocal("王者护石"), "2", ToLocal("攻击"), "5",
                               ToLocal("会心"), "3"),
             0);
    {
      // The form is read without being shown, so the constructor must already have filled it from
      // charm 1.
      CDefStoneUpdateDlg dialog(*f.db, 1, nullptr);
      QCOMPARE(Find<QComboBox>(&dialog, "grade")->currentText(), U("王者护石"));
      QCOMPARE(Find<QComboBox>(&dialog, "skill1")->currentText(), U("攻击"));
      QCOMPARE(Find<QComboBox>(&dialog, "skill2")->currentText(), U("会心"));
      QCOMPARE(Find<QLineEdit>(&dialog, "slots")->text(), QStringLiteral("2"));
      QCOMPARE(Find<QLineEdit>(&dialog, "name")->text(), U("旧名"));
      Find<QLineEdit>(&dialog, "name")->setText(U("新名"));
      Find<QComboBox>(&dialog, "skill2")->setCurrentIndex(0);  // 无
      dialog.Update();
      QCOMPARE(f.Messages(), QStringList{U("修改成功")});
    }
    // 无 is stored as skill number 0, and the change leaves the charm out of use, as it was.
    QCOMPARE(Rows(f, "select Name, SkillRankID2, isUsed from DefStone"),
             std::vector<std::string>{ToLocal("新名") + "|0|0"});

    // A failing store is reported by the store, and no success follows it.
    f.recorder.clear();
    // With the table renamed, statements on DefStone fail although the database itself is open and
    // readable.
    test::RunSql(f.dir.path() + "user.db", "alter table DefStone rename to Gone");
    CDefStoneUpdateDlg failing(*f.db, 1, nullptr);
    failing.Update();
    QCOMPARE(f.recorder.messages().size(), size_t{2});  // the read, then the update
    QVERIFY(!f.Messages().contains(U("修改成功")));
  }

  // ---- The favourites page ----

  void shareCodesAreCopiedAndImportedOnTheFavouritesPage() {
    UiFixture f;
    // Of the numbers after the charm, 2 is the weapon's slots, 0 stands for 女 and 1 for 枪手. The
    // decorations are pairs of number and count: {2001, 1} is the one that ends in "(身)*1" below.
    QCOMPARE(f.db->AddFavorMatch(ToLocal("雷狼"), ToLocal("备注"), {"1", "12", "1", "0", "1"},
                                 StoneSpec{"3", 1, 1, 4, 0, 0}, 2, 0, 1, {{1, 2}, {2001, 1}}),
             0);
    CHistoryMatchDlg page(*f.db, f.ConfigPath());
    page.show();
    page.Reload();
    auto* list = Find<CCoolListCtrl>(&page, "builds");
    // Nothing is selected by hand: loading the list selects the first build, and the buttons act
    // on it.
    QTest::mouseClick(Find<QPushButton>(&page, "copyCode"), Qt::LeftButton);
    const QString code = QGuiApplication::clipboard()->text();
    QVERIFY2(code.startsWith(QStringLiteral("BT1")), qPrintable(code));
    // All columns are kept, the name and remark among them, so the comparison at the end shows
    // that the code carries these too.
    QStringList before;
    for (int c = 0; c < list->columnCount(); ++c) before << list->item(0, c)->text();

    // The dialog starts with the code on the clipboard, shows its build and saves it.
    QTest::mouseClick(Find<QPushButton>(&page, "importCode"), Qt::LeftButton);
    CImportCodeDlg* dialog = page.ImportDialog();
    QVERIFY(dialog && dialog->isVisible());
    auto* field = Find<QLineEdit>(dialog, "code");
    QCOMPARE(field->text(), code);
    QVERIFY(Find<QLabel>(dialog, "codeState")->text().contains(U("雷狼")));
    QVERIFY(Find<QPlainTextEdit>(dialog, "description")->toPlainText().startsWith(U("■女／枪手■")));
    // What it takes to make it: the weapon's slots, the charm, and the body mark.
    const QString needs = Find<QLabel>(dialog, "needs")->text();
    QVERIFY2(needs.startsWith(U("武器孔：2\n守护石：")), qPrintable(needs));
    QVERIFY2(needs.contains(U("(1,")) && needs.endsWith(U("(身)*1")), qPrintable(needs));
    // The skill totals show every column whole (no value behind a scroll bar).
    auto* totals = Find<CCoolListCtrl>(dialog, "totals");
    QVERIFY(totals->rowCount() > 0);
    // Before the first layout the scroll bar's range would say nothing about the columns.
    QVERIFY(QTest::qWaitFor([totals] { return totals->viewport()->width() > 0; }));
    QCOMPARE(totals->horizontalScrollBar()->maximum(), 0);
    // One character changed: the reason, and nothing to save.
    QString damaged = code;
    // Index 5 lies behind the "BT1" at the start. An A becomes B and anything else becomes A, so
    // the character is sure to change and the prefix stays valid.
    damaged[5] = damaged[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    field->setText(damaged);
    QCOMPARE(Find<QLabel>(dialog, "codeState")->text(),
             U("分享码不完整或被改动过，请重新复制完整的分享码"));
    QVERIFY(!Find<QPushButton>(dialog, "saveCode")->isEnabled());
    // Broken across two lines, as a chat may pass it on: still the build.
    field->setText(code.left(10) + QStringLiteral("\r\n") + code.mid(10));
    QVERIFY(dialog->Build().has_value());
    QVERIFY(Find<QPushButton>(dialog, "saveCode")->isEnabled());
    field->setText(code);
    QTest::mouseClick(Find<QPushButton>(dialog, "saveCode"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(list->rowCount(), 2);
    QStringList after;
    for (int c = 0; c < list->columnCount(); ++c) after << list->item(1, c)->text();
    QCOMPARE(after, before);
    // The imported build is selected, so the page shows it straight away.
    QCOMPARE(list->FirstSelectedRow(), 1);
    QVERIFY(f.recorder.messages().empty());
  }

  // Two saved builds side by side, or one beside the matching page's result.
  void savedBuildsAreCompared() {
    UiFixture f;
    // Both builds have head 1, while the bodies are 12 and 1, so the comparison has one row that
    // must match and one that must differ.
    QCOMPARE(f.db->AddFavorMatch(ToLocal("第一"), "", {"1", "12", "0", "0", "0"}, StoneSpec{}, 2, 1,
                                 0, {}),
             0);
    QCOMPARE(f.db->AddFavorMatch(ToLocal("第二"), "", {"1", "1", "1", "1", "1"}, StoneSpec{}, 0, 1,
                                 0, {}),
             0);
    CHistoryMatchDlg page(*f.db, f.ConfigPath());
    page.show();
    page.Reload();
    auto* list = Find<CCoolListCtrl>(&page, "builds");
    auto* compare = Find<QPushButton>(&page, "compare");
    QVERIFY(!compare->isEnabled());  // one selected
    // Adds the second row to the first, which loading had selected.
    list->selectionModel()->select(list->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(compare->isEnabled());
    QTest::mouseClick(compare, Qt::LeftButton);
    CBuildComparisonDlg* dialog = page.ComparisonDialog();
    QVERIFY(dialog && dialog->isVisible());
    auto* table = Find<QTableWidget>(dialog, "comparison");
    QCOMPARE(table->horizontalHeaderItem(1)->text(), U("第一"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), U("第二"));
    QCOMPARE(table->rowCount(), static_cast<int>(dialog->Rows().size()));
    QCOMPARE(table->item(0, 0)->text(), U("头部"));
    QVERIFY(!table->item(0, 1)->font().bold());  // the same head
    QVERIFY(table->item(1, 1)->font().bold());   // bodies differ
    const auto differing = std::count_if(dialog->Rows().begin(), dialog->Rows().end(),
                                         [](const ComparisonRow& row) { return row.Differs; });
    Find<QCheckBox>(dialog, "onlyDifferences")->setChecked(true);
    // The equal head row guarantees that the filter has something to drop, and the differing
    // bodies that something stays.
    QCOMPARE(table->rowCount(), static_cast<int>(differing));

    // Beside a result: there is none here, which it says; then one.
    list->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "compareWithResult"), Qt::LeftButton);
    QCOMPARE(f.Messages().back(), U("请先在“装备搭配”页选中一套配装"));
    // The page asks this function for the matching page's result. The build returned has the same
    // pieces, weapon slots and other values as the first saved one, only as numbers instead of
    // strings, so no row may differ.
    page.CurrentResult = [] {
      return std::optional<Build>(Build{{1, 12, 0, 0, 0}, {}, 2, {}, 1, 0});
    };
    QTest::mouseClick(Find<QPushButton>(&page, "compareWithResult"), Qt::LeftButton);
    // Fetched again, since the second comparison need not use the earlier dialog.
    dialog = page.ComparisonDialog();
    QVERIFY(std::none_of(dialog->Rows().begin(), dialog->Rows().end(),
                         [](const ComparisonRow& row) { return row.Differs; }));
    QCOMPARE(Find<QTableWidget>(dialog, "comparison")->horizontalHeaderItem(2)->text(),
             U("搜索结果"));
  }

  // Walks the page from two builds to none. Column 0 is the name, 1 to 5 the pieces from head to
  // leg, 6 the charm, 7 the decorations and 8 the remark, so the third piece, the arm, stands in
  // column 3.
  void favouritesListExplainAndDelete() {
    UiFixture f;
    QCOMPARE(f.db->AddFavorMatch(ToLocal("第一"), ToLocal("备注"), {"1", "12", "299", "0", "0"},
                                 StoneSpec{"0", 0, 0, 0, 0, 0}, 2, 0, 1, {{1, 2}}),
             0);
    QCOMPARE(f.db->AddFavorMatch(ToLocal("第二"), "", {"1", "1", "1", "1", "1"}, StoneSpec{}, 0, 1,
                                 0, {}),
             0);
    CHistoryMatchDlg page(*f.db, f.ConfigPath());
    page.show();
    page.Reload();
    auto* list = Find<CCoolListCtrl>(&page, "builds");
    QCOMPARE(Column(list, 0), (QStringList{U("第一"), U("第二")}));
    QCOMPARE(list->item(0, 3)->text(), U("任意"));  // arm 299 is not in the catalogue
    QCOMPARE(list->item(0, 6)->text(), U("无"));
    QCOMPARE(list->item(1, 7)->text(), U("空"));
    QCOMPARE(list->item(0, 8)->text(), U("备注"));
    QCOMPARE(list->FirstSelectedRow(), 0);
    const QString text = Find<QPlainTextEdit>(&page, "description")->toPlainText();
    QVERIFY2(text.startsWith(U("■女／枪手■\n")), qPrintable(text));
    QVERIFY(text.contains(U("\n初始防御：")));
    QVERIFY(text.contains(U("\n腕部：[0]\n")));  // the missing piece has an empty name
    QVERIFY(Find<CCoolListCtrl>(&page, "totals")->rowCount() > 0);
    QVERIFY(Find<QPushButton>(&page, "share")->isEnabled());
    // Beside it, what it takes besides the pieces: the weapon's slots, no charm, and the
    // decorations.
    QCOMPARE(Find<QLabel>(&page, "needs")->text(),
             U("武器孔：2\n守护石：无\n装饰品：攻击珠【1】*2"));
    QTest::mouseClick(Find<QPushButton>(&page, "copy"), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    // The copied text puts the weapon's slots and the charm right below the heading, which the
    // description box does not have to do.
    QVERIFY2(copied.startsWith(U("■女／枪手■\n武器孔：2\n守护石：无\n")), qPrintable(copied));
    QVERIFY(!Find<QWidget>(&page, "overview")->isVisible());
    QVERIFY(!Find<QLabel>(&page, "noBuilds")->isVisible());
    // No share service here: the overview's place says so.
    QTRY_COMPARE_WITH_TIMEOUT(Find<QLabel>(&page, "overviewState")->text(),
                              U("暂时无法连接分享服务，看不到玩家分享的配装。"), 15000);
    QVERIFY(Find<QLabel>(&page, "overviewState")->isVisible());

    list->SelectOnly(1);
    QVERIFY(Find<QPlainTextEdit>(&page, "description")->toPlainText().startsWith(U("■男／剑士■")));
    // 删除配装 asks first; No keeps the build.
    QTest::mouseClick(Find<QPushButton>(&page, "delete"), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(f.recorder.shown().back().Kind, MessageKind::Question);
    QCOMPARE(f.Messages().back(), U("确定删除配装“第二”吗？"));
    f.recorder.clear();
    f.recorder.AnswerQuestions(true);
    QTest::mouseClick(Find<QPushButton>(&page, "delete"), Qt::LeftButton);
    // The selection falls back to the build that is left, so the page goes on describing one.
    QCOMPARE(Column(list, 0), QStringList{U("第一")});
    QCOMPARE(list->FirstSelectedRow(), 0);
    list->SelectOnly(0);
    QTest::mouseClick(Find<QPushButton>(&page, "delete"), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 0);
    // With nothing left, nothing that could be taken for a build stays, and nothing acts on one.
    QVERIFY(Find<QPlainTextEdit>(&page, "description")->toPlainText().isEmpty());
    QVERIFY(Find<QLabel>(&page, "needs")->text().isEmpty());
    QCOMPARE(Find<CCoolListCtrl>(&page, "totals")->rowCount(), 0);
    for (const char* button : {"copy", "copyCode", "share"}) {
      QVERIFY2(!Find<QPushButton>(&page, button)->isEnabled(), button);
    }
    // Called directly because a click on the disabled button would not get this far; the methods
    // themselves must cope with having no build.
    page.ShareSelected();  // asks nothing: no build to share
    page.CopySelected();
    // The recorder was cleared after the refused deletion, so these are the two confirmed ones. A
    // word from sharing or copying would be a third entry.
    QCOMPARE(f.Messages(), (QStringList{U("确定删除配装“第二”吗？"), U("确定删除配装“第一”吗？")}));
    QVERIFY(Find<QLabel>(&page, "noBuilds")->isVisible());  // says how a build gets here
  }

  // The commands act on the piece whose menu was opened last, so the order of the PieceMenuAt
  // calls matters. The menu works on a page that was never shown.
  void favouritesPieceMenuAddsToTheLists() {
    UiFixture f;
    QCOMPARE(f.db->AddFavorMatch(ToLocal("第一"), "", {"1", "12", "299", "0", "0"}, StoneSpec{}, 0,
                                 1, 0, {}),
             0);
    CHistoryMatchDlg page(*f.db, f.ConfigPath());
    page.Reload();
    // The name, charm, decorations and remark are not pieces and get no menu.
    for (int column : {0, 6, 7, 8}) QVERIFY(!page.PieceMenuAt(0, column));
    QVERIFY(!page.PieceMenuAt(1, 1));
    std::unique_ptr<QMenu> missing = page.PieceMenuAt(0, 3);  // arm 299: 任意
    QVERIFY(missing);
    QCOMPARE(missing->actions().first()->text(), U("任意"));
    QVERIFY(!missing->actions()[2]->isEnabled());  // nothing to put on a list
    QVERIFY(!missing->actions()[3]->isEnabled());
    // Goes past the disabled action: the page itself has to refuse a piece the catalogue lacks,
    // and does so silently.
    page.AddToList(true);
    QCOMPARE(Rows(f, "select count(*) from FixedList"), std::vector<std::string>{"0"});
    QVERIFY(f.recorder.messages().empty());

    std::unique_ptr<QMenu> body = page.PieceMenuAt(0, 2);
    bool fireLine = false;
    for (QAction* action : body->actions()) fireLine |= action->text().startsWith(U("火耐："));
    QVERIFY(fireLine);
    body->actions()[3]->trigger();  // 添加到排除列表
    QCOMPARE(f.Messages(), QStringList{U("添加成功")});
    // Column 2 is the body, stored as part 1, with piece number 12 from the build.
    QCOMPARE(Rows(f, "select EquipPart, EquipID from ExceptList"),
             std::vector<std::string>{"1|12"});
  }
};

}  // namespace vexa

// Makes the application object and runs the private slots one by one. The moc file has to be
// included after the class because a Q_OBJECT class in a .cpp has no header to generate it from.
QTEST_MAIN(vexa::UserPagesTest)
#include "user_pages_test.moc"
