// CVexaEquipMatcherDlg: the one window of the program, with its menus and the four pages on
// a tab control.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "app/app_settings.h"
#include "pages/page.h"
#include "pages/page_index.h"
#include "store/data_paths.h"

class QTabWidget;
class QMenuBar;

namespace vexa {

class CDefStoneSetDlg;
class CEquipFilterDlg;
class CEquipMatcherDlg;
class CHistoryMatchDlg;
class CMatchDatabase;

class CVexaEquipMatcherDlg : public QWidget {
  Q_OBJECT
 public:
  CVexaEquipMatcherDlg(CMatchDatabase& db, AppSettings settings, QWidget* parent = nullptr);

  // Refreshes page `index` and shows it; other indexes do nothing.
  void PageSwitch(int index);
  // The charm link of the matching page: selects the charm tab, then switches to `index`.
  void ShowCharmPage(int index);
  void ShowAbout();
  // Shows the window maximised when it was closed maximised last time, else at its size.
  void ShowAsLastTime();
  // 文件 > 备份数据 and 恢复数据: the player's data to and from one file chosen in a file
  // dialog; a restore asks first, and the pages then show the restored data.
  void BackUpData();
  void RestoreData();
  // Replaces the file dialogs, for tests: returns the chosen path, empty when cancelled.
  void SetFileDialog(std::function<QString(bool save)> dialog) { fileDialog_ = std::move(dialog); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  // The size to open with: the last run's (WindowSize in config.ini), else the template's, cut
  // to the screen.
  QSize InitialSize() const;

  QString ChooseBackupFile(bool save);

  CMatchDatabase& db_;
  AppSettings settings_;
  DataPaths paths_;  // the files in use, for the about box
  std::function<QString(bool save)> fileDialog_;
  QMenuBar* menus_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  CEquipMatcherDlg* matcher_ = nullptr;
  CEquipFilterDlg* filter_ = nullptr;
  CDefStoneSetDlg* charms_ = nullptr;
  CHistoryMatchDlg* favourites_ = nullptr;
  std::array<Page*, 4> pages_{};  // by PageIndex
};

// The program title with its version, as the window caption shows it.
QString ProgramTitle();
// The program's icon, drawn at run time.
QIcon ProgramIcon();

}  // namespace vexa
