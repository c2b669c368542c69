/*
 * Edits the fixed and the excluded piece list and offers a look-up whose results can be added to
 * either. Each of the three views has a vector of rows beside it, and row n of the view is element
 * n of the vector, so a selection becomes a part and an ID by index. Changes go to the database
 * first; Reload then reads the list back and rebuilds rows and view together. Adding reloads both
 * lists, because a piece added to one may leave the other. The constructor leaves the lists empty
 * for Refresh to fill, and an application-wide event filter handles Enter for the page.
 */
#include "pages/equip_filter_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "pages/piece_menu.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/piece_texts.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

QPushButton* MakeButton(QWidget* page, const QString& text, const char* name) {
  auto* button = Named(new QPushButton(text, page), name);
  button->setAutoDefault(false);
  return button;
}

// A row of buttons, centred.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QWidget* button : buttons) row->addWidget(button);
  row->addStretch();
  return row;
}

// The numbers given to SetLeftAligned and SetWideningColumns are column positions from 0, so 3 and
// 4 are the skill and material columns of the look-up. Reload and Search append their texts in
// this same order; a column moved here has to move there too.
CCoolListCtrl* MakeList(QWidget* page, const char* name, bool withLookUpColumns) {
  auto* list = Named(new CCoolListCtrl(page), name);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  if (withLookUpColumns) {
    list->SetColumns({QStringLiteral("部位"), QStringLiteral("装备名称"), QStringLiteral("稀有度"),
                      QStringLiteral("技能系统"), QStringLiteral("素材")},
                     {50, 100, 50, 300, 400});
    list->SetLeftAligned(3);
    list->SetLeftAligned(4);
    list->SetWideningColumns({1, 3, 4});
  } else {
    list->SetColumns({QStringLiteral("部位"), QStringLiteral("名称"), QStringLiteral("技能系统")},
                     {50, 100, 300});
    list->SetLeftAligned(2);
    list->SetWideningColumns({1, 2});
  }
  return list;
}

}  // namespace

CEquipFilterDlg::CEquipFilterDlg(CMatchDatabase& db, QWidget* parent) : QWidget(parent), db_(db) {
  // The template's arrangement in layouts: the two lists side by side, the look-up below them,
  // and every list growing with the window.
  auto* page = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  lists->addWidget(BuildListArea(PieceList::Fixed));
  lists->addWidget(BuildListArea(PieceList::Excluded));
  page->addLayout(lists, 1);
  page->addWidget(BuildSearchArea(), 1);
  // Key events go to the widget with the focus, not to the page, so the filter sits on the
  // application and sees the events of other widgets too.
  qApp->installEventFilter(this);
}

// Taken off before the QWidget base destroys the child widgets, so that no event is filtered
// through a page half gone.
CEquipFilterDlg::~CEquipFilterDlg() { qApp->removeEventFilter(this); }

QWidget* CEquipFilterDlg::BuildListArea(PieceList list) {
  const bool fixed = list == PieceList::Fixed;
  auto* group =
      new QGroupBox(fixed ? QStringLiteral("固定列表") : QStringLiteral("排除列表"), this);
  auto* column = new QVBoxLayout(group);
  column->addWidget(new QLabel(fixed ? QStringLiteral("配装时，只从此列表内配装")
                                     : QStringLiteral("配装时，排除此列表内的装备"),
                               this));
  // The view is stored in the member that ListOf returns for this list, which Reload and the
  // delete button rely on.
  CCoolListCtrl* view = MakeList(this, fixed ? "fixedList" : "exceptList", false);
  (fixed ? fixed_ : excluded_) = view;
  column->addWidget(view, 1);
  QPushButton* remove =
      MakeButton(this, QStringLiteral("删除"), fixed ? "fixedDelete" : "exceptDelete");
  QPushButton* clear =
      MakeButton(this, QStringLiteral("清空"), fixed ? "fixedClear" : "exceptClear");
  connect(remove, &QPushButton::clicked, this, [this, list] { DeleteSelectedFrom(list); });
  connect(clear, &QPushButton::clicked, this, [this, list] { ClearList(list); });
  column->addLayout(ButtonRow({remove, clear}));

  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position is relative to the viewport, so the viewport maps it to the screen; mapping from
  // the view would be off by the header. A click below the last row gives an invalid index, passed
  // on as -1, for which there is no menu.
  connect(view, &QWidget::customContextMenuRequested, this, [this, list, view](QPoint pos) {
    const QModelIndex index = view->indexAt(pos);
    std::unique_ptr<QMenu> menu = PieceMenuAt(list, index.isValid() ? index.row() : -1);
    if (menu) menu->exec(view->viewport()->mapToGlobal(pos));
  });
  return group;
}

