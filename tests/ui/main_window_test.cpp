// The main window: its tabs and menus, the page switch with refresh, the charm link and the
// close sequence.
#include "app/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <map>

#include "app/command_line.h"
#include "app/translations.h"
#include "engine_fixture.h"
#include "pages/equip_matcher_page.h"
#include "ui_fixture.h"
#include "views/saved_builds.h"
#include "views/search_session.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/hyper_link.h"
#include "widgets/qt_text.h"

namespace vexa {

using test::Find;
using test::Pick;
using test::Picker;
using test::UiFixture;

// Each private slot is one test that QtTest calls in turn. A test that needs data makes its own
// directory, database and message recorder, so nothing stored by one reaches the next. Widgets and
// actions are found by name, so renaming one in the program breaks the tests that look for it.
class MainWindowTest : public QObject {
  Q_OBJECT

  static AppSettings Settings(const UiFixture& f) {
    // Reads config.ini anew at each call, so a window made after another has closed starts with
    // what that one stored.
    AppSettings settings = AppSettings::Load(f.ConfigPath());
    settings.Article.clear();  // no network in tests
    return settings;
  }

 private slots:
  // The path must come back byte for byte, with one '/' added when it has none. The last option
  // wins, both spellings count, and a missing value or an option that merely begins with
  // --data-dir gives an empty result.
  void dataDirComesFromTheArgumentBytes() {
    const std::string gbkName = "/tmp/\xB4\xE6\xB5\xB5";  // "存档" in GBK: not UTF-8
    const struct {
      std::vector<std::string> arguments;
      std::string expected;
    } cases[] = {
        {{"prog"}, ""},
        {{"prog", "--data-dir", "/a/b"}, "/a/b/"},
        {{"prog", "--data-dir=/a/b/"}, "/a/b/"},
        {{"prog", "--data-dir", gbkName}, gbkName + "/"},
        {{"prog", "--data-dir", "/first", "--data-dir", "rel"}, "rel/"},
        {{"prog", "--data-dir"}, ""},
        {{"prog", "--data-directory", "/x"}, ""},
    };
    for (const auto& c : cases) QCOMPARE(DataDirArgument(c.arguments), c.expected);
  }

