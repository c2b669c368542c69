// Sharing from the matching page and the favourites page to a share service started here on
// loopback, and the share dialog's rules.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "pages/equip_matcher_page.h"
#include "pages/favourites_page.h"
#include "pages/share_dialog.h"
#include "share/service/share_server.h"
#include "share/service/sqlite_share_store.h"
#include "share/share_settings.h"
#include "store/user_rows.h"
#include "ui_fixture.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/explorer.h"

namespace vexa {

using test::Find;
using test::Pick;
using test::Picker;
using test::UiFixture;

// A share service on a free port of 127.0.0.1, with its builds in a file of `dir`.
struct LocalService {
  explicit LocalService(const std::string& dir, int rate = 10) : store(dir + "shares.db") {
    service::ServerOptions options;
    options.Port = 0;
    options.Rate = rate;
    server = std::make_unique<service::ShareServer>(store, options, nullptr);
    std::string error;
    port = server->Bind(error);
  }
  ~LocalService() { server->Stop(); }
  std::string Config() const {
    return "[Config]\r\nFirst=0\r\nShareServiceHost=127.0.0.1\r\nShareServicePort=" +
           std::to_string(port) + "\r\nShareProbeAddress=203.0.113.254\r\n";
  }

  service::SqliteShareStore store;
  std::unique_ptr<service::ShareServer> server;
  int port = 0;
};

// A service that takes connections and never answers: the kernel accepts them into the queue
// of a socket that nobody reads.
struct SilentService {
  SilentService() {
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::listen(socket, 8);
  }
  ~SilentService() { ::close(socket); }
  std::string Config() const {
    return "[Config]\r\nFirst=0\r\nShareServiceHost=127.0.0.1\r\nShareServicePort=" +
           std::to_string(port) + "\r\nShareProbeAddress=203.0.113.254\r\n";
  }

  int socket = -1;
  int port = 0;
};

class ShareFlowTest : public QObject {
  Q_OBJECT

  static QString U(const char* utf8) { return QString::fromUtf8(utf8); }

  // The text of the page `view` shows, once its page's process has it.
  static QString PageText(CExplorer1& view) {
    QString read;
    bool got = false;
    view.ReadText([&](const QString& text) {
      read = text;
      got = true;
    });
    return QTest::qWaitFor([&got] { return got; }, 5000) ? read : QStringLiteral("<no text>");
  }

  // Shares the selected build of `page` and waits for the answer.
  template <typename Page>
  static bool ShareAndWait(Page& page) {
    page.ShareSelected();
    return QTest::qWaitFor([&page] { return !page.SharingFlow().Sharing(); }, 15000);
  }

  static std::unique_ptr<CEquipMatcherDlg> SearchedPage(UiFixture& f) {
    auto page = std::make_unique<CEquipMatcherDlg>(
        *f.db, CEquipMatcherDlg::Settings::Read(f.ConfigPath(), QString()));
    page->show();
    Pick(Picker(page.get(), 0), "攻击强化");
    Pick(Picker(page.get(), 1), "会心强化");
    Find<QPushButton>(page.get(), "search")->click();
    if (!QTest::qWaitFor([&page] { return !page->Searching(); }, 10000)) return nullptr;
    return page;
  }

