/*
 * Fills a table with the saved builds and runs each command on the build behind the selected row.
 * Reload reads the builds from the database into builds_ and adds one table row per build in the
 * same order, so a row number is also an index into builds_, and handlers check it against the
 * size before using it. Selection changes go through OnBuildSelected, which sets the buttons and
 * fills or clears the details panel. Sharing runs in shareFlow_, which calls back for the request
 * and for button updates. The overview of shared builds loads on its own, with a label standing in
 * until a page has arrived.
 */
#include "pages/favourites_page.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "pages/build_comparison_dialog.h"
#include "pages/build_details_panel.h"
#include "pages/piece_menu.h"
#include "pages/share_code_dialog.h"
#include "share/share_settings.h"
#include "store/atoi.h"
#include "store/match_database.h"
#include "store/report.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/explorer.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

// The list's columns: the build's name, its five pieces, charm, decorations, remark.
constexpr int kFirstPieceColumn = 1;
// 1 name + 5 pieces + 3 further texts = 9. The constructor builds the headers from kPartCount and
// Reload adds one text per piece, so a change in the number of parts must be matched here and in
// the widening columns.
constexpr int kColumns = 9;

// The layout's widgets become children of the group box once the layout is set on it, although
// they were created with the page as parent.
QGroupBox* Group(QWidget* page, const QString& title, QLayout* content) {
  auto* group = new QGroupBox(title, page);
  group->setLayout(content);
  return group;
}

}  // namespace

