// The shared widgets: row colours of the list, the balloon's closing rules, the link label and
// the checks on outside addresses.
#include <httplib.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdlib>
#include <functional>

#include "widgets/balloon_msg.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/explorer.h"

namespace {
// Before the QApplication: the web views' setup.
const bool kWebViewsPrepared = (vexa::PrepareWebViews(), true);
}  // namespace
#include <chrono>
#include <string>
#include <thread>

#include "widgets/hyper_link.h"

namespace vexa {

class WidgetsTest : public QObject {
  Q_OBJECT

  static QColor RowBackground(CCoolListCtrl& list, int row) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect cell = list.visualRect(list.model()->index(row, 1));
    return image.pixelColor(cell.left() + 3, cell.center().y());
  }

 private slots:
  void rowsAlternateAndTheFocusedRowIsBlue() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new CCoolListCtrl(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(other);
    list->SetColumns({QStringLiteral("a"), QStringLiteral("b")}, {60, 200});
    for (int r = 0; r < 3; ++r) list->AppendRow({QString::number(r), QString()});
    window.resize(320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->SelectOnly(2);
    QCOMPARE(RowBackground(*list, 0), CCoolListCtrl::kEvenRow);
    QCOMPARE(RowBackground(*list, 1), CCoolListCtrl::kOddRow);
    QCOMPARE(RowBackground(*list, 2), CCoolListCtrl::kFocusRow);
    // The focus moves to another control: the row keeps its mark.
    other->setFocus();
    QCOMPARE(RowBackground(*list, 2), CCoolListCtrl::kFocusRow);
    QCOMPARE(list->FirstSelectedRow(), 2);
  }

  // Ctrl and Shift cannot part the selection from the row the list shows: whatever a click or
  // an arrow key reaches is selected alone.
  void theSelectedRowIsAlwaysTheOneShown() {
    CCoolListCtrl list;
    list.SetColumns({QStringLiteral("a")}, {100});
    for (int r = 0; r < 5; ++r) list.AppendRow({QString::number(r)});
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto click = [&list](int row, Qt::KeyboardModifiers modifiers) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                        list.visualRect(list.model()->index(row, 0)).center());
    };
    const struct {
      const char* label;
      std::function<void()> act;
      int shown;
    } steps[] = {
        {"click", [&] { click(1, Qt::NoModifier); }, 1},
        {"ctrl-click another", [&] { click(3, Qt::ControlModifier); }, 3},
        {"ctrl-click the selected one", [&] { click(3, Qt::ControlModifier); }, 3},
        {"shift-click", [&] { click(0, Qt::ShiftModifier); }, 0},
        {"ctrl-down", [&] { QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier); }, 1},
        {"shift-down", [&] { QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier); }, 2},
    };
    for (const auto& step : steps) {
      step.act();
      QCOMPARE(list.currentRow(), step.shown);
      QCOMPARE(list.FirstSelectedRow(), step.shown);
      QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
    }
    // A click beside the rows still selects nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 190));
    QCOMPARE(list.FirstSelectedRow(), -1);
  }

  void cutCellsShowTheirWholeTextAsATooltip() {
    CCoolListCtrl list;
    list.SetColumns({QStringLiteral("a"), QStringLiteral("b")}, {40, 300});
    list.AppendRow({QStringLiteral("城塞护石(2,攻击:5,会心:3)"), QStringLiteral("短")});
    list.resize(400, 200);
    list.show();
    const QRect cut = list.visualRect(list.model()->index(0, 0));
    const QRect whole = list.visualRect(list.model()->index(0, 1));
    QCOMPARE(list.CutText(cut.center()), QStringLiteral("城塞护石(2,攻击:5,会心:3)"));
    QCOMPARE(list.CutText(whole.center()), QString());
    QCOMPARE(list.CutText(QPoint(5, 190)), QString());  // below the rows
  }

  // In a wide window the widening columns share the room; each keeps its own width beside.
  void wideningColumnsShareTheRoomAndKeepTheirOwnWidths() {
    CCoolListCtrl list;
    list.SetColumns({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                    {100, 60, 100});
    list.SetWideningColumns({0, 2});
    list.resize(800, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto sum = [&list] {
      int total = 0;
      for (int c = 0; c < list.columnCount(); ++c) total += list.columnWidth(c);
      return total;
    };
    QCOMPARE(sum(), list.viewport()->width());
    QCOMPARE(list.columnWidth(1), 60);  // not a widening column
    QVERIFY(std::abs(list.columnWidth(0) - list.columnWidth(2)) <= 1);
    QCOMPARE(list.OwnWidth(0), 100);
    QCOMPARE(list.OwnWidth(2), 100);
    // A column the player widens keeps that width; the others give up room for it.
    list.horizontalHeader()->resizeSection(1, 200);
    QCOMPARE(list.columnWidth(1), 200);
    QCOMPARE(list.OwnWidth(1), 200);
    QCOMPARE(sum(), list.viewport()->width());
    // Narrower than the columns' own widths: no share, and the list scrolls.
    list.resize(250, 200);
    QTRY_COMPARE(list.columnWidth(0), 100);
    QCOMPARE(list.columnWidth(2), 100);
    QCOMPARE(list.WidthForColumns() - list.verticalScrollBar()->sizeHint().width() -
                 2 * list.frameWidth(),
             400);
  }

  void balloonIsCutToItsShapeAndLeavesTheAnchorFree() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.resize(300, 200);
    window.show();
    CXBalloonMsg balloon;
    balloon.Show(QStringLiteral("提示"), QStringLiteral("可输入技能拼音首字母"), edit, &window,
                 CXBalloonMsg::kInformation, true, 10, true);
    QWidget* shown = balloon.Window();
    QVERIFY(shown);
    const QRegion mask = shown->mask();
    QVERIFY(!mask.isEmpty());
    QVERIFY(mask.contains(QPoint(shown->width() / 2, shown->height() / 2)));  // the box
    QVERIFY(mask.contains(QPoint(24, 8)));                                    // the stem
    QVERIFY(!mask.contains(QPoint(shown->width() - 4, 3)));  // beside the stem: nothing
    // The balloon starts below its anchor.
    QVERIFY(shown->geometry().top() >= edit->mapToGlobal(QPoint(0, edit->height())).y() - 1);
  }

  void balloonClosesByItselfAndOnInput() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    CXBalloonMsg balloon;
    QSignalSpy returns(edit, &QLineEdit::returnPressed);

    // Nothing is shown for an empty text.
    balloon.Show(QStringLiteral("提示"), QString(), edit, &window, CXBalloonMsg::kInformation, true,
                 10, true);
    QVERIFY(!balloon.IsShown());
    QVERIFY(!balloon.Window());

    // A letter closes it and still reaches the focused control.
    balloon.Show(QStringLiteral("提示"), QStringLiteral("第一行\n第二行"), edit, &window,
                 CXBalloonMsg::kInformation, true, 10, true);
    QVERIFY(balloon.IsShown());
    QTest::keyClick(edit, Qt::Key_Shift);  // a modifier alone does nothing
    QVERIFY(balloon.IsShown());
    QTest::keyClick(edit, Qt::Key_A);
    QVERIFY(!balloon.IsShown());
    QCOMPARE(edit->text(), QStringLiteral("a"));

    // Enter closes it and is swallowed.
    balloon.Show(QString(), QStringLiteral("hint"), edit, &window, CXBalloonMsg::kNoIcon, false, 10,
                 false);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!balloon.IsShown());
    QCOMPARE(returns.count(), 0);

    // A mouse press anywhere closes it; showing another replaces the first.
    balloon.Show(QString(), QStringLiteral("hint"), edit, &window, CXBalloonMsg::kWarning, true, 10,
                 false);
    QWidget* first = balloon.Window();
    balloon.Show(QString(), QStringLiteral("again"), edit, &window, CXBalloonMsg::kWarning, true,
                 10, false);
    QVERIFY(balloon.Window() != first);
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(!balloon.IsShown());

    // The time-out closes an untouched balloon.
    balloon.Show(QString(), QStringLiteral("hint"), edit, &window, CXBalloonMsg::kError, true, 1,
                 false);
    QVERIFY(balloon.IsShown());
    QTRY_VERIFY_WITH_TIMEOUT(!balloon.IsShown(), 2500);
  }

  void linkReportsAReleaseOverIt() {
    CHyperLink link(QStringLiteral("设置护石"));
    link.resize(80, 20);
    link.show();
    QSignalSpy clicks(&link, &CHyperLink::clicked);
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(&link, Qt::RightButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(link.font().underline());
    QCOMPARE(link.palette().color(QPalette::WindowText), CHyperLink::kLinkColour);
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
  }

  void onlyWebAddressesAreOpened() {
    const struct {
      const char* address;
      bool web;
    } cases[] = {
        {"https://talq.example.com/", true},
        {"http://talq.example.com/a?b=c", true},
        {"HTTPS://talq.example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://talq.example.com/", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) QCOMPARE(IsWebAddress(QUrl(QString::fromUtf8(c.address))), c.web);
  }

  // A link the player clicks leaves for the system browser; nothing but http and https loads.
  void navigationsFollowThePolicy() {
    using Type = QWebEnginePage::NavigationType;
    const struct {
      const char* address;
      Type type;
      bool ownNotice;
      NavigationVerdict verdict;
    } cases[] = {
        {"https://talq.example.com/a", QWebEnginePage::NavigationTypeTyped, false,
         NavigationVerdict::Load},
        {"http://talq.example.com/b", QWebEnginePage::NavigationTypeRedirect, false,
         NavigationVerdict::Load},
        {"https://talq.example.com/c", QWebEnginePage::NavigationTypeLinkClicked, false,
         NavigationVerdict::OpenOutside},
        {"file:///etc/passwd", QWebEnginePage::NavigationTypeLinkClicked, false,
         NavigationVerdict::Refuse},
        {"file:///etc/passwd", QWebEnginePage::NavigationTypeRedirect, false,
         NavigationVerdict::Refuse},
        {"javascript:alert(1)", QWebEnginePage::NavigationTypeOther, false,
         NavigationVerdict::Refuse},
        {"data:text/html,<p>x</p>", QWebEnginePage::NavigationTypeTyped, false,
         NavigationVerdict::Refuse},
        {"data:text/html,<p>x</p>", QWebEnginePage::NavigationTypeTyped, true,
         NavigationVerdict::Load},
    };
    for (const auto& c : cases) {
      QCOMPARE(JudgeNavigation(QUrl(QString::fromUtf8(c.address)), c.type, c.ownNotice), c.verdict);
    }
  }

  // Pages are laid out in a process of their own: the window takes its events while a page is
  // laid out, survives pages that would overflow any stack, and gives up a page that takes too
  // long, saying so in its place.
  void theWebViewShowsPagesAndSurvivesAnyPage() {
    std::string tables, lists;
    for (int i = 0; i < 3200; ++i) tables += "<table><tr><td>";
    tables += "deep";
    for (int i = 0; i < 25000; ++i) lists += "<ul><li>";
    lists += "deep";
    httplib::Server server;
    server.Get("/small", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<p>hello <b>world</b></p>", "text/html");
    });
    server.Get("/tables", [&](const httplib::Request&, httplib::Response& r) {
      r.set_content(tables, "text/html");
    });
    server.Get("/lists", [&](const httplib::Request&, httplib::Response& r) {
      r.set_content(lists, "text/html");
    });
    server.Get("/busy", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<script>for (;;) {}</script><p>never shown</p>", "text/html");
    });
    server.Get("/slowImage", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<p>text shown</p><img src=\"/stalledImage\">", "text/html");
    });
    server.Get("/stalledImage", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5000));
      r.set_content("late", "text/plain");
    });
    server.Get("/reloads", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<p>again</p><script>setTimeout(() => location.reload(), 10)</script>",
                    "text/html");
    });
    server.Get("/stalled", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      r.set_content("late", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // Stopped and joined also when a check fails and leaves the function early.
    struct Serving {
      httplib::Server& server;
      std::thread thread;
      ~Serving() {
        server.stop();
        thread.join();
      }
    } serving{server, std::thread([&] { server.listen_after_bind(); })};
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    CExplorer1 view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));  // a page not shown is not laid out
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    auto load = [&view](const QString& address) {
      QSignalSpy complete(&view, &CExplorer1::DocumentComplete);
      view.Navigate(address);
      return complete.wait(45000);  // beyond the view's own limit, even on a busy machine
    };
    auto text = [&view] {
      QString read;
      bool got = false;
      view.ReadText([&](const QString& t) {
        read = t;
        got = true;
      });
      return QTest::qWaitFor([&got] { return got; }, 10000) ? read : QStringLiteral("<no text>");
    };
    QVERIFY(load(base + QStringLiteral("/small")));
    QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("hello world"), 10000);

    for (const char* path : {"/tables", "/lists"}) {
      ticks = 0;
      QVERIFY2(load(base + QString::fromLatin1(path)), path);
      QVERIFY2(ticks > 0, path);                       // the window went on meanwhile
      QVERIFY(load(base + QStringLiteral("/small")));  // and the view serves the next page
      QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("hello world"), 10000);
    }

    CExplorer1::Limits limits;
    limits.TotalMs = 500;
    view.SetLimits(limits);
    QVERIFY(load(base + QStringLiteral("/stalled")));
    QTRY_VERIFY_WITH_TIMEOUT(text().startsWith(QStringLiteral("页面暂时无法打开")), 10000);
    // A page whose text is shown stays when one of its images never arrives. The deadline
    // leaves the text time to show also on a machine as busy as a sanitizer build makes it.
    limits.TotalMs = 2500;
    view.SetLimits(limits);
    {
      QSignalSpy loaded(&view, &CExplorer1::PageLoaded);
      QVERIFY(load(base + QStringLiteral("/slowImage")));
      QCOMPARE(loaded.size(), 1);
      // No notice takes its place (the text is read once the page's process has it).
      QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("text shown"), 10000);
    }

    // A page that loads itself again and again is stopped after a few loads.
    QVERIFY(load(base + QStringLiteral("/reloads")));
    QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("页面一再重新载入，已停止"), 15000);
    // A page's process past its memory bound is ended, and the view says so (a bound below
    // what any page takes stands for a page that grows without end).
    CExplorer1::Limits small = limits;
    small.MostMegabytes = 1;
    view.SetLimits(small);
    QVERIFY(load(base + QStringLiteral("/small")));
    QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("页面无法显示"), 15000);
    view.SetLimits(limits);
    QVERIFY(load(base + QStringLiteral("/small")));  // a new process serves the next page
    QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("hello world"), 15000);

    // Anything but a web address loads nothing and is complete at once.
    QSignalSpy complete(&view, &CExplorer1::DocumentComplete);
    QSignalSpy loaded(&view, &CExplorer1::PageLoaded);
    view.Navigate(QStringLiteral("file:///etc/passwd"));
    QCOMPARE(complete.size(), 1);
    QCOMPARE(loaded.size(), 0);

    // A page whose script never ends cannot say whether it shows text: it is given up all the
    // same, once its answer is overdue, and its process is ended (it would keep a core busy
    // and could not show the notice).
    limits.AnswerMs = 500;
    view.SetLimits(limits);
    QVERIFY(load(base + QStringLiteral("/busy")));
    QCOMPARE(loaded.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(text().startsWith(QStringLiteral("页面暂时无法打开")), 15000);
    QVERIFY(load(base + QStringLiteral("/small")));
    QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("hello world"), 15000);
  }
};

}  // namespace vexa

QTEST_MAIN(vexa::WidgetsTest)
#include "widgets_test.moc"
