#include "pages/equip_filter_page.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "engine/piece_texts.h"
#include "pages/piece_menu.h"
#include "store/match_database.h"
#include "store/report.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QLabel* MakeLabel(QWidget* page, const QString& text, int x, int y, int width, int height) {
  auto* label = new QLabel(text, page);
  PlaceInDialogUnits(label, x, y, width, height);
  // The template's widths were measured for another font: never cut a label short.
  label->resize(std::max(label->width(), label->sizeHint().width()),
                std::max(label->height(), label->sizeHint().height()));
  return label;
}

QPushButton* MakeButton(QWidget* page, const QString& text, const char* name, int x, int y,
                        int width) {
  auto* button = Named(new QPushButton(text, page), name);
  PlaceInDialogUnits(button, x, y, width, 14);
  button->setAutoDefault(false);
  return button;
}

CCoolListCtrl* MakeList(QWidget* page, const char* name, bool withLookUpColumns) {
  auto* list = Named(new CCoolListCtrl(page), name);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  if (withLookUpColumns) {
    list->SetColumns({QStringLiteral("部位"), QStringLiteral("装备名称"), QStringLiteral("稀有度"),
                      QStringLiteral("技能系统"), QStringLiteral("素材")},
                     {50, 100, 50, 300, 400});
    list->SetLeftAligned(3);
    list->SetLeftAligned(4);
  } else {
    list->SetColumns({QStringLiteral("部位"), QStringLiteral("名称"), QStringLiteral("技能系统")},
                     {50, 100, 300});
    list->SetLeftAligned(2);
  }
  return list;
}

}  // namespace

CEquipFilterDlg::CEquipFilterDlg(CMatchDatabase& db, QWidget* parent) : QWidget(parent), db_(db) {
  setFixedSize(DialogSize(this, 620, 385));
  BuildListAreas();
  BuildSearchArea();
  for (QGroupBox* group : findChildren<QGroupBox*>()) group->lower();
  qApp->installEventFilter(this);
}

CEquipFilterDlg::~CEquipFilterDlg() { qApp->removeEventFilter(this); }

void CEquipFilterDlg::BuildListAreas() {
  PlaceInDialogUnits(new QGroupBox(QStringLiteral("固定列表"), this), 7, 7, 298, 206);
  PlaceInDialogUnits(new QGroupBox(QStringLiteral("排除列表"), this), 315, 7, 298, 206);
  MakeLabel(this, QStringLiteral("配装时，只从此列表内配装"), 19, 20, 97, 8);
  MakeLabel(this, QStringLiteral("配装时，排除此列表内的装备"), 325, 20, 105, 8);
  fixed_ = MakeList(this, "fixedList", false);
  PlaceInDialogUnits(fixed_, 14, 32, 285, 151);
  excluded_ = MakeList(this, "exceptList", false);
  PlaceInDialogUnits(excluded_, 321, 32, 285, 151);

  const QString remove = QStringLiteral("删除"), clear = QStringLiteral("清空");
  connect(MakeButton(this, remove, "fixedDelete", 97, 189, 50), &QPushButton::clicked, this,
          [this] { DeleteSelectedFrom(PieceList::Fixed); });
  connect(MakeButton(this, clear, "fixedClear", 159, 189, 50), &QPushButton::clicked, this,
          [this] { ClearList(PieceList::Fixed); });
  connect(MakeButton(this, remove, "exceptDelete", 411, 189, 50), &QPushButton::clicked, this,
          [this] { DeleteSelectedFrom(PieceList::Excluded); });
  connect(MakeButton(this, clear, "exceptClear", 469, 189, 50), &QPushButton::clicked, this,
          [this] { ClearList(PieceList::Excluded); });

  for (PieceList list : {PieceList::Fixed, PieceList::Excluded}) {
    CCoolListCtrl* view = ListOf(list);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, list, view](QPoint pos) {
      const QModelIndex index = view->indexAt(pos);
      std::unique_ptr<QMenu> menu = PieceMenuAt(list, index.isValid() ? index.row() : -1);
      if (menu) menu->exec(view->viewport()->mapToGlobal(pos));
    });
  }
}