QWidget* CEquipFilterDlg::BuildSearchArea() {
  auto* group = new QGroupBox(QStringLiteral("搜索"), this);
  auto* area = new QHBoxLayout(group);

  part_ = Named(new QComboBox(this), "part");
  // The look-up receives the text of this box and not its index, so "全部" itself is passed to
  // LookUpPieces.
  part_->addItem(QStringLiteral("全部"));
  for (int part = 0; part < kPartCount; ++part) part_->addItem(FromLocal(PartLabel(part)));
  keyword_ = Named(new QLineEdit(this), "keyword");
  rarity_ = Named(new QComboBox(this), "rarity");
  rarity_->setEditable(true);  // a rarity may be typed
  rarity_->addItem(QStringLiteral("全部"));
  for (int rarity = 1; rarity <= 7; ++rarity) rarity_->addItem(QString::number(rarity));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("部位："), part_);
  fields->addRow(QStringLiteral("关键字："), keyword_);
  fields->addRow(QStringLiteral("珍稀度："), rarity_);
  QPushButton* search = MakeButton(this, QStringLiteral("搜索"), "search");
  QPushButton* reset = MakeButton(this, QStringLiteral("重置"), "reset");
  connect(search, &QPushButton::clicked, this, &CEquipFilterDlg::Search);
  connect(reset, &QPushButton::clicked, this, &CEquipFilterDlg::ResetSearch);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(ButtonRow({search, reset}));
  left->addStretch();
  area->addLayout(left);

  results_ = MakeList(this, "results", true);
  resultCount_ = Named(new QLabel(QStringLiteral("搜索结果"), this), "resultCount");
  QPushButton* addFixed = MakeButton(this, QStringLiteral("加入固定列表"), "addFixed");
  QPushButton* addExcept = MakeButton(this, QStringLiteral("加入排除类表"), "addExcept");
  connect(addFixed, &QPushButton::clicked, this, [this] { AddSelectedTo(PieceList::Fixed); });
  connect(addExcept, &QPushButton::clicked, this, [this] { AddSelectedTo(PieceList::Excluded); });
  QPushButton* allFixed = MakeButton(this, QStringLiteral("全部固定"), "addAllFixed");
  QPushButton* allExcept = MakeButton(this, QStringLiteral("全部排除"), "addAllExcept");
  allFixed->setToolTip(QStringLiteral("把查找到的装备全部加入固定列表"));
  allExcept->setToolTip(QStringLiteral("把查找到的装备全部加入排除列表"));
  connect(allFixed, &QPushButton::clicked, this, [this] { AddAllFoundTo(PieceList::Fixed); });
  connect(allExcept, &QPushButton::clicked, this, [this] { AddAllFoundTo(PieceList::Excluded); });
  auto* below = new QHBoxLayout;
  below->addWidget(resultCount_);
  below->addStretch();
  below->addWidget(addFixed);
  below->addWidget(addExcept);
  below->addWidget(allFixed);
  below->addWidget(allExcept);
  below->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(results_, 1);
  right->addLayout(below);
  area->addLayout(right, 1);
  return group;
}

CCoolListCtrl* CEquipFilterDlg::ListOf(PieceList list) const {
  return list == PieceList::Fixed ? fixed_ : excluded_;
}

// Returns the page's own vector, so Reload replaces the rows through it, and references to its
// elements must not be kept across a Reload.
std::vector<PieceRow>& CEquipFilterDlg::RowsOf(PieceList list) {
  return list == PieceList::Fixed ? fixedRows_ : exceptRows_;
}

void CEquipFilterDlg::Refresh() {
  ReloadFixedList();
  ReloadExceptList();
}

void CEquipFilterDlg::ReloadFixedList() { Reload(PieceList::Fixed); }

void CEquipFilterDlg::ReloadExceptList() { Reload(PieceList::Excluded); }

// The vector is read before the view is rebuilt from it, which keeps both in step but drops the
// selection. After an incomplete read the rows obtained are still shown, and the message follows.
void CEquipFilterDlg::Reload(PieceList list) {
  std::vector<PieceRow>& rows = RowsOf(list);
  const bool complete = ReadListRows(db_, list, rows);
  CCoolListCtrl* view = ListOf(list);
  view->DeleteAllItems();
  for (const PieceRow& row : rows) {
    view->AppendRow({FromLocal(row.PartLabel), FromLocal(row.Name), FromLocal(row.SkillText)});
  }
  // The look-up of the stored piece has said it; the page says it once more as it stops.
  if (!complete) ReportMessage(WrongPartMessage());
}

void CEquipFilterDlg::Search() {
  const std::string keyword = ToLocalText(keyword_->text());
  // An empty keyword leaves the earlier results in place. The text is not trimmed, so a single
  // space passes this check.
  if (keyword.empty()) {
    ReportMessage(ToLocalText(QStringLiteral("关键字不能为空")),
                  ToLocalText(QStringLiteral("警告")));
    return;
  }
  resultRows_ = LookUpPieces(db_, ToLocalText(part_->currentText()), keyword,
                             ToLocalText(rarity_->currentText()));
  results_->DeleteAllItems();
  for (const PieceRow& row : resultRows_) {
    results_->AppendRow({FromLocal(row.PartLabel), FromLocal(row.Name),
                         QString::fromStdString(row.RareLevel), FromLocal(row.SkillText),
                         FromLocal(row.MaterialText)});
  }
  resultCount_->setText(QStringLiteral("搜索结果：%1").arg(resultRows_.size()));
}