 private slots:
  void theMatchingPageSharesTheSelectedBuildAndPlan() {
    UiFixture f;
    LocalService service(f.dir.path());
    f.WriteConfig(service.Config());
    auto page = SearchedPage(f);
    QVERIFY(page);
    QString published;
    page->SetShareDialogs(
        [](std::string& author, std::string& remark) {
          author = ToLocal("作者-1");
          remark = ToLocal("攻会 双技能");
          return true;
        },
        [&published](const QString& address) { published = address; });
    QTest::mouseClick(Find<QPushButton>(page.get(), "share"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->SharingFlow().Sharing(), 15000);
    const QString prefix =
        QStringLiteral("http://127.0.0.1:%1/talq/index.php?r=peizhuang/view&id=").arg(service.port);
    QVERIFY2(published.startsWith(prefix), qPrintable(published));
    QVERIFY(f.recorder.messages().empty());

    const auto shares = service.store.Latest(10).Value();
    QCOMPARE(shares.size(), size_t{1});
    const auto* table = Find<CCoolListCtrl>(page.get(), "results");
    QCOMPARE(QString::fromStdString(shares[0].Build.PieceNames[0]), table->item(0, 1)->text());
    QCOMPARE(QString::fromStdString(shares[0].Build.Author), U("作者-1"));
    QCOMPARE(QString::fromStdString(shares[0].Build.Remark), U("攻会 双技能"));
    QCOMPARE(shares[0].Build.WeaponSlots, 0);
    QCOMPARE(shares[0].Build.HardwareAddress, std::string("00-00-00-00-00-00"));

    // A dialog not confirmed sends nothing.
    page->SetShareDialogs([](std::string&, std::string&) { return false; }, {});
    page->ShareSelected();
    QCOMPARE(service.store.Latest(10)->size(), size_t{1});
  }

  void answersOtherThanAnAddressAreSaid() {
    UiFixture f;
    LocalService service(f.dir.path(), 1);
    f.WriteConfig(service.Config());
    auto page = SearchedPage(f);
    QVERIFY(page);
    int published = 0;
    page->SetShareDialogs(
        [](std::string& author, std::string& remark) {
          author = "a";
          remark = "b";
          return true;
        },
        [&published](const QString&) { ++published; });
    QVERIFY(ShareAndWait(*page));
    QVERIFY(ShareAndWait(*page));  // the service takes one share a minute from this sender
    QCOMPARE(published, 1);
    QCOMPARE(f.Messages(), QStringList{U("您分享配装过于频繁，注意休息哦，注意休息哦")});

    // Nobody listening: "分享失败", and the window was never blocked for good.
    f.recorder.clear();
    f.WriteConfig("[Config]\r\nFirst=0\r\nShareServicePort=9\r\n");
    QVERIFY(ShareAndWait(*page));
    QCOMPARE(f.Messages(),
             QStringList{U("分享失败\r\n无法连接到分享服务 127.0.0.1:9，请检查网络和 config.ini "
                           "中的分享服务设置")});
  }

  void theFavouritesPageSharesAndShowsTheOverview() {
    UiFixture f;
    LocalService service(f.dir.path());
    // First nobody answers (the service is down, the network is not up yet).
    f.WriteConfig("[Config]\r\nShareServicePort=9\r\n");
    QCOMPARE(f.db->AddFavorMatch(ToLocal("收藏"), "", {"1", "12", "0", "0", "0"}, StoneSpec{}, 2, 1,
                                 0, {}),
             0);
    CHistoryMatchDlg page(*f.db, f.ConfigPath());
    page.show();
    page.Reload();
    auto* overview = Find<QWidget>(&page, "overview");
    auto* state = Find<QLabel>(&page, "overviewState");
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), U("暂时无法连接分享服务，看不到玩家分享的配装。"),
                              15000);
    // The service answers now: choosing the page again tries again.
    f.WriteConfig(service.Config());
    page.Reload();
    QCOMPARE(state->text(), U("正在读取玩家分享的配装…"));
    QTRY_VERIFY_WITH_TIMEOUT(overview->isVisible(), 5000);  // shown once the page has loaded
    QVERIFY(!state->isVisible());

    QString published;
    page.SetShareDialogs(
        [](std::string& author, std::string& remark) {
          author = "a";
          remark = "b";
          return true;
        },
        [&published](const QString& address) { published = address; });
    QVERIFY(ShareAndWait(page));
    QVERIFY(published.contains(QStringLiteral("r=peizhuang/view&id=1")));
    QCOMPARE(service.store.Latest(10)->size(), size_t{1});
    QCOMPARE(service.store.Latest(10)->at(0).Build.PieceIds[1], 12);
    QCOMPARE(service.store.Latest(10)->at(0).Build.WeaponSlots, 2);
    // The overview loads again and shows the new share.
    auto* view = qobject_cast<CExplorer1*>(overview);
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(PageText(*view).contains(U("a · ")), 10000);
  }

