/*
 * Lists the stored charms, passes the player's commands to the database and reads the list anew
 * after a change. Refresh fills rows_ and the table in the same order, so a table row number is
 * also an index into rows_, and SelectedCharm relies on this to turn the selection into a charm
 * ID. Using, changing and deleting start from that ID and end in Refresh once carried out, as an
 * import does. The add dialog stays open beside the page and gets Refresh as a callback.
 */
#include "pages/charm_storage_page.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/charm_add_dialog.h"
#include "pages/charm_update_dialog.h"
#include "store/match_database.h"
#include "store/report.h"
#include "transfer/charm_transfer.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/qt_text.h"

namespace vexa {
const QColor CDefStoneSetDlg::kHintColour(65, 171, 255);

CDefStoneSetDlg::CDefStoneSetDlg(CMatchDatabase& db, QWidget* parent)
    : QWidget(parent), db_(db), clock_(SteadyMilliseconds) {
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("hint"));
  QPalette palette = hint_->palette();
  palette.setColor(QPalette::WindowText, kHintColour);
  hint_->setPalette(palette);

  list_ = new CCoolListCtrl(this);
  list_->setObjectName(QStringLiteral("charms"));
  // Titles and widths are matched by position, seven of each with 400 in total. Refresh appends
  // its cells in this same order.
  list_->SetColumns({QStringLiteral("自定义名称"), QStringLiteral("守护石名称"),
                     QStringLiteral("孔容量"), QStringLiteral("技能1"), QStringLiteral("值1"),
                     QStringLiteral("技能2"), QStringLiteral("值2")},
                    {75, 75, 50, 60, 40, 60, 40});
  list_->SetWideningColumns({0, 1, 3, 5});

  auto* buttons = new QHBoxLayout;
  // Buttons enter the row in the order of the calls below, so the stretch between delete and
  // import pushes the two file buttons to the right.
  auto button = [this, buttons](const QString& text, const char* name,
                                void (CDefStoneSetDlg::*act)()) {
    auto* made = new QPushButton(text, this);
    made->setObjectName(QLatin1String(name));
    made->setAutoDefault(false);
    connect(made, &QPushButton::clicked, this, act);
    buttons->addWidget(made);
  };
  button(QStringLiteral("使用守护石"), "use", &CDefStoneSetDlg::UseSelected);
  button(QStringLiteral("添加守护石"), "add", &CDefStoneSetDlg::OpenAddDialog);
  button(QStringLiteral("修改守护石"), "change", &CDefStoneSetDlg::ChangeSelected);
  button(QStringLiteral("删除守护石"), "delete", &CDefStoneSetDlg::DeleteSelected);
  buttons->addStretch();
  button(QStringLiteral("导入"), "import", &CDefStoneSetDlg::ImportFile);
  button(QStringLiteral("导出"), "export", &CDefStoneSetDlg::ExportFile);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint_);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
}

CDefStoneSetDlg::~CDefStoneSetDlg() = default;

// Gives an empty path when the player cancels, which both callers take as the end of the command.
// A function set through SetFileDialog takes the place of both Qt dialogs.
QString CDefStoneSetDlg::ChooseFile(bool save) {
  if (fileDialog_) return fileDialog_(save);
  const QString filter = QStringLiteral("守护石文件 (*.csv);;所有文件 (*)");
  if (save) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出守护石"),
                                        QStringLiteral("守护石.csv"), filter);
  }
  return QFileDialog::getOpenFileName(this, QStringLiteral("导入守护石"), QString(), filter);
}

void CDefStoneSetDlg::ImportFile() {
  const QString path = ChooseFile(false);
  if (path.isEmpty()) return;
  const CharmTransfer transfer = ImportCharms(db_, QFile::encodeName(path).toStdString(), false);
  // Runs whatever the outcome was, and before the message, so the list behind the message is
  // already current.
  Refresh();
  ReportMessage(transfer.Message);
}

void CDefStoneSetDlg::ExportFile() {
  const QString path = ChooseFile(true);
  if (path.isEmpty()) return;
  ReportMessage(ExportCharms(db_, QFile::encodeName(path).toStdString()).Message);
}

CDefStoneAddDlg* CDefStoneSetDlg::AddDialog() const { return addDialog_; }

void CDefStoneSetDlg::Refresh() {
  ReadCharmRows(db_, rows_);
  hint_->setText(FromLocal(CharmStorageHint(rows_.empty())));
  list_->DeleteAllItems();
  for (const CharmRow& row : rows_) {
    const StoredCharm& charm = row.Charm;
    list_->AppendRow({FromLocal(row.ShownName), FromLocal(row.Grade),
                      QString::fromStdString(charm.SlotText), FromLocal(row.Skill1),
                      QString::fromStdString(charm.Points1Text), FromLocal(row.Skill2),
                      QString::fromStdString(charm.Points2Text)});
  }
}

void CDefStoneSetDlg::CloseRequest() {
  // deleteLater waits for the event loop, so the pointer is cleared by hand to make AddDialog
  // return nullptr at once.
  if (addDialog_) addDialog_->deleteLater();
  addDialog_ = nullptr;
}

// Returns -1 when no row is selected or the row lies beyond rows_; callers test for a negative ID.
int CDefStoneSetDlg::SelectedCharm() const {
  const int row = list_->FirstSelectedRow();
  return row >= 0 && static_cast<size_t>(row) < rows_.size() ? rows_[row].Charm.Id : -1;
}

void CDefStoneSetDlg::UseSelected() {
  const int id = SelectedCharm();
  if (id < 0) return;
  db_.SetUsedDefStone(id);
  Refresh();
}

void CDefStoneSetDlg::DeleteSelected() {
  const int id = SelectedCharm();
  if (id < 0) return;
  // The index is in range because SelectedCharm has just checked the same row. The name is already
  // in the store's encoding, so only the literals around it are converted.
  const std::string name = rows_[list_->FirstSelectedRow()].Charm.Name;
  if (!AskQuestion(ToLocalText(QStringLiteral("确定删除守护石“")) + name +
                       ToLocalText(QStringLiteral("”吗？")),
                   ToLocalText(QStringLiteral("删除守护石")))) {
    return;
  }
  db_.DeleteDefStone(id);
  Refresh();
}

void CDefStoneSetDlg::ChangeSelected() {
  const int id = SelectedCharm();
  if (id < 0) return;
  if (changeDialog_) {
    changeDialog_(id);
  } else {
    CDefStoneUpdateDlg dialog(db_, id, this);
    dialog.exec();
  }
  Refresh();
}

void CDefStoneSetDlg::OpenAddDialog() {
  if (addDialog_) addDialog_->deleteLater();
  // The clock goes in as a lambda that reads clock_ at each call, so SetClock also reaches a
  // dialog that is already open.
  addDialog_ = new CDefStoneAddDlg(
      db_, quickJumps_, [this] { return clock_(); }, [this] { Refresh(); }, this);
  // Closing the dialog deletes it, and the QPointer addDialog_ then becomes null by itself.
  addDialog_->setAttribute(Qt::WA_DeleteOnClose);
  // Shown before it is moved, because showing settles its size. A dialog of 300 by 200 has its
  // centre at (149, 99), so over a page centre at (500, 400) its corner goes to (351, 301).
  addDialog_->show();
  // Centred over the page.
  addDialog_->move(mapToGlobal(rect().center()) - addDialog_->rect().center());
}

}  // namespace vexa