  // Without a catalogue the window still opens, with empty pickers, after one message.
  void theWindowOpensWithoutACatalogue() {
    // A bare directory holds no test.db, and no config.ini either, so Load has to manage without
    // the file.
    test::TempDir dir;
    test::MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    AppSettings settings = AppSettings::Load(dir.path() + "config.ini");
    settings.Article.clear();
    CVexaEquipMatcherDlg window(db, settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(recorder.messages().size(), size_t{1});
    QVERIFY(QString::fromStdString(ToUtf8(recorder.messages()[0]))
                .startsWith(QString::fromUtf8("无法打开游戏数据文件")));
    QVERIFY(Picker(&window, 0)->count() <= 1);
  }

  void captionTabsAndMenus() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("BrenloTalq配装器（1.0版）"));
    QTabWidget* tabs = Find<QTabWidget>(&window, "CVexaTabCtrl");
    QCOMPARE(tabs->count(), 4);
    const QStringList expected{QString::fromUtf8("装备搭配"), QString::fromUtf8("固定排除设置"),
                               QString::fromUtf8("守护石仓库"), QString::fromUtf8("配装收藏")};
    for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), expected[i]);
    QCOMPARE(tabs->currentIndex(), 0);
    QStringList menus;
    for (QAction* action : Find<QMenuBar>(&window, "menus")->actions()) menus << action->text();
    QCOMPARE(menus, (QStringList{QString::fromUtf8("文件"), QString::fromUtf8("搜索条件"),
                                 QString::fromUtf8("资料"), QString::fromUtf8("帮助")}));
    // A kept search chosen on another page brings the matching page to the front.
    tabs->setCurrentIndex(3);
    QMenu* searches = Find<QMenuBar>(&window, "menus")->actions()[1]->menu();
    // The menu is never opened here, so the signal that comes before opening is sent by hand; the
    // entries are read after it.
    emit searches->aboutToShow();
    QVERIFY(!searches->actions().isEmpty());
    searches->actions()[0]->trigger();  // 保存当前条件: no skill picked, so it says so
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(f.Messages(), QStringList{QString::fromUtf8("请先选择技能，再保存条件")});
  }

  // 用此配装的技能搜索 on the favourites page: the build's skills, weapon slots, sex and
  // occupation go into the matching page's options, which comes to the front.
  void aSavedBuildsSkillsGoToTheMatchingPage() {
    UiFixture f;
    SearchSession session(*f.db);
    MatchCondition asked;
    asked.SkillNames = {ToLocal("攻击强化"), ToLocal("会心强化")};
    asked.WeaponSlotNum = 2;
    asked.Occupation = 1;
    test::RecordingListener listener;
    QVERIFY(session.Start(asked, SearchRanking::SearchOrder, &listener).IsOk());
    // Start hands the search to a worker. Its results are complete in the listener only after this
    // wait, and Finish must have them before Results, PlansOf and BuildOf are asked.
    session.Engine().WaitForWorker();
    session.Finish(listener.results);
    QVERIFY(!session.Results().empty());
    const std::vector<DecoPlanEntries> plans = session.PlansOf(0);
    // The first result with its first decoration plan, or with an empty plan when none is listed.
    const Build build = session.BuildOf(0, plans.empty() ? DecoPlanEntries{} : plans.front());
    // Saved before the window exists, so the favourites page has the build to show at its first
    // visit.
    QCOMPARE(AddSavedBuild(*f.db, ToLocal("存档"), {}, build), 0);
    // Taken from the build itself and not from the request, because a build can show more skills
    // than the two asked for.
    const std::vector<std::string> skills = SkillsOfBuild(f.db->Catalogue(), build);
    QVERIFY(skills.size() >= 2);

    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    QTabWidget* tabs = Find<QTabWidget>(&window, "CVexaTabCtrl");
    tabs->setCurrentIndex(3);
    QWidget* favourites = Find<QWidget>(&window, "favouritesPage");
    // No row is clicked first: the one favourite must already be selected when its page comes up.
    Find<QPushButton>(favourites, "searchWithSkills")->click();
    QCOMPARE(tabs->currentIndex(), 0);
    for (size_t i = 0; i < skills.size(); ++i) {
      QCOMPARE(Picker(&window, static_cast<int>(i))->currentText(), FromLocal(skills[i]));
    }
    QCOMPARE(Find<QComboBox>(&window, "weaponSlots")->currentText(), QString::fromUtf8("武器孔2"));
    // Occupation 1 comes back as gunner; the sex was left at its default in the request and comes
    // back as male.
    QVERIFY(Find<QRadioButton>(&window, "gunner")->isChecked());
    QVERIFY(Find<QRadioButton>(&window, "male")->isChecked());
  }

  // 1366x768 at 125 %: 1093x614 logical pixels, less a taskbar and the title bar.
  void theWindowFitsASmallScreenAndTheTableTakesTheRoom() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    // 614 - 556 leaves 58 pixels of height for the taskbar and the title bar.
    const QSize small(1093, 556);
    // Checked before resizing: a layout that needs more than this could not fit, and the message
    // then gives the size it asks for.
    QVERIFY2(window.minimumSizeHint().width() <= small.width() &&
                 window.minimumSizeHint().height() <= small.height(),
             qPrintable(QStringLiteral("%1x%2")
                            .arg(window.minimumSizeHint().width())
                            .arg(window.minimumSizeHint().height())));
    window.resize(small);
    QTest::qWait(50);
    // True only for a widget that is shown, has not been squeezed to nothing and lies wholly
    // within the window. The corner is mapped to window coordinates because a widget's own
    // position counts from its parent.
    auto inside = [&window](QWidget* widget) {
      const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
      return widget->isVisible() && !area.isEmpty() && window.rect().contains(area);
    };
    for (const char* name : {"skillPicker6", "weaponSlots", "search", "results", "plans", "totals",
                             "description", "save", "share", "copy"}) {
      QWidget* widget = Find<QWidget>(Find<QWidget>(&window, "matchingPage"), name);
      const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
      QVERIFY2(inside(widget), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                              .arg(QString::fromLatin1(name))
                                              .arg(area.x())
                                              .arg(area.y())
                                              .arg(area.width())
                                              .arg(area.height())
                                              .arg(window.width())
                                              .arg(window.height())));
    }
    for (const char* name : {"save", "share", "copy", "search", "reset"}) {
      auto* button = Find<QPushButton>(Find<QWidget>(&window, "matchingPage"), name);
      QVERIFY2(button->width() >= button->sizeHint().width(), name);  // no cut caption
    }
    // Maximised there (less the taskbar): the lists below the results show five rows each.
    window.resize(1093, 582);
    QTest::qWait(50);
    for (const char* name : {"plans", "totals"}) {
      auto* list = Find<CCoolListCtrl>(Find<QWidget>(&window, "matchingPage"), name);
      // Integer division counts whole rows: with rows of 24 pixels, a view 119 high has four, and
      // a fifth that is cut off by one pixel does not count.
      const int rows = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
      QVERIFY2(rows >= CEquipMatcherDlg::kLowerListRows,
               qPrintable(QStringLiteral("%1: %2 rows").arg(QString::fromLatin1(name)).arg(rows)));
    }
    auto* table = Find<QWidget>(Find<QWidget>(&window, "matchingPage"), "results");
    const QSize before = table->size();
    window.resize(1600, 1000);
    QTest::qWait(50);
    // The window grew by 507 by 418 pixels. The table must take more than 300 and 100 of them, so
    // over half of the new width goes to it.
    QVERIFY(table->width() > before.width() + 300);
    QVERIFY(table->height() > before.height() + 100);
  }

  void sizeAndColumnWidthsAreKeptForTheNextStart() {
    UiFixture f;
    // Lives outside the block, since the window it is read from is gone by the time it is
    // compared.
    QList<int> movedSplit;
    {
      CVexaEquipMatcherDlg window(*f.db, Settings(f));
      window.show();
      window.resize(740, 560);  // the test screen is 800x600
      Find<QTableWidget>(Find<QWidget>(&window, "matchingPage"), "results")->setColumnWidth(1, 77);
      QTest::qWait(20);
      auto* split = Find<QSplitter>(Find<QWidget>(&window, "matchingPage"), "resultsSplit");
      const QList<int> sizes = split->sizes();
      split->setSizes({sizes[0] - 40, sizes[1] + 40});  // the player gives the lists more room
      // Read back because the splitter may change the sizes it is given to respect minimum sizes.
      movedSplit = split->sizes();
      QVERIFY(window.close());
    }
    {
      CVexaEquipMatcherDlg again(*f.db, Settings(f));
      // The size is there before the window is shown; the splitter is compared after showing, once
      // the layout has divided its room.
      QCOMPARE(again.size(), QSize(740, 560));
      again.show();
      QTest::qWait(20);
      QCOMPARE(Find<QSplitter>(Find<QWidget>(&again, "matchingPage"), "resultsSplit")->sizes(),
               movedSplit);
      QCOMPARE(Find<QTableWidget>(Find<QWidget>(&again, "matchingPage"), "results")->columnWidth(1),
               77);
      again.ShowAsLastTime();
      QVERIFY(!again.isMaximized());
      again.showMaximized();
      // Closing while maximised must store that state but not the maximised size, which would
      // replace 740x560.
      QVERIFY(again.close());
    }
    // A window closed maximised opens maximised, and keeps the size it had before.
    CVexaEquipMatcherDlg third(*f.db, Settings(f));
    QCOMPARE(third.size(), QSize(740, 560));
    third.ShowAsLastTime();
    QVERIFY(third.isMaximized());
  }

  // Without a display the program says so (and exits) instead of failing in the window system.
  void withoutADisplayTheProgramSaysSo() {
    const struct {
      std::map<std::string, std::string> environment;
      bool refused;
    } cases[] = {
        {{}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{{"DISPLAY", ""}}, true},
    };
    for (const auto& c : cases) {
      // The lookup is passed in, so the cases leave the real environment of the test alone. It
      // gives an empty text for a variable that is not set, so unset and empty come to the same,
      // as the last case expects.
      const std::string message = MissingDisplayMessage([&c](const char* name) {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? std::string() : found->second;
      });
      QCOMPARE(!message.empty(), c.refused);
      if (c.refused)
        QVERIFY(QString::fromStdString(message).contains(QStringLiteral("vexa-match")));
    }
  }

  void typingStartsInTheFirstSkillPicker() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    // Waits for activation and not just exposure, because focusWidget is null while no window of
    // the application is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Picker(&window, 0)));
  }

  void standardButtonsAndTheAboutBoxAreChinese() {
    // Comes before the box, whose buttons take their text when they are made.
    QVERIFY(InstallChineseTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    // Only the start is compared, since a shortcut letter may follow the word.
    QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(QString::fromUtf8("是")));
    QVERIFY(box.button(QMessageBox::No)->text().startsWith(QString::fromUtf8("否")));

    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    QString title;
    QStringList lines;
    QString files;
    // ShowAbout blocks in the dialog's own event loop, so the reading and closing are queued
    // beforehand and run inside it. The texts are copied out because the labels may be gone when
    // ShowAbout returns.
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!about) return;
      title = about->windowTitle();
      for (QLabel* label : about->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) lines << label->text();
      }
      files = Find<QLabel>(about, "aboutFiles")->toolTip();
      about->findChild<QPushButton*>()->click();
    });
    window.ShowAbout();
    QCOMPARE(title, QString::fromUtf8("关于 BrenloTalq配装器（1.0版）"));
    QVERIFY(lines.contains(QString::fromUtf8("BrenloTalq配装器（1.0版）")));
    QCOMPARE(lines.size(), 4);  // title, year, publisher, the files in use
    const QString dir = QString::fromStdString(f.dir.path());
    // One arg call fills all three %1, and dir already ends in '/'.
    QCOMPARE(files,
             QString::fromUtf8("游戏数据：%1test.db\n用户数据：%1user.db\n设置文件：%1config.ini")
                 .arg(dir));
  }

  void everyTabChoiceRefreshesItsPage() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    QTabWidget* tabs = Find<QTabWidget>(&window, "CVexaTabCtrl");
    auto* charms = Find<CCoolListCtrl>(Find<QWidget>(&window, "charmPage"), "charms");
    auto* fixed = Find<CCoolListCtrl>(Find<QWidget>(&window, "filterPage"), "fixedList");
    auto* saved = Find<CCoolListCtrl>(Find<QWidget>(&window, "favouritesPage"), "builds");

    // A change made elsewhere shows at the next visit of each page, every time.
    QCOMPARE(
        f.db->AddDefStone(ToLocal("护石"), ToLocal("王者护石"), "1", ToLocal("攻击"), "3", "", "0"),
        0);
    QCOMPARE(f.db->AddToFixedList(kBody, 12), 0);
    QCOMPARE(f.db->AddFavorMatch(ToLocal("收藏"), "", {"1", "1", "1", "1", "1"}, StoneSpec{}, 0, 1,
                                 0, {}),
             0);
    // The charm is in the database but not in the table: the page is not told of the change and
    // reads it when it is chosen.
    QCOMPARE(charms->rowCount(), 0);
    tabs->setCurrentIndex(kCharmPage);
    QCOMPARE(charms->rowCount(), 1);
    tabs->setCurrentIndex(kFilterPage);
    QCOMPARE(fixed->rowCount(), 1);
    tabs->setCurrentIndex(kFavouritesPage);
    QCOMPARE(saved->rowCount(), 1);
    QCOMPARE(f.db->AddDefStone(ToLocal("二"), ToLocal("王者护石"), "0", "", "0", "", "0"), 0);
    tabs->setCurrentIndex(kMatchingPage);
    tabs->setCurrentIndex(kCharmPage);
    QCOMPARE(charms->rowCount(), 2);
    window.PageSwitch(7);  // no such page: nothing happens
    QCOMPARE(tabs->currentIndex(), int(kCharmPage));

    // The charm link is re-evaluated whenever the matching page is chosen.
    auto* link = Find<CHyperLink>(&window, "charmLink");
    tabs->setCurrentIndex(kMatchingPage);
    QVERIFY(link->isVisible());
    QCOMPARE(f.db->SetUsedDefStone(1), 0);
    // Leaving and coming back is needed: choosing the tab that is already current sends no change
    // signal.
    tabs->setCurrentIndex(kCharmPage);
    tabs->setCurrentIndex(kMatchingPage);
    QVERIFY(!link->isVisible());
  }

  void theFileMenuBacksUpAndRestoresTheData() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    QTabWidget* tabs = Find<QTabWidget>(&window, "CVexaTabCtrl");
    auto* charms = Find<CCoolListCtrl>(Find<QWidget>(&window, "charmPage"), "charms");
    QCOMPARE(f.db->AddDefStone(ToLocal("护石"), ToLocal("王者护石"), "1", "", "0", "", "0"), 0);
    const QString backup =
        QString::fromStdString(f.dir.path()) + QStringLiteral("数据.vexa-backup");
    QString chosen = backup;
    // Replaces the file dialog, and the same path answers for both saving and opening. chosen is
    // captured by reference, so it must live as long as the window may ask for a file.
    window.SetFileDialog([&chosen](bool) { return chosen; });
    Find<QAction>(&window, "backUp")->trigger();
    QCOMPARE(f.Messages().size(), 1);
    QVERIFY2(f.Messages().front().startsWith(QString::fromUtf8("备份完成：守护石1个")),
             qPrintable(f.Messages().front()));

    // Deleted after the backup, so a charm seen later can only come from the restore.
    QCOMPARE(f.db->DeleteDefStone(1), 0);
    tabs->setCurrentIndex(kCharmPage);
    QCOMPARE(charms->rowCount(), 0);
    // Asked first: No changes nothing, Yes restores and the page in view shows it.
    f.recorder.clear();
    Find<QAction>(&window, "restore")->trigger();
    QCOMPARE(f.recorder.messages().size(), 1u);  // the question only
    QCOMPARE(charms->rowCount(), 0);
    f.recorder.clear();
    f.recorder.AnswerQuestions(true);
    Find<QAction>(&window, "restore")->trigger();
    // No tab was changed since the restore, so it must have refreshed the page itself.
    QCOMPARE(charms->rowCount(), 1);
    QVERIFY2(f.Messages().back().startsWith(QString::fromUtf8("恢复完成")),
             qPrintable(f.Messages().back()));
  }

  void charmLinkBringsUpTheCharmPage() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    auto* charms = Find<CCoolListCtrl>(Find<QWidget>(&window, "charmPage"), "charms");
    QCOMPARE(f.db->AddDefStone(ToLocal("护石"), ToLocal("王者护石"), "1", "", "0", "", "0"), 0);
    QTest::mouseClick(Find<CHyperLink>(&window, "charmLink"), Qt::LeftButton);
    QCOMPARE(Find<QTabWidget>(&window, "CVexaTabCtrl")->currentIndex(), int(kCharmPage));
    QCOMPARE(charms->rowCount(), 1);  // refreshed on the way
  }

  void closingStopsARunningSearchFirst() {
    UiFixture f;
    CVexaEquipMatcherDlg window(*f.db, Settings(f));
    window.show();
    CEquipMatcherDlg* page = Find<CEquipMatcherDlg>(&window, "matchingPage");
    // Six demanding skills keep the search busy long enough to be still running when the window
    // closes.
    const char* skills[] = {"防御极限强化", "耐火极限强化", "剑气极限强化",
                            "耐雷强化",     "潜伏强化",     "广域强化"};
    for (int i = 0; i < 6; ++i) QVERIFY(Pick(Picker(page, i), skills[i]));
    QTest::mouseClick(Find<QPushButton>(page, "search"), Qt::LeftButton);
    QVERIFY(window.close());
    // The search must have ended by the time close returns, not at some later event.
    QVERIFY(!page->Searching());
    // A caption still saying that it searches would begin with 搜索中 instead.
    QVERIFY(
        Find<QGroupBox>(page, "resultsGroup")->title().startsWith(QString::fromUtf8("搜索结果：")));
    QTest::qWait(200);
    QCOMPARE(Find<CCoolListCtrl>(page, "results")->rowCount(), 0);  // no result arrives afterwards
  }
};

}  // namespace vexa

// Makes the QApplication and runs the slots. The moc file below is included because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(vexa::MainWindowTest)
#include "main_window_test.moc"