void CEquipFilterDlg::BuildSearchArea() {
  PlaceInDialogUnits(new QGroupBox(QStringLiteral("搜索"), this), 7, 220, 606, 154);
  MakeLabel(this, QStringLiteral("部位："), 21, 255, 25, 8);
  MakeLabel(this, QStringLiteral("关键字："), 21, 273, 33, 8);
  MakeLabel(this, QStringLiteral("珍稀度："), 21, 291, 33, 8);

  part_ = Named(new QComboBox(this), "part");
  part_->addItem(QStringLiteral("全部"));
  for (int part = 0; part < kPartCount; ++part) part_->addItem(FromLocal(PartLabel(part)));
  PlaceInDialogUnits(part_, 65, 253, 48, 13);
  keyword_ = Named(new QLineEdit(this), "keyword");
  PlaceInDialogUnits(keyword_, 65, 270, 61, 14);
  rarity_ = Named(new QComboBox(this), "rarity");
  rarity_->setEditable(true);  // a rarity may be typed
  rarity_->addItem(QStringLiteral("全部"));
  for (int rarity = 1; rarity <= 7; ++rarity) rarity_->addItem(QString::number(rarity));
  PlaceInDialogUnits(rarity_, 65, 289, 48, 13);

  connect(MakeButton(this, QStringLiteral("搜索"), "search", 16, 317, 50), &QPushButton::clicked,
          this, &CEquipFilterDlg::Search);
  connect(MakeButton(this, QStringLiteral("重置"), "reset", 73, 317, 50), &QPushButton::clicked,
          this, &CEquipFilterDlg::ResetSearch);

  results_ = MakeList(this, "results", true);
  PlaceInDialogUnits(results_, 150, 233, 456, 109);
  resultCount_ = Named(MakeLabel(this, QStringLiteral("搜索结果"), 153, 354, 63, 8), "resultCount");
  connect(MakeButton(this, QStringLiteral("加入固定列表"), "addFixed", 298, 351, 61),
          &QPushButton::clicked, this, [this] { AddSelectedTo(PieceList::Fixed); });
  connect(MakeButton(this, QStringLiteral("加入排除类表"), "addExcept", 376, 351, 61),
          &QPushButton::clicked, this, [this] { AddSelectedTo(PieceList::Excluded); });
}

CCoolListCtrl* CEquipFilterDlg::ListOf(PieceList list) const {
  return list == PieceList::Fixed ? fixed_ : excluded_;
}

std::vector<PieceRow>& CEquipFilterDlg::RowsOf(PieceList list) {
  return list == PieceList::Fixed ? fixedRows_ : exceptRows_;
}

void CEquipFilterDlg::Refresh() {
  ReloadFixedList();
  ReloadExceptList();
}

void CEquipFilterDlg::ReloadFixedList() { Reload(PieceList::Fixed); }

void CEquipFilterDlg::ReloadExceptList() { Reload(PieceList::Excluded); }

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
  resultCount_->adjustSize();
}

void CEquipFilterDlg::ResetSearch() {
  results_->DeleteAllItems();
  resultRows_.clear();
  keyword_->clear();
}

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

void CEquipFilterDlg::DeleteSelectedFrom(PieceList list) {
  const int row = ListOf(list)->FirstSelectedRow();
  const std::vector<PieceRow>& rows = RowsOf(list);
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return;
  const PieceRow piece = rows[row];
  if (list == PieceList::Fixed) {
    db_.DeleteFromFixedList(piece.Part, piece.Id);
  } else {
    db_.DeleteFromExceptList(piece.Part, piece.Id);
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

std::unique_ptr<QMenu> CEquipFilterDlg::PieceMenuAt(PieceList list, int row) {
  const std::vector<PieceRow>& rows = RowsOf(list);
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return nullptr;
  const PieceRow piece = rows[row];
  const PieceDetails details =
      DescribePiece(db_.Catalogue(), piece.Part, piece.Id, PieceMenuStyle::FilterPage);
  return MakePieceMenu(this, details, [this, piece](bool fixed) {
    AddToPieceList(db_, fixed ? PieceList::Fixed : PieceList::Excluded, piece.Part, piece.Id);
    Refresh();
  });
}

bool CEquipFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !(widget == this || isAncestorOf(widget))) return false;
  // Enter searches from the keyword box and does nothing anywhere else on the page.
  if (widget == keyword_) Search();
  return true;
}

}  // namespace vexa