// Emptying resultRows_ together with the view makes both ways of adding do nothing until the next
// search.
void CEquipFilterDlg::ResetSearch() {
  results_->DeleteAllItems();
  resultRows_.clear();
  keyword_->clear();
}

// Adds one piece, the first selected row, even when several rows are selected.
void CEquipFilterDlg::AddSelectedTo(PieceList list) {
  const int row = results_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= resultRows_.size()) return;
  const PieceRow& piece = resultRows_[row];
  AddToPieceList(db_, list, piece.Part, piece.Id);
  // The list added to first, then the other, which may have lost the piece.
  const PieceList other = list == PieceList::Fixed ? PieceList::Excluded : PieceList::Fixed;
  Reload(list);
  Reload(other);
}

// Takes all results, selected or not, and names their number in the question: 12 results ask about
// 12 pieces. Once confirmed, both lists are reloaded whatever the outcome, so the page shows what
// the store holds.
void CEquipFilterDlg::AddAllFoundTo(PieceList list) {
  if (resultRows_.empty()) return;
  std::vector<ListedPiece> pieces;
  for (const PieceRow& row : resultRows_) pieces.push_back({row.Part, row.Id});
  const bool fixed = list == PieceList::Fixed;
  const QString question =
      (fixed ? QStringLiteral("将把查找到的%1件装备全部加入固定列表，确定吗？")
             : QStringLiteral("将把查找到的%1件装备全部加入排除列表，确定吗？"))
          .arg(pieces.size());
  if (!AskQuestion(ToLocalText(question))) return;
  int added = 0;
  AddManyToPieceList(db_, list, pieces, added);  // a failure has been reported; nothing changed
  Reload(list);
  Reload(fixed ? PieceList::Excluded : PieceList::Fixed);
}

// Collects the part and ID of each selected row before deleting anything, so a deletion cannot
// shift the row numbers: rows 0 and 2 of three give two pairs that stay valid. Unlike ClearList,
// this asks no question.
void CEquipFilterDlg::DeleteSelectedFrom(PieceList list) {
  const std::vector<PieceRow>& rows = RowsOf(list);
  std::vector<ListedPiece> pieces;
  for (int row : ListOf(list)->SelectedRows()) {
    if (row >= 0 && static_cast<size_t>(row) < rows.size()) {
      pieces.push_back({rows[row].Part, rows[row].Id});
    }
  }
  if (pieces.empty()) return;
  if (pieces.size() == 1) {
    // One piece, as the button has always deleted it.
    if (list == PieceList::Fixed) {
      db_.DeleteFromFixedList(pieces[0].Part, pieces[0].Id);
    } else {
      db_.DeleteFromExceptList(pieces[0].Part, pieces[0].Id);
    }
  } else {
    int deleted = 0;
    DeleteManyFromPieceList(db_, list, pieces, deleted);  // all or none; a failure is reported
  }
  Reload(list);
}

void CEquipFilterDlg::ClearList(PieceList list) {
  const bool fixed = list == PieceList::Fixed;
  const QString text = fixed ? QStringLiteral("该操作将清空固定列表，请确定清空")
                             : QStringLiteral("该操作将清空排除列表，请确定清空");
  const QString caption = fixed ? QStringLiteral("清空固定列表") : QStringLiteral("清空排除列表");
  if (!AskQuestion(ToLocalText(text), ToLocalText(caption))) return;
  if (fixed) {
    db_.ClearFixedList();
  } else {
    db_.ClearExceptList();
  }
  Reload(list);
}

// Returns nullptr for a row outside the list, -1 included, and the caller then shows no menu.
std::unique_ptr<QMenu> CEquipFilterDlg::PieceMenuAt(PieceList list, int row) {
  const std::vector<PieceRow>& rows = RowsOf(list);
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return nullptr;
  // Copied, not referenced: the menu's action calls Refresh, which replaces the vector this row
  // came from.
  const PieceRow piece = rows[row];
  const PieceDetails details =
      DescribePiece(db_.Catalogue(), piece.Part, piece.Id, PieceMenuStyle::FilterPage);
  return MakePieceMenu(this, details, [this, piece](bool fixed) {
    AddToPieceList(db_, fixed ? PieceList::Fixed : PieceList::Excluded, piece.Part, piece.Id);
    Refresh();
  });
}

// Returning false lets an event go on to its receiver, true ends it here. Events from the whole
// application pass through, so the cheap tests on type and key come first.
bool CEquipFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // isAncestorOf does not count the page itself, hence the separate test. It also stops at window
  // borders, so menus and dialogs opened from the page keep their Enter.
  if (!widget || !(widget == this || isAncestorOf(widget))) return false;
  // Enter searches from the keyword box and does nothing anywhere else on the page.
  if (widget == keyword_) Search();
  return true;
}

}  // namespace vexa