// Builds the controls but leaves the table empty; rows come with the first Reload. The share flow
// has to exist before its cancel button is laid out and before LoadOverview asks it for the config
// path.
CHistoryMatchDlg::CHistoryMatchDlg(CMatchDatabase& db, std::string configPath, QWidget* parent)
    : QWidget(parent), db_(db) {
  list_ = new CCoolListCtrl(this);
  list_->setObjectName(QStringLiteral("builds"));
  QStringList headers{QStringLiteral("配装名称")};
  for (int part = 0; part < kPartCount; ++part) headers << FromLocal(PartLabel(part));
  headers << QStringLiteral("守护石") << QStringLiteral("装饰珠") << QStringLiteral("备注");
  list_->SetColumns(headers, QList<int>(kColumns, 100));
  list_->SetWideningColumns({0, 1, 2, 3, 4, 5, 6, 7, 8});
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Two builds are chosen for a comparison; the first selected is the one explained.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CHistoryMatchDlg::OnBuildSelected);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = list_->indexAt(pos);
    // A click beside the cells gives an invalid index, which is passed on as row -1 so that
    // PieceMenuAt returns no menu and forgets the piece kept before.
    std::unique_ptr<QMenu> menu = PieceMenuAt(index.isValid() ? index.row() : -1, index.column());
    // exec returns when the menu closes, so the menu can be owned by this handler and destroyed at
    // its end.
    if (menu) menu->exec(list_->viewport()->mapToGlobal(pos));
  });
  auto* remove = new QPushButton(QStringLiteral("删除配装"), this);
  remove->setObjectName(QStringLiteral("delete"));
  remove->setAutoDefault(false);
  connect(remove, &QPushButton::clicked, this, &CHistoryMatchDlg::DeleteSelected);
  searchWithSkills_ = new QPushButton(QStringLiteral("用此配装的技能搜索"), this);
  searchWithSkills_->setObjectName(QStringLiteral("searchWithSkills"));
  searchWithSkills_->setAutoDefault(false);
  searchWithSkills_->setToolTip(
      QStringLiteral("把这套配装发动的技能（最多6个，点数高的在先）和它的武器孔、性别、职业"
                     "放进“装备搭配”页"));
  // The page only emits the build; whoever is connected to the signal does the search.
  connect(searchWithSkills_, &QPushButton::clicked, this, [this] {
    if (const SavedBuild* build = SelectedBuild()) emit SearchWithSkillsOf(build->Value);
  });
  compare_ = new QPushButton(QStringLiteral("对比"), this);
  compare_->setObjectName(QStringLiteral("compare"));
  compare_->setAutoDefault(false);
  compare_->setToolTip(QStringLiteral("选中两套配装（按住Ctrl点选），把它们并排对比"));
  connect(compare_, &QPushButton::clicked, this, &CHistoryMatchDlg::CompareSelected);
  compareWithResult_ = new QPushButton(QStringLiteral("与搜索结果对比"), this);
  compareWithResult_->setObjectName(QStringLiteral("compareWithResult"));
  compareWithResult_->setAutoDefault(false);
  compareWithResult_->setToolTip(QStringLiteral("把选中的配装和“装备搭配”页上选中的配装并排对比"));
  connect(compareWithResult_, &QPushButton::clicked, this, &CHistoryMatchDlg::CompareWithResult);
  auto* importCode = new QPushButton(QStringLiteral("导入分享码"), this);
  importCode->setObjectName(QStringLiteral("importCode"));
  importCode->setAutoDefault(false);
  connect(importCode, &QPushButton::clicked, this, &CHistoryMatchDlg::ImportCode);

  details_ = new BuildDetailsPanel(db.Catalogue(),
                                   {.Needs = true,
                                    .Wording = DetailsWording::FavouritesPage,
                                    .BoxTitle = QStringLiteral("详细信息")},
                                   this);
  copy_ = new QPushButton(QStringLiteral("复制配装"), this);
  copy_->setObjectName(QStringLiteral("copy"));
  copy_->setAutoDefault(false);
  copy_->setToolTip(QStringLiteral("复制这套配装的说明，连同武器孔、守护石和身体装饰品"));
  connect(copy_, &QPushButton::clicked, this, &CHistoryMatchDlg::CopySelected);
  share_ = new QPushButton(QStringLiteral("分享配装"), this);
  share_->setObjectName(QStringLiteral("share"));
  share_->setAutoDefault(false);
  connect(share_, &QPushButton::clicked, this, &CHistoryMatchDlg::ShareSelected);
  copyCode_ = new QPushButton(QStringLiteral("复制分享码"), this);
  copyCode_->setObjectName(QStringLiteral("copyCode"));
  copyCode_->setAutoDefault(false);
  copyCode_->setToolTip(QStringLiteral("把这个配装写成一行分享码，复制到剪贴板，发给别人就能导入"));
  connect(copyCode_, &QPushButton::clicked, this, &CHistoryMatchDlg::CopyCodeOfSelected);
  // configPath is moved into the flow here, so from now on it is read through
  // shareFlow_->ConfigPath().
  shareFlow_ = std::make_unique<ShareFlow>(this, share_, std::move(configPath),
                                           QStringLiteral("您分享配装过于频繁，注意休息哦"));
  // A share starting or ending changes whether 分享配装 may be pressed, without any change of
  // selection, so the flow triggers the update itself.
  shareFlow_->ButtonsChanged = [this] { UpdateBuildButtons(); };
  overview_ = new CExplorer1(this);
  overview_->setObjectName(QStringLiteral("overview"));
  overview_->hide();  // shown once the share service's overview page has loaded
  // In its place meanwhile, or when the service cannot be reached: what is going on.
  overviewState_ = new QLabel(QStringLiteral("正在读取玩家分享的配装…"), this);
  overviewState_->setObjectName(QStringLiteral("overviewState"));
  overviewState_->setWordWrap(true);
  overviewState_->setAlignment(Qt::AlignCenter);
  // The end of a load counts as a failure until PageLoaded hides the label again, so PageLoaded
  // has to come after DocumentComplete for a page that did load. Clearing overviewLoading_ lets
  // Reload try again.
  connect(overview_, &CExplorer1::DocumentComplete, overviewState_, [this] {
    overviewLoading_ = false;
    overviewState_->setText(QStringLiteral("暂时无法连接分享服务，看不到玩家分享的配装。"));
    overviewState_->show();
  });
  connect(overview_, &CExplorer1::PageLoaded, this, [this] {
    overviewState_->hide();
    overview_->show();
  });
  // Said in place of the empty list.
  emptyList_ = new QLabel(QStringLiteral("还没有收藏的配装。在“装备搭配”页选中一套配装，"
                                         "点“收藏配装”就能收藏在这里。"),
                          this);
  emptyList_->setObjectName(QStringLiteral("noBuilds"));
  emptyList_->setWordWrap(true);
  emptyList_->setAlignment(Qt::AlignCenter);
  emptyList_->hide();

  auto* saved = new QVBoxLayout;
  auto* listCell = new QGridLayout;
  // The list and the label share one grid cell, so the hint appears over the empty table and takes
  // no space of its own.
  listCell->addWidget(list_, 0, 0);
  listCell->addWidget(emptyList_, 0, 0);
  saved->addLayout(listCell, 1);
  auto* savedButtons = new QHBoxLayout;
  savedButtons->addWidget(searchWithSkills_);
  savedButtons->addWidget(compare_);
  savedButtons->addWidget(compareWithResult_);
  savedButtons->addStretch();
  savedButtons->addWidget(importCode);
  savedButtons->addWidget(remove);
  saved->addLayout(savedButtons);
  auto* detailButtons = new QHBoxLayout;
  detailButtons->addWidget(copy_);
  detailButtons->addStretch();
  detailButtons->addWidget(copyCode_);
  detailButtons->addWidget(share_);
  detailButtons->addWidget(shareFlow_->CancelButton());
  details_->AddButtonRow(detailButtons);
  auto* shared = new QVBoxLayout;
  shared->addWidget(overview_);
  shared->addWidget(overviewState_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Group(this, QStringLiteral("历史配装"), saved), 0, 0, 1, 2);
  grid->addWidget(details_, 1, 0);
  grid->addWidget(Group(this, QStringLiteral("玩家分享"), shared), 1, 1);
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 2);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 1);
  LoadOverview();
}