  // The exchange runs off the UI thread: while the service keeps silent the window repaints,
  // timers fire and tabs switch; "取消" ends the share at once and nothing more is said of it.
  void aSilentServiceHoldsNothingAndCancelEndsTheShare() {
    UiFixture f;
    SilentService service;
    f.WriteConfig(service.Config());
    QTabWidget tabs;
    auto page = SearchedPage(f);
    QVERIFY(page);
    CEquipMatcherDlg* matching = page.release();  // the tab widget owns it from here on
    tabs.addTab(matching, QStringLiteral("matching"));
    tabs.addTab(new QWidget, QStringLiteral("other"));
    tabs.show();
    int published = 0;
    matching->SetShareDialogs(
        [](std::string& author, std::string& remark) {
          author = "a";
          remark = "b";
          return true;
        },
        [&published](const QString&) { ++published; });
    matching->SharingFlow().Limits.TotalTimeoutMs = 60000;  // silence outlasts the test

    auto* share = Find<QPushButton>(matching, "share");
    auto* cancel = Find<QPushButton>(matching, "cancelShare");
    QVERIFY(!cancel->isVisible());
    QTest::mouseClick(share, Qt::LeftButton);
    QVERIFY(matching->SharingFlow().Sharing());
    QCOMPARE(share->text(), U("分享中…"));
    QVERIFY(!share->isEnabled());
    QVERIFY(cancel->isVisible());

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    QTimer::singleShot(0, &tabs, [&tabs] { tabs.setCurrentIndex(1); });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3 && tabs.currentIndex() == 1, 5000);
    QVERIFY(matching->SharingFlow().Sharing());  // the service still says nothing
    tabs.setCurrentIndex(0);

    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!matching->SharingFlow().Sharing());
    QCOMPARE(share->text(), U("分享配装"));
    QVERIFY(share->isEnabled());
    QVERIFY(!cancel->isVisible());
    QTest::qWait(200);  // the cancelled exchange ends on its thread; nothing comes of it
    QCOMPARE(published, 0);
    QVERIFY(f.recorder.messages().empty());

    // The next share starts afresh (and is cancelled in turn by closing the page).
    QTest::mouseClick(share, Qt::LeftButton);
    QVERIFY(matching->SharingFlow().Sharing());
    matching->CloseRequest();
    QVERIFY(!matching->SharingFlow().Sharing());
  }

  void theShareDialogCutsAtWholeCharactersAndRemembersTheAuthor() {
    UiFixture f;
    f.WriteConfig("[Config]\r\nFirst=0\r\n");
    {
      CMatchShareDlg dialog(f.ConfigPath());
      auto* author = Find<QLineEdit>(&dialog, "author");
      auto* remark = Find<QPlainTextEdit>(&dialog, "remark");
      QVERIFY(author->text().isEmpty());  // no name stored yet
      // Nothing typed: refused, the dialog stays, config.ini keeps no name.
      dialog.Confirm();
      QCOMPARE(f.Messages(), QStringList{U("作者和说明都不能为空")});
      QCOMPARE(dialog.result(), 0);
      // 19 bytes, then a character of two: it does not fit and is not half taken.
      author->setText(QStringLiteral("abcdefghijklmnopqrs") + U("中"));
      QCOMPARE(author->text(), QStringLiteral("abcdefghijklmnopqrs"));
      author->setText(U("作者一二三四五六七八九"));  // 22 bytes
      QCOMPARE(author->text(), U("作者一二三四五六七八"));
      // 72 bytes are taken, the 73rd is not.
      const QString full = QString(36, QChar(0x4E2D));  // 中 x 36
      remark->setPlainText(full);
      QCOMPARE(remark->toPlainText(), full);
      remark->setPlainText(full + QStringLiteral("x"));
      QCOMPARE(remark->toPlainText(), full);
      dialog.Confirm();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.Author(), ToLocal("作者一二三四五六七八"));
    }
    CMatchShareDlg again(f.ConfigPath());
    QCOMPARE(Find<QLineEdit>(&again, "author")->text(), U("作者一二三四五六七八"));
    QCOMPARE(CutToGbkBytes(U("a中b"), 2), QStringLiteral("a"));
  }
};

}  // namespace vexa

QTEST_MAIN(vexa::ShareFlowTest)
#include "share_flow_test.moc"
