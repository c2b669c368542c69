// Saves pictures of the window for a look by eye: the matching page after a search, the piece
// menu and the save dialog. Not a test; run: ui_snapshot OUT_DIR [article] (under xvfb-run or
// offscreen); with a second argument the web view loads the configured article page.
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/main_window.h"
#include "pages/equip_matcher_page.h"
#include "pages/save_build_dialog.h"
#include "ui_fixture.h"
#include "widgets/cool_list_ctrl.h"

using vexa::CEquipMatcherDlg;
using vexa::CHyperLink;
using vexa::test::Find;
using vexa::test::Picker;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC"}) {
    if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
      app.setFont(QFont(QString::fromLatin1(family), 9));
      break;
    }
  }
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  vexa::test::UiFixture f(false);
  vexa::AppSettings settings = vexa::AppSettings::Load(f.dir.path());
  if (argc <= 2) settings.Article.clear();
  vexa::CVexaEquipMatcherDlg window(*f.db, settings);
  window.show();
  vexa::CEquipMatcherDlg* page = Find<CEquipMatcherDlg>(&window, "matchingPage");
  const char* skills[] = {"攻击强化", "会心强化", "体力强化"};
  for (int i = 0; i < 3; ++i) vexa::test::Pick(Picker(page, i), skills[i]);
  Find<QComboBox>(page, "weaponSlots")->setCurrentIndex(3);
  Find<QPushButton>(page, "search")->click();
  QTest::qWait(200);
  window.grab().save(out + QStringLiteral("/searching.png"));
  for (int waited = 0; page->Searching() && waited < 10000; waited += 50) QTest::qWait(50);
  page->ShowSkillTip();
  QTest::qWait(200);
  window.grab().save(out + QStringLiteral("/results.png"));
  if (page->Balloon().Window())
    page->Balloon().Window()->grab().save(out + QStringLiteral("/balloon.png"));
  if (auto menu = page->PieceMenuAt(0, 2)) {
    menu->adjustSize();
    menu->grab().save(out + QStringLiteral("/menu.png"));
  }
  vexa::CEquipMatchSaveDlg save(&window);
  save.show();
  save.grab().save(out + QStringLiteral("/save.png"));
  window.ShowCharmPage(vexa::kCharmPage);
  window.grab().save(out + QStringLiteral("/charm_tab.png"));
  return 0;
}