// The settings are read from the file on each call, so a changed address takes effect at the next
// load. The flag is set before Navigate, so that a completion arriving during the call still
// clears it.
void CHistoryMatchDlg::LoadOverview() {
  overviewLoading_ = true;
  overview_->Navigate(
      QString::fromStdString(ShareSettings::Load(shareFlow_->ConfigPath()).OverviewAddress()));
}

// Defined here because the header only forward-declares the two dialog classes held by unique_ptr,
// and destroying them needs their full types.
CHistoryMatchDlg::~CHistoryMatchDlg() = default;

void CHistoryMatchDlg::Reload() {
  ReadSavedBuilds(db_, builds_);
  {
    // builds_ already holds the new builds while the table is still being emptied and refilled, so
    // a selection signal in between could pair a row with the wrong build. The signals stay
    // blocked until both agree.
    const QSignalBlocker block(list_);
    list_->DeleteAllItems();
    for (const SavedBuild& build : builds_) {
      QStringList texts{FromLocal(build.Row.Name)};
      for (const std::string& piece : build.Pieces) texts << FromLocal(piece);
      texts << FromLocal(build.CharmText) << FromLocal(build.DecoText)
            << FromLocal(build.Row.Remark);
      list_->AppendRow(texts);
    }
    list_->setFocus();
    list_->SelectOnly(0);
  }
  emptyList_->setVisible(builds_.empty());
  // The selection made above was silent, so the details and buttons are brought up to date here.
  // With no saved builds this clears the details and disables the buttons.
  OnBuildSelected();
  // The service could not be reached last time: the page is chosen again, so try again.
  if (!overviewLoading_ && overview_->isHidden()) {
    overviewState_->setText(QStringLiteral("正在读取玩家分享的配装…"));
    LoadOverview();
  }
}

