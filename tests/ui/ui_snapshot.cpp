// Saves pictures of the window for a look by eye: the matching page during and after a search,
// its piece menu and save dialog, then every other page filled with data, their menus and
// dialogs. Not a test; run: ui_snapshot OUT_DIR [article] (under xvfb-run or offscreen); with a
// second argument the web view loads the configured article page. VEXA_SNAPSHOT_SIZE=WxH gives
// the window that size (in logical pixels): 1093x582 is a maximised window on 1366x768 at
// 125 % with a taskbar. The rows the plan and totals lists show are printed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "pages/build_comparison_dialog.h"
#include "pages/charm_add_dialog.h"
#include "pages/charm_needed_dialog.h"
#include "pages/charm_storage_page.h"
#include "pages/charm_update_dialog.h"
#include "pages/equip_filter_page.h"
#include "pages/equip_matcher_page.h"
#include "pages/extra_skills_dialog.h"
#include "pages/favourites_page.h"
#include "pages/save_build_dialog.h"
#include "pages/search_options_panel.h"
#include "pages/share_code_dialog.h"
#include "pages/share_dialog.h"
#include "pages/share_succeed_dialog.h"
#include "share/service/share_server.h"
#include "share/service/sqlite_share_store.h"
#include "store/match_database.h"
#include "transfer/search_request.h"
#include "transfer/share_code.h"
#include "ui_fixture.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/hyper_link.h"

using vexa::CEquipMatcherDlg;
using vexa::CHyperLink;
using vexa::test::Find;
using vexa::test::Picker;

