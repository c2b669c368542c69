#include "pages/build_details_panel.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

// The plan column at its narrowest (it grows to show whole plans where there is room).
constexpr int kPlanColumnWidth = 250;

QGroupBox* Box(QWidget* owner, const QString& title, QWidget* content) {
  auto* box = new QGroupBox(title, owner);
  (new QVBoxLayout(box))->addWidget(content);
  return box;
}

}  // namespace

BuildDetailsPanel::BuildDetailsPanel(const GameCatalogue& catalogue, Parts parts, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), parts_(std::move(parts)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  if (parts_.Plans) {
    plans_ = Named(new CCoolListCtrl(this), "plans");
    plans_->SetColumns({QStringLiteral("装饰品"), QStringLiteral("闲置孔")},
                       {kPlanColumnWidth, 45});
    plans_->setMinimumHeight(plans_->HeightForRows(parts_.MinRows));
    connect(plans_, &QTableWidget::itemSelectionChanged, this, &BuildDetailsPanel::PlanSelected);
    row->addWidget(Box(this, QStringLiteral("装饰品搭配方案"), plans_), 3);
  }
  // The name columns are wide enough for the longest skill system names, so the list reads
  // the same on every page that shows it.
  totals_ = Named(new CCoolListCtrl(this), "totals");
  totals_->SetColumns(
      {QStringLiteral("技能"), QStringLiteral("值"), QStringLiteral("技能"), QStringLiteral("值")},
      {78, 36, 78, 36});
  if (parts_.MinRows > 0) totals_->setMinimumHeight(totals_->HeightForRows(parts_.MinRows));
  // Its four short columns keep their natural width while the window has room (the plans and
  // the description share what is left), and never take more.
  totals_->setMaximumWidth(totals_->WidthForColumns());
  QGroupBox* totalsBox = Box(this, QStringLiteral("技能系统统计"), totals_);
  totalsBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  row->addWidget(totalsBox, 0);

  box_ = new QGroupBox(parts_.BoxTitle, this);
  auto* column = new QVBoxLayout(box_);
  if (parts_.Needs) {
    needs_ = Named(new QLabel(this), "needs");
    needs_->setWordWrap(true);
    needs_->setTextFormat(Qt::PlainText);
    needs_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(needs_);
  }
  description_ = Named(new QPlainTextEdit(this), "description");
  description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(description_, 1);
  box_->setMinimumWidth(DialogSize(this, 100, 0).width());
  row->addWidget(box_, 2);
}

void BuildDetailsPanel::Show(const Build& build) {
  const BuildDetails details = ComposeBuildDetails(catalogue_, build, parts_.Wording);
  totals_->DeleteAllItems();
  for (const SkillTotalRow& total : details.SkillRows) {
    totals_->AppendRow({FromLocal(total.Name1), FromLocal(total.Value1), FromLocal(total.Name2),
                        FromLocal(total.Value2)});
  }
  description_->setPlainText(FromLocalLines(details.Description));
  if (needs_) needs_->setText(FromLocalLines(ComposeNeedsText(catalogue_, build, std::string())));
}

void BuildDetailsPanel::Clear() {
  totals_->DeleteAllItems();
  description_->clear();
  if (needs_) needs_->clear();
}

void BuildDetailsPanel::ShowPlans(const std::vector<PlanRow>& rows) {
  const QSignalBlocker block(plans_);
  plans_->DeleteAllItems();
  for (const PlanRow& plan : rows) {
    plans_->AppendRow({FromLocal(plan.Text), QString::number(plan.FreeSlots)});
  }
  // Whole plans where the window has room; a strip beside stays free to click, which takes the
  // plan selection away.
  plans_->FitColumnToTexts(0, kPlanColumnWidth, 24);
  plans_->setFocus();
  plans_->SelectOnly(0);
}

void BuildDetailsPanel::ClearPlans() {
  if (!plans_) return;
  const QSignalBlocker block(plans_);
  plans_->DeleteAllItems();
}

int BuildDetailsPanel::SelectedPlan() const {
  if (!plans_) return -1;
  const int row = plans_->FirstSelectedRow();
  return row >= 0 && row < plans_->rowCount() ? row : -1;
}

void BuildDetailsPanel::AddButtonRow(QLayout* row) {
  static_cast<QVBoxLayout*>(box_->layout())->addLayout(row);
}

}  // namespace vexa