// Rows go before builds_, with signals blocked, so no handler sees a row whose build is gone; the
// final call then empties the details.
void CHistoryMatchDlg::CloseRequest() {
  shareFlow_->Cancel();
  {
    const QSignalBlocker block(list_);
    list_->DeleteAllItems();
  }
  builds_.clear();
  OnBuildSelected();
}

// Does nothing unless exactly two rows are selected, the same condition that enables the button.
void CHistoryMatchDlg::CompareSelected() {
  const std::vector<int> rows = list_->SelectedRows();
  if (rows.size() != 2 || static_cast<size_t>(rows[1]) >= builds_.size()) return;
  const SavedBuild& first = builds_[rows[0]];
  const SavedBuild& second = builds_[rows[1]];
  ShowComparison(first.Value, first.Row.Name, second.Value, second.Row.Name);
}

void CHistoryMatchDlg::CompareWithResult() {
  const SavedBuild* saved = SelectedBuild();
  if (!saved) return;
  // An unset CurrentResult is treated like a page with no build selected: the player gets the
  // message and no dialog opens.
  const std::optional<Build> result = CurrentResult ? CurrentResult() : std::nullopt;
  if (!result) {
    ReportMessage(ToLocalText(QStringLiteral("请先在“装备搭配”页选中一套配装")));
    return;
  }
  ShowComparison(saved->Value, saved->Row.Name, *result, ToLocalText(QStringLiteral("搜索结果")));
}

void CHistoryMatchDlg::ShowComparison(const Build& first, const std::string& firstName,
                                      const Build& second, const std::string& secondName) {
  // The assignment destroys a comparison still open from before, so at most one exists. show()
  // does not block the page.
  comparison_ = std::make_unique<CBuildComparisonDlg>(db_.Catalogue(), first, firstName, second,
                                                      secondName, this);
  comparison_->show();
}

// With several rows selected this is the build of the first. The pointer goes into builds_ and is
// good only until Reload or CloseRequest changes that vector.
const SavedBuild* CHistoryMatchDlg::SelectedBuild() const {
  const int row = list_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= builds_.size()) return nullptr;
  return &builds_[row];
}

// With two or more rows selected the single-build buttons stay enabled and act on the first, while
// 对比 needs exactly two: three selected rows disable it but not 复制配装.
void CHistoryMatchDlg::UpdateBuildButtons() {
  const bool chosen = SelectedBuild() != nullptr;
  for (QPushButton* button : {copy_, copyCode_, searchWithSkills_, compareWithResult_}) {
    button->setEnabled(chosen);
  }
  compare_->setEnabled(list_->SelectedRows().size() == 2);
  share_->setEnabled(chosen && !shareFlow_->Sharing());
}

void CHistoryMatchDlg::OnBuildSelected() {
  UpdateBuildButtons();
  const SavedBuild* build = SelectedBuild();
  if (!build) {
    // A deleted or unselected build leaves nothing behind that could be taken for it.
    details_->Clear();
    return;
  }
  details_->Show(build->Value);
}

void CHistoryMatchDlg::CopySelected() {
  const SavedBuild* build = SelectedBuild();
  if (!build) return;
  QGuiApplication::clipboard()->setText(
      FromLocalLines(ComposeCopyText(db_.Catalogue(), build->Value, std::string())));
  QToolTip::showText(copy_->mapToGlobal(QPoint(0, copy_->height())),
                     QStringLiteral("配装说明已复制"), copy_);
}

// Deletes one build, the first selected, even when more rows are selected, and only after the
// player confirms.
void CHistoryMatchDlg::DeleteSelected() {
  const int row = list_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= builds_.size()) return;
  if (!AskQuestion(ToLocalText(QStringLiteral("确定删除配装“")) + builds_[row].Row.Name +
                       ToLocalText(QStringLiteral("”吗？")),
                   ToLocalText(QStringLiteral("删除配装")))) {
    return;
  }
  db_.DeleteFavorMatch(builds_[row].Row.Id);
  // Reading the database again keeps rows and builds_ in step and moves the selection to the first
  // remaining build.
  Reload();
}