int main(int argc, char** argv) {
  vexa::PrepareWebViews();
  QApplication app(argc, argv);
  for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC"}) {
    if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
      app.setFont(QFont(QString::fromLatin1(family), 9));
      break;
    }
  }
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  vexa::test::UiFixture f(false);
  // A share service of our own, so that the favourites page shows its overview.
  vexa::service::SqliteShareStore shares(f.dir.path() + "shares.db");
  vexa::service::ServerOptions serviceOptions;
  serviceOptions.Port = 0;
  vexa::service::ShareServer service(shares, serviceOptions, nullptr);
  std::string serviceError;
  const int servicePort = service.Bind(serviceError);
  f.WriteConfig("[Config]\r\nShareServicePort=" + std::to_string(servicePort) + "\r\n");
  vexa::AppSettings settings = vexa::AppSettings::Load(f.ConfigPath());
  if (argc <= 2) settings.Article.clear();
  vexa::CVexaEquipMatcherDlg window(*f.db, settings);
  window.show();
  if (const char* size = std::getenv("VEXA_SNAPSHOT_SIZE")) {
    const QStringList wh = QString::fromLatin1(size).split(QLatin1Char('x'));
    if (wh.size() == 2) window.resize(wh[0].toInt(), wh[1].toInt());
  }
  vexa::CEquipMatcherDlg* page = Find<CEquipMatcherDlg>(&window, "matchingPage");
  const char* skills[] = {"攻击强化", "会心强化", "体力强化"};
  for (int i = 0; i < 3; ++i) vexa::test::Pick(Picker(page, i), skills[i]);
  Find<QComboBox>(page, "weaponSlots")->setCurrentIndex(3);
  Find<QPushButton>(page, "search")->click();
  // At once, before the worker's finish is handled: the page as it is while a search runs.
  page->ShowProgress(123456);
  window.grab().save(out + QStringLiteral("/searching.png"));
  for (int waited = 0; page->Searching() && waited < 10000; waited += 50) QTest::qWait(50);
  page->ShowSkillTip();
  QTest::qWait(200);
  window.grab().save(out + QStringLiteral("/results.png"));
  for (const char* name : {"results", "plans", "totals"}) {
    auto* list = Find<vexa::CCoolListCtrl>(page, name);
    std::printf("%s: %d rows shown (window %dx%d, minimum %dx%d)\n", name,
                list->viewport()->height() / list->verticalHeader()->defaultSectionSize(),
                window.width(), window.height(), window.minimumSizeHint().width(),
                window.minimumSizeHint().height());
  }
  if (page->Balloon().Window())
    page->Balloon().Window()->grab().save(out + QStringLiteral("/balloon.png"));
  if (auto menu = page->PieceMenuAt(0, 2)) {
    menu->adjustSize();
    menu->grab().save(out + QStringLiteral("/menu.png"));
  }
  // 追加技能 for the three skills, when its list is done.
  Find<QPushButton>(page, "extraSkills")->click();
  if (vexa::CExtraSkillsDlg* extra = page->ExtraSkillsDialog()) {
    for (int waited = 0; extra->Running() && waited < 30000; waited += 50) QTest::qWait(50);
    QTest::qWait(50);  // the caption's new text is laid out by a posted event
    extra->grab().save(out + QStringLiteral("/extra_skills.png"));
    // Enter on the first skill: it goes into the fourth picker and the caption says so.
    if (auto* list = extra->findChild<vexa::CCoolListCtrl*>(QStringLiteral("extraSkills"))) {
      page->Balloon().Close();  // else the key press only closes the first-run tip
      QTest::keyClick(list, Qt::Key_Return);
      QTest::qWait(50);
      extra->grab().save(out + QStringLiteral("/extra_skills_chosen.png"));
      Picker(page, 3)->setCurrentIndex(0);
    }
    extra->close();
  }
  // The skill finder after "gj" on the fourth picker.
  QComboBox* fourth = Picker(page, 3);
  fourth->setFocus();
  QTest::keyClicks(fourth, QStringLiteral("gj"));
  QTest::qWait(100);
  if (auto* finder = window.findChild<QWidget*>(QStringLiteral("skillFinder"))) {
    finder->grab().save(out + QStringLiteral("/finder.png"));
    QTest::keyClick(finder->findChild<QLineEdit*>(QStringLiteral("finderText")), Qt::Key_Escape);
  }
  {
    // 更多条件 with two skills to avoid and two floors, then 最多余孔 with 不要负面技能.
    Find<QPushButton>(page, "moreFilters")->click();
    QTest::qWait(50);
    if (auto* filters = page->findChild<QDialog*>(QStringLiteral("searchFilters"))) {
      auto* finder = filters->findChild<QLineEdit*>(QStringLiteral("avoidFinder"));
      for (const char* typed : {"tlrh", "cjrh"}) {
        QTest::keyClicks(finder, QString::fromLatin1(typed));
        QTest::keyClick(finder, Qt::Key_Return);
      }
      QTest::keyClicks(finder, QStringLiteral("nh"));
      filters->findChild<QSpinBox*>(QStringLiteral("minDefence"))->setValue(100);
      filters->findChild<QSpinBox*>(QStringLiteral("minFire"))->setValue(0);
      QTest::qWait(50);
      filters->grab().save(out + QStringLiteral("/filters.png"));
      filters->accept();
    }
    Find<QCheckBox>(page, "noNegative")->setChecked(true);
    auto* kind = Find<QComboBox>(page, "searchKind");
    kind->setCurrentIndex(kind->findText(QString::fromUtf8("最多余孔")));
    Find<QPushButton>(page, "search")->click();
    for (int waited = 0; page->Searching() && waited < 30000; waited += 50) QTest::qWait(50);
    QTest::qWait(100);
    window.grab().save(out + QStringLiteral("/ranked.png"));
    Find<QCheckBox>(page, "noNegative")->setChecked(false);
    kind->setCurrentIndex(0);
    Find<QPushButton>(page, "moreFilters")->click();
    QTest::qWait(50);
    if (auto* filters = page->findChild<QDialog*>(QStringLiteral("searchFilters"))) {
      filters->findChild<QPushButton*>(QStringLiteral("clearFilters"))->click();
      filters->accept();
    }
  }
  {
    // A share under way: a service that takes the request and keeps silent (a socket that
    // nobody reads), then 取消.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    listen(silent, 4);
    f.WriteConfig("[Config]\r\nShareServicePort=" + std::to_string(ntohs(address.sin_port)) +
                  "\r\n");
    page->SetShareDialogs(
        [](std::string& author, std::string& remark) {
          author = "a";
          remark = "b";
          return true;
        },
        {});
    page->ShareSelected();
    QTest::qWait(200);
    window.grab().save(out + QStringLiteral("/sharing.png"));
    page->SharingFlow().Cancel();
    close(silent);
    f.WriteConfig("[Config]\r\nShareServicePort=" + std::to_string(servicePort) + "\r\n");
  }
  vexa::CEquipMatchSaveDlg save(&window);
  save.show();
  save.grab().save(out + QStringLiteral("/save.png"));
  save.hide();

  // The player's own data: two charms (the second in use), both armour lists, saved builds.
  using vexa::ToLocal;
  vexa::CMatchDatabase& db = *f.db;
  db.AddDefStone(ToLocal("我的护石"), ToLocal("王者护石"), "2", ToLocal("攻击"), "5",
                 ToLocal("会心"), "3");
  db.AddDefStone(ToLocal("防御石"), ToLocal("骑士护石"), "1", ToLocal("防御"), "7", ToLocal("无"),
                 "0");
  db.SetUsedDefStone(2);
  db.AddToFixedList(vexa::kBody, 12);
  db.AddToFixedList(vexa::kArm, 40);
  db.AddToExceptList(vexa::kHead, 1);
  db.AddToExceptList(vexa::kLeg, 7);
  const auto& results = page->Results();
  for (size_t i = 0; i < results.size() && i < 3; ++i) {
    const vexa::DecoPlanEntries plan =
        page->ShownPlans().empty() ? vexa::DecoPlanEntries{} : page->ShownPlans().front();
    db.AddFavorMatch(ToLocal("攻会体 ") + std::to_string(i + 1), ToLocal("三孔武器"),
                     results[i].EquipIDs, vexa::StoneSpec{"3", 2, 1, 5, 6, 3}, 3, 1, 0, plan);
  }
  auto* tabs = Find<QTabWidget>(&window, "CVexaTabCtrl");

  tabs->setCurrentIndex(vexa::kFilterPage);
  auto* filter = Find<vexa::CEquipFilterDlg>(&window, "filterPage");
  Find<QLineEdit>(filter, "keyword")->setText(QStringLiteral("雷狼"));
  filter->Search();
  Find<vexa::CCoolListCtrl>(filter, "results")->SelectOnly(1);
  window.grab().save(out + QStringLiteral("/filter.png"));
  if (auto menu = filter->PieceMenuAt(vexa::PieceList::Fixed, 0)) {
    menu->adjustSize();
    menu->grab().save(out + QStringLiteral("/filter_menu.png"));
  }

  window.ShowCharmPage(vexa::kCharmPage);
  window.grab().save(out + QStringLiteral("/charms.png"));
  auto* charms = Find<vexa::CDefStoneSetDlg>(&window, "charmPage");
  charms->OpenAddDialog();
  QTest::qWait(50);
  charms->AddDialog()->grab().save(out + QStringLiteral("/charm_add.png"));
  charms->CloseRequest();
  vexa::CDefStoneUpdateDlg change(db, 1, &window);
  change.show();
  change.grab().save(out + QStringLiteral("/charm_change.png"));
  change.hide();

  auto* favourites = Find<vexa::CHistoryMatchDlg>(&window, "favouritesPage");
  tabs->setCurrentIndex(vexa::kFavouritesPage);
  favourites->SetShareDialogs(
      [](std::string& author, std::string& remark) {
        author = ToLocal("小明");
        remark = ToLocal("攻击会心体力，三孔武器");
        return true;
      },
      [&window, &out](const QString& address) {
        vexa::CShareSucceedDlg succeeded(QStringLiteral("分享成功"),
                                         QStringLiteral("分享成功，请到以下网址查看你分享的配装："),
                                         address, &window);
        succeeded.show();
        succeeded.grab().save(out + QStringLiteral("/share_succeeded.png"));
      });
  favourites->ShareSelected();
  for (int waited = 0; waited < 3000 && (favourites->SharingFlow().Sharing() ||
                                         !Find<QWidget>(favourites, "overview")->isVisible());
       waited += 50) {
    QTest::qWait(50);
  }
  QTest::qWait(300);  // the overview reloads after the share
  window.grab().save(out + QStringLiteral("/favourites.png"));
  vexa::CMatchShareDlg shareDialog(f.ConfigPath(), &window);
  shareDialog.show();
  shareDialog.grab().save(out + QStringLiteral("/share_dialog.png"));
  shareDialog.hide();
  if (auto menu = favourites->PieceMenuAt(0, 2)) {
    menu->adjustSize();
    menu->grab().save(out + QStringLiteral("/favourites_menu.png"));
  }
  // 与搜索结果对比: the first saved build beside the matching page's selected result.
  if (!favourites->Builds().empty()) {
    Find<vexa::CCoolListCtrl>(favourites, "builds")->SelectOnly(0);
    Find<QPushButton>(favourites, "compareWithResult")->click();
    QTest::qWait(50);
    if (auto* comparison = favourites->ComparisonDialog()) {
      comparison->grab().save(out + QStringLiteral("/comparison.png"));
      comparison->close();
    }
  }
  // 导入分享码 with the code of the first saved build.
  std::vector<vexa::SavedBuildRow> saved;
  if (f.db->ReadFavorMatches(saved) == 0 && !saved.empty()) {
    if (const auto build = vexa::BuildOfSavedRow(saved.front()); build.IsOk()) {
      const QString code = QString::fromStdString(vexa::EncodeShareCode(*build).Value());
      vexa::CImportCodeDlg importDialog(*f.db, code, &window);
      importDialog.show();
      QTest::qWait(50);
      importDialog.grab().save(out + QStringLiteral("/import_code.png"));
    }
  }
  // An empty search at 1星 whose builds need pieces chosen for their slots: the explanation
  // says so, with the button that lists them.
  tabs->setCurrentIndex(vexa::kMatchingPage);
  Find<QComboBox>(page, "rarity")->setCurrentIndex(8);
  Picker(page, 2)->setCurrentIndex(0);
  Find<QPushButton>(page, "search")->click();
  for (int waited = 0; page->Searching() && waited < 10000; waited += 50) QTest::qWait(50);
  QTest::qWait(100);
  window.grab().save(out + QStringLiteral("/no_build.png"));
  // Its 需要什么样的护石 when the list is done.
  Find<QPushButton>(page, "charmNeeded")->click();
  if (vexa::CCharmNeededDlg* needed = page->CharmNeededDialog()) {
    for (int waited = 0; needed->Running() && waited < 30000; waited += 50) QTest::qWait(50);
    QTest::qWait(50);
    needed->grab().save(out + QStringLiteral("/charm_needed.png"));
  }
  // The 搜索条件 menu with a saved search and the recent ones.
  if (QMenu* presets = page->PresetMenu()) {
    f.db->SaveSearch(vexa::ToLocal("攻击会心"),
                     vexa::RequestText(page->findChild<vexa::SearchOptionsPanel*>()->Request()));
    emit presets->aboutToShow();
    presets->adjustSize();
    presets->grab().save(out + QStringLiteral("/presets_menu.png"));
  }
  return 0;
}
