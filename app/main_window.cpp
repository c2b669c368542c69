/*
 * Builds the program's one window, hands work to its four pages and carries the window's state
 * from one run to the next. The constructor creates the menus, then the pages and tabs, and
 * connects signals last. From then on a tab change, a charm link and a restore all go through
 * PageSwitch, which refreshes the page about to be seen. Tab numbers double as indexes into
 * pages_, so the two orders must stay equal. The size and maximised state are read from the
 * settings loaded at start and written back to the settings file on closing.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "pages/charm_storage_page.h"
#include "pages/equip_filter_page.h"
#include "pages/equip_matcher_page.h"
#include "pages/favourites_page.h"
#include "store/ini_file.h"
#include "store/match_database.h"
#include "store/report.h"
#include "transfer/user_backup.h"
#include "widgets/dialog_units.h"
#include "widgets/explorer.h"
#include "widgets/qt_text.h"

namespace vexa {

QString ProgramTitle() { return QStringLiteral("BrenloTalq配装器（1.0版）"); }

QIcon ProgramIcon() {
  QPixmap pixmap(64, 64);
  // A new pixmap holds undefined pixels until it is filled; transparent keeps the area outside the
  // shield see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shield;
  shield.moveTo(32, 4);
  shield.lineTo(58, 14);
  shield.cubicTo(58, 40, 46, 54, 32, 60);
  shield.cubicTo(18, 54, 6, 40, 6, 14);
  shield.closeSubpath();
  painter.setPen(QPen(QColor(30, 60, 120), 3));
  painter.setBrush(QColor(47, 106, 198));
  painter.drawPath(shield);
  painter.setPen(QPen(QColor(255, 255, 255), 5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(22, 22, 42, 42);
  painter.drawLine(42, 22, 22, 42);
  return QIcon(pixmap);
}

// The window keeps a reference to `db`, so the database must outlive it. `settings` has been moved
// from by the time the body runs, which is why the body reads settings_.
CVexaEquipMatcherDlg::CVexaEquipMatcherDlg(CMatchDatabase& db, AppSettings settings,
                                           QWidget* parent)
    : QWidget(parent, Qt::Window), db_(db), settings_(std::move(settings)), paths_(db.Paths()) {
  setWindowTitle(ProgramTitle());
  setWindowIcon(ProgramIcon());
  BuildMenus();

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("CVexaTabCtrl"));
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menus_);
  layout->addWidget(tabs_);

  const auto pageSettings =
      CEquipMatcherDlg::Settings::From(settings_.Stored, settings_.ConfigPath, settings_.Article);
  // The pages are created without a parent; addTab below gives them to the tab control, which then
  // deletes them with the window.
  matcher_ = new CEquipMatcherDlg(db, pageSettings);
  matcher_->setObjectName(QStringLiteral("matchingPage"));
  filter_ = new CEquipFilterDlg(db);
  filter_->setObjectName(QStringLiteral("filterPage"));
  charms_ = new CDefStoneSetDlg(db);
  charms_->setObjectName(QStringLiteral("charmPage"));
  favourites_ = new CHistoryMatchDlg(db, settings_.ConfigPath);
  favourites_->setObjectName(QStringLiteral("favouritesPage"));
  tabs_->addTab(matcher_, QStringLiteral("装备搭配"));
  tabs_->addTab(filter_, QStringLiteral("固定排除设置"));
  tabs_->addTab(charms_, QStringLiteral("守护石仓库"));
  tabs_->addTab(favourites_, QStringLiteral("配装收藏"));
  pages_ = {matcher_, filter_, charms_, favourites_};  // in the order of their tabs
  tabs_->setCurrentIndex(kMatchingPage);
  // Connected only after pages_ is filled: adding the first tab already emits currentChanged, and
  // PageSwitch would then call Refresh through a null pointer.
  connect(tabs_, &QTabWidget::currentChanged, this, &CVexaEquipMatcherDlg::PageSwitch);
  connect(matcher_, &CEquipMatcherDlg::ShowCharmPage, this, &CVexaEquipMatcherDlg::ShowCharmPage);
  connect(matcher_, &CEquipMatcherDlg::ShowFilterPage, this,
          [this] { tabs_->setCurrentIndex(kFilterPage); });
  // Asks the matching page at the moment of the call, so the favourites page gets the selection as
  // it stands then.
  favourites_->CurrentResult = [this] { return matcher_->Selected(); };
  connect(favourites_, &CHistoryMatchDlg::SearchWithSkillsOf, this, [this](const Build& build) {
    // The tab change comes first because it refreshes the matching page through PageSwitch; the
    // skills of the build are set after that refresh.
    tabs_->setCurrentIndex(kMatchingPage);
    matcher_->ShowSkillsOf(build);
  });
  // 搜索条件, after 文件: kept searches act on the matching page, which comes to the front.
  menus_->insertMenu(menus_->actions().value(1), matcher_->PresetMenu());
  connect(matcher_->PresetMenu(), &QMenu::triggered, this,
          [this] { tabs_->setCurrentIndex(kMatchingPage); });
  // The first page was selected before the signal was connected, so its first refresh is asked for
  // here.
  PageSwitch(kMatchingPage);
  matcher_->setFocus();  // typing starts in the first skill picker
  // Comes last because InitialSize needs the menu bar's height and the minimum size of the
  // finished layout.
  resize(InitialSize());
}

// Example: a stored "1200x800" on a screen with 1280x720 available is cut to at most 1216x684,
// giving 1200x684. The layout's minimum is applied after that and wins over the screen limit.
QSize CVexaEquipMatcherDlg::InitialSize() const {
  // The size of the last run, else the template's; never more than the screen offers.
  QSize size = DialogSize(this, 649, 441) + QSize(0, menus_->sizeHint().height());
  const QStringList stored =
      QString::fromStdString(settings_.Stored.Get("Config", "WindowSize", ""))
          .split(QLatin1Char('x'));
  // Text that is not a number reads as 0, so "900x", an empty value or a side under 200 all leave
  // the default size in place.
  if (stored.size() == 2 && stored[0].toInt() >= 200 && stored[1].toInt() >= 200) {
    size = QSize(stored[0].toInt(), stored[1].toInt());
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableGeometry().size() * 0.95);
  }
  return size.expandedTo(minimumSizeHint());
}

void CVexaEquipMatcherDlg::BuildMenus() {
  menus_ = new QMenuBar(this);
  menus_->setObjectName(QStringLiteral("menus"));
  QMenu* file = menus_->addMenu(QStringLiteral("文件"));
  QAction* backUp = file->addAction(QStringLiteral("备份数据…"));
  backUp->setObjectName(QStringLiteral("backUp"));
  connect(backUp, &QAction::triggered, this, &CVexaEquipMatcherDlg::BackUpData);
  QAction* restore = file->addAction(QStringLiteral("恢复数据…"));
  restore->setObjectName(QStringLiteral("restore"));
  connect(restore, &QAction::triggered, this, &CVexaEquipMatcherDlg::RestoreData);
  file->addSeparator();
  // Leaves through close(), so closeEvent stores the window state and closes the pages as it does
  // for the caption's close button.
  connect(file->addAction(QStringLiteral("退出")), &QAction::triggered, this, &QWidget::close);
  QMenu* resources = menus_->addMenu(QStringLiteral("资料"));
  auto open = [this](QMenu* menu, const QString& text, const QString& address) {
    // The address is captured by value because the action is triggered long after this function's
    // references are gone.
    connect(menu->addAction(text), &QAction::triggered, this,
            [address] { OpenInSystemBrowser(QUrl(address)); });
  };
  open(resources, QStringLiteral("客户端下载"), settings_.ClientDownload);
  open(resources, QStringLiteral("BrenloTalq专区"), settings_.GameZone);
  open(resources, QStringLiteral("BrenloTalq论坛"), settings_.Forum);
  QMenu* help = menus_->addMenu(QStringLiteral("帮助"));
  open(help, QStringLiteral("反馈"), settings_.Feedback);
  connect(help->addAction(QStringLiteral("关于")), &QAction::triggered, this,
          &CVexaEquipMatcherDlg::ShowAbout);
}

QString CVexaEquipMatcherDlg::ChooseBackupFile(bool save) {
  if (fileDialog_) return fileDialog_(save);
  const QString filter = QStringLiteral("配装器备份 (*.vexa-backup);;所有文件 (*)");
  if (save) {
    // Dated, so that a second backup does not offer to overwrite the first.
    const QString name = QStringLiteral("配装器数据-%1.vexa-backup")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return QFileDialog::getSaveFileName(this, QStringLiteral("备份数据"), name, filter);
  }
  return QFileDialog::getOpenFileName(this, QStringLiteral("恢复数据"), QString(), filter);
}

void CVexaEquipMatcherDlg::BackUpData() {
  const QString path = ChooseBackupFile(true);
  if (path.isEmpty()) return;
  // encodeName turns the path into the bytes the file system expects. The outcome's message is
  // shown whether or not the backup worked.
  ReportMessage(WriteBackup(db_, QFile::encodeName(path).toStdString()).Message);
}

void CVexaEquipMatcherDlg::RestoreData() {
  const QString path = ChooseBackupFile(false);
  if (path.isEmpty()) return;
  // Asked after the file is chosen, so cancelling the file dialog ends the restore without a
  // question.
  if (!AskQuestion(ToLocalText(QStringLiteral(
          "恢复会用备份中的守护石、固定和排除列表、收藏配装和设置替换现在的，确定吗？")))) {
    return;
  }
  const BackupOutcome outcome = RestoreBackup(db_, QFile::encodeName(path).toStdString());
  // Runs whatever the outcome, before the message appears. The other pages are refreshed when
  // their tabs are next selected.
  PageSwitch(tabs_->currentIndex());  // the page in view shows the restored data
  ReportMessage(outcome.Message);
}

// Serves both as the tab control's signal handler, where the tab has already changed, and as a
// direct call, where it may not have. The range check also covers the -1 that Qt reports when
// there is no current tab.
void CVexaEquipMatcherDlg::PageSwitch(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  pages_[index]->Refresh();
  if (tabs_->currentIndex() != index) {
    // Without the blocker, setCurrentIndex would emit currentChanged and enter this function
    // again, refreshing the page twice.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
}

void CVexaEquipMatcherDlg::ShowCharmPage(int index) {
  {
    // Selecting the tab silently leaves the refresh to PageSwitch, so the charm page is refreshed
    // once when `index` is kCharmPage.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(kCharmPage);
  }
  PageSwitch(index);
}

void CVexaEquipMatcherDlg::ShowAbout() {
  QDialog about(this);
  about.setWindowTitle(QStringLiteral("关于 ") + ProgramTitle());
  about.setFixedSize(DialogSize(&about, 300, 92));
  auto* icon = new QLabel(&about);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  PlaceInDialogUnits(icon, 11, 14, 21, 20);
  auto* title = new QLabel(ProgramTitle(), &about);
  PlaceInDialogUnits(title, 40, 8, 140, 10);
  auto* year = new QLabel(QStringLiteral("版权所有 (C) 2026"), &about);
  PlaceInDialogUnits(year, 40, 21, 140, 10);
  auto* publisher = new QLabel(QStringLiteral("BrenloTalq 玩家工具组"), &about);
  PlaceInDialogUnits(publisher, 40, 34, 140, 10);
  // The files in use, shortened in the middle to fit; whole in the tooltip and when copied.
  auto* files = new QLabel(&about);
  PlaceInDialogUnits(files, 11, 50, 280, 36);
  // One arg call with three values fills the places in a single pass, so a path that itself
  // contains "%2" is not substituted again.
  const QString whole = QStringLiteral("游戏数据：%1\n用户数据：%2\n设置文件：%3")
                            .arg(QString::fromLocal8Bit(paths_.Catalogue.c_str()),
                                 QString::fromLocal8Bit(paths_.UserData.c_str()),
                                 QString::fromLocal8Bit(paths_.Config.c_str()));
  QStringList shortened;
  for (const QString& line : whole.split(QLatin1Char('\n'))) {
    // Each line is shortened on its own to the label's width, so the label must have been placed
    // before this point.
    shortened << files->fontMetrics().elidedText(line, Qt::ElideMiddle, files->width());
  }
  files->setText(shortened.join(QLatin1Char('\n')));
  files->setToolTip(whole);
  files->setObjectName(QStringLiteral("aboutFiles"));
  auto* ok = new QPushButton(QStringLiteral("确定"), &about);
  ok->setDefault(true);
  PlaceInDialogUnits(ok, 243, 7, 50, 14);
  connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
  about.exec();
}

void CVexaEquipMatcherDlg::ShowAsLastTime() {
  if (settings_.Stored.Get("Config", "WindowMaximized", "0") == "1") {
    showMaximized();
  } else {
    show();
  }
}

void CVexaEquipMatcherDlg::closeEvent(QCloseEvent* event) {
  // A failed write only means the window opens at its default size next time.
  if (!isMaximized() && !isFullScreen()) {
    // Skipped while maximised or full screen, so the file keeps the last normal size. The form,
    // such as "1024x768", is what InitialSize splits at the 'x'.
    WriteIniString(settings_.ConfigPath, "Config", "WindowSize",
                   std::to_string(width()) + "x" + std::to_string(height()));
  }
  WriteIniString(settings_.ConfigPath, "Config", "WindowMaximized", isMaximized() ? "1" : "0");
  // The matching page stops and waits for its search; then the others.
  for (int index : {kMatchingPage, kFavouritesPage, kCharmPage, kFilterPage}) {
    pages_[index]->CloseRequest();
  }
  event->accept();
}

}  // namespace vexa
