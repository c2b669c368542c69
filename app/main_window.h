// CVexaEquipMatcherDlg: the one window of the program, with its menus and the four pages on
// a tab control.
#pragma once

#include <QWidget>

#include "app/app_settings.h"
#include "pages/page_index.h"

class QTabWidget;
class QMenuBar;

namespace vexa {

class CEquipMatcherDlg;
class CMatchDatabase;
class PlaceholderPage;

class CVexaEquipMatcherDlg : public QWidget {
  Q_OBJECT
 public:
  CVexaEquipMatcherDlg(CMatchDatabase& db, AppSettings settings, QWidget* parent = nullptr);

  // Refreshes page `index` and shows it; other indexes do nothing.
  void PageSwitch(int index);
  // The charm link of the matching page: selects the charm tab, then switches to `index`.
  void ShowCharmPage(int index);
  void ShowAbout();

  // The pages on tabs 1 to 3; nullptr for other indexes.
  PlaceholderPage* Page(int index) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();

  AppSettings settings_;
  QMenuBar* menus_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  CEquipMatcherDlg* matcher_ = nullptr;
  PlaceholderPage* filter_ = nullptr;
  PlaceholderPage* charms_ = nullptr;
  PlaceholderPage* favourites_ = nullptr;
};

// The program title with its version, as the window caption shows it.
QString ProgramTitle();
// The program's icon, drawn at run time.
QIcon ProgramIcon();

}  // namespace vexa