void CHistoryMatchDlg::CopyCodeOfSelected() {
  const int row = list_->FirstSelectedRow();
  if (row < 0 || static_cast<size_t>(row) >= builds_.size()) return;
  CopyShareCode(builds_[row].Row, copyCode_);
}

void CHistoryMatchDlg::ImportCode() {
  // The clipboard's code, also when a chat put words around it.
  const std::string clipboard = QGuiApplication::clipboard()->text().trimmed().toStdString();
  const std::string code = FindShareCode(clipboard);
  // The whole clipboard text is handed over when a code starting with BT was found in it;
  // otherwise the dialog starts with an empty text instead of unrelated clipboard content.
  importDialog_ = std::make_unique<CImportCodeDlg>(
      db_, code.rfind("BT", 0) == 0 ? QString::fromStdString(clipboard) : QString(), this);
  connect(importDialog_.get(), &QDialog::accepted, this, [this] {
    Reload();
    list_->SelectOnly(list_->rowCount() - 1);  // the build just saved
    // Needed because SelectOnly may change nothing: when the imported build is the only one,
    // Reload has already selected its row.
    OnBuildSelected();
  });
  // open() returns at once, which is why the reload hangs on the accepted signal.
  importDialog_->open();
}

// Column 3, for example, is part 3 - 1 = 2; the name column gives -1 and the columns after the
// pieces give 5 or more, so neither is a part. The piece is kept in popupPart_ and popupId_ for
// AddToList, and -1 in both makes that method do nothing.
std::unique_ptr<QMenu> CHistoryMatchDlg::PieceMenuAt(int row, int column) {
  const int part = column - kFirstPieceColumn;
  if (row < 0 || static_cast<size_t>(row) >= builds_.size() || !IsPart(part)) {
    popupPart_ = popupId_ = -1;
    return nullptr;
  }
  popupPart_ = part;
  popupId_ = AtoI(builds_[row].Row.EquipIDs[part]);
  const PieceDetails piece =
      DescribePiece(db_.Catalogue(), popupPart_, popupId_, PieceMenuStyle::FavouritesPage);
  // An ID the catalogue does not hold still gets its menu, but with the add commands disabled.
  const bool known = db_.Catalogue().FindPiece(popupPart_, popupId_) != nullptr;
  return MakePieceMenu(
      this, piece, [this](bool fixed) { AddToList(fixed); }, known);
}

void CHistoryMatchDlg::AddToList(bool fixed) {
  // "任意" stands for no piece: nothing to put on a list (also for an ID the catalogue lacks).
  if (popupId_ <= 0 || !db_.Catalogue().FindPiece(popupPart_, popupId_)) return;
  const int rc =
      fixed ? db_.AddToFixedList(popupPart_, popupId_) : db_.AddToExceptList(popupPart_, popupId_);
  // Only a result of 0 is announced as added; other results bring no message from here.
  if (rc == 0) ReportMessage(ToLocalText(QStringLiteral("添加成功")));
}

void CHistoryMatchDlg::ShareSelected() {
  if (!SelectedBuild()) return;  // nothing to share: no questions either
  shareFlow_->Run(
      db_.Catalogue(),
      [this]() -> std::optional<ShareRequest> {
        // The selection is looked up when the flow asks for the request, not when the button was
        // pressed, so a build deselected meanwhile yields no request.
        const int row = list_->FirstSelectedRow();
        if (row < 0 || static_cast<size_t>(row) >= builds_.size()) return std::nullopt;
        const SavedBuild& build = builds_[row];
        ShareRequest request;
        request.Value = build.Value;
        return request;
      },
      [this] { LoadOverview(); });
}

}  // namespace vexa
