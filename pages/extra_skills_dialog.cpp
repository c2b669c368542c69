/*
 * The constructor builds the controls and then starts FindExtraSkills as a background job, which
 * Stop, done and the destructor can end early through the atomic stop_. While it runs, its
 * progress reports are posted through progressRelay_ under a generation number; they move the bar
 * and may add a skill to found_. Finished retires that generation and replaces found_ with the
 * job's own result. The list shows rows_, indices into found_ that Refill rebuilds after a new
 * skill, a filter change or a sort change, so a list row must go through rows_ to reach its skill.
 */
#include "pages/extra_skills_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "views/results.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/dialog_units.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

// Returns the widget in its own type, so that creating, naming and assigning it fit in one
// expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Joins the names of the request into one sentence: skills A and B give 在“A、B”之外还能追加的技能：.
QString RequestText(const MatchCondition& condition) {
  QStringList names;
  for (const std::string& name : condition.SkillNames) names << FromLocal(name);
  return QStringLiteral("在“%1”之外还能追加的技能：").arg(names.join(QStringLiteral("、")));
}

}  // namespace

CExtraSkillsDlg::CExtraSkillsDlg(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                 MatchCondition condition, PlayerLists player,
                                 bool inputsIncomplete, QWidget* parent)
    : QDialog(parent), inputsIncomplete_(inputsIncomplete), progressRelay_(this), job_(this) {
  setWindowTitle(QStringLiteral("追加技能"));
  auto* column = new QVBoxLayout(this);
  auto* request = Named(new QLabel(RequestText(condition), this), "request");
  request->setWordWrap(true);
  column->addWidget(request);
  progress_ = Named(new QProgressBar(this), "progress");
  progress_->setRange(0, 0);  // busy until the number of systems is known
  progress_->setFormat(QStringLiteral("已检查%v/%m个技能系统"));
  column->addWidget(progress_);
  filter_ = Named(new QLineEdit(this), "extraFilter");
  filter_->setPlaceholderText(QStringLiteral("筛选：技能名称里的文字"));
  filter_->setClearButtonEnabled(true);
  sort_ = Named(new QComboBox(this), "extraSort");
  sort_->addItem(QStringLiteral("按技能系统"));
  sort_->addItem(QStringLiteral("按点数从高到低"));
  auto* tools = new QHBoxLayout;
  tools->addWidget(filter_, 1);
  tools->addWidget(sort_);
  column->addLayout(tools);
  // Connected only after the sort box has its items: adding the first one moves the current index
  // from -1 to 0, and the Refill this would trigger uses list_, which does not exist yet.
  connect(filter_, &QLineEdit::textChanged, this, &CExtraSkillsDlg::Refill);
  connect(sort_, &QComboBox::currentIndexChanged, this, &CExtraSkillsDlg::Refill);
  list_ = Named(new CCoolListCtrl(this), "extraSkills");
  list_->SetColumns({QStringLiteral("技能"), QStringLiteral("点数")}, {200, 60});
  list_->SetLeftAligned(0);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setToolTip(QStringLiteral("双击一个技能，把它放进第一个空的技能栏"));
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseRow(row); });
  list_->installEventFilter(this);
  column->addWidget(list_, 1);
  caption_ = Named(new QLabel(QStringLiteral("正在逐个技能系统搜索……"), this), "caption");
  caption_->setWordWrap(true);
  column->addWidget(caption_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  stopButton_ = Named(new QPushButton(QStringLiteral("停止"), this), "stopExtra");
  auto* close = Named(new QPushButton(QStringLiteral("关闭"), this), "closeExtra");
  for (QPushButton* button : {stopButton_, close}) {
    // Push buttons in a QDialog are auto-default, so without this Enter in the filter field could
    // press 停止 or 关闭.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  connect(stopButton_, &QPushButton::clicked, this, &CExtraSkillsDlg::Stop);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  column->addLayout(buttons);
  resize(DialogSize(this, 200, 220));

  // Started last, because the reports and Finished touch the bar, list, caption and stop button
  // created above. The request label also had to be filled earlier, since `condition` is moved
  // into the work here.
  const int generation = progressRelay_.Renew();
  job_.Start<ExtraSkillsOutcome>(
      [this, generation, &catalogue, &tables, condition = std::move(condition),
       player = std::move(player)](const std::atomic<bool>&) {
        // The work is given stop_, not the flag the job passes in, so setting stop_ is how this
        // dialog asks it to end.
        return FindExtraSkills(catalogue, tables, condition, player, stop_,
                               [this, generation](int done, int total, const ExtraSkill* found) {
                                 // The report is handled later on the UI thread, when `found` may
                                 // no longer point at anything valid, so the skill is copied
                                 // first. A null `found` moves the bar without adding a row.
                                 std::optional<ExtraSkill> skill;
                                 if (found) skill = *found;
                                 progressRelay_.Post(generation,
                                                     [this, done, total, skill = std::move(skill)] {
                                                       // Replaces the busy range with a real one: done 3 of
                                                       // total 120 reads 已检查3/120个技能系统.
                                                       progress_->setRange(0, total);
                                                       progress_->setValue(done);
                                                       if (skill) {
                                                         found_.push_back(*skill);
                                                         Refill();
                                                       }
                                                     });
                               });
      },
      [this](ExtraSkillsOutcome outcome) { Finished(std::move(outcome)); });
}

// Raised before the members go, so that joining the job's thread waits only until the next check
// of the flag and not for the whole search.
CExtraSkillsDlg::~CExtraSkillsDlg() { stop_.store(true); }

void CExtraSkillsDlg::Stop() {
  stop_.store(true);
  stopButton_->setEnabled(false);
}

// Accepting, rejecting and closing a QDialog all come through here, so this one override covers
// them. It sets the flag but does not wait for the work.
void CExtraSkillsDlg::done(int result) {
  Stop();
  QDialog::done(result);
}

void CExtraSkillsDlg::Finished(ExtraSkillsOutcome outcome) {
  // It could also append a skill that the final result already contains.
  progressRelay_.Renew();  // a late progress report would move the bar back
  stopButton_->setEnabled(false);
  if (outcome.Completed) {
    // A range of 0 to 0 would put the bar back into its busy state, so zero systems are shown as 1
    // of 1, a full bar.
    progress_->setRange(0, std::max(outcome.Systems, 1));
    progress_->setValue(std::max(outcome.Systems, 1));
  }
  found_ = std::move(outcome.Skills);
  Refill();
  QString caption = FromLocal(
      ExtraSkillsCaption(static_cast<int>(found_.size()), outcome.Completed, outcome.RequestFits));
  if (inputsIncomplete_) caption += FromLocal(IncompleteSearchNotice());
  caption_->setText(caption);
}

// Returning true consumes the key, so neither the list nor the dialog acts on the same Enter.
// Other keys pass on unchanged.
bool CExtraSkillsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseRow(list_->FirstSelectedRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CExtraSkillsDlg::Refill() {
  const int selected = list_->FirstSelectedRow();
  const int keepSystem = selected >= 0 && static_cast<size_t>(selected) < rows_.size()
                             ? found_[rows_[selected]].System
                             : -1;
  const QString wanted = filter_->text().trimmed();
  // Only the indices are filtered and sorted; found_ keeps its order, so reports can go on
  // appending to it. An empty or blank filter lets everything through.
  rows_.clear();
  for (size_t i = 0; i < found_.size(); ++i) {
    if (wanted.isEmpty() || FromLocal(found_[i].Name).contains(wanted, Qt::CaseInsensitive)) {
      rows_.push_back(i);
    }
  }
  const bool byPoints = sort_->currentIndex() == 1;
  // Equal points fall back to the system number. Points 10, 15 and 10 for systems 7, 9 and 2 list
  // as 9, 2, 7 by points and as 2, 7, 9 by system.
  std::stable_sort(rows_.begin(), rows_.end(), [this, byPoints](size_t a, size_t b) {
    const ExtraSkill& x = found_[a];
    const ExtraSkill& y = found_[b];
    if (byPoints && x.Threshold != y.Threshold) return x.Threshold > y.Threshold;
    return x.System < y.System;
  });
  const QSignalBlocker block(list_);
  list_->DeleteAllItems();
  int select = rows_.empty() ? -1 : 0;
  for (size_t row = 0; row < rows_.size(); ++row) {
    const ExtraSkill& skill = found_[rows_[row]];
    list_->AppendRow({FromLocal(skill.Name), QString::number(skill.Threshold)});
    if (skill.System == keepSystem) select = static_cast<int>(row);
  }
  if (select >= 0) list_->SelectOnly(select);
}

// Reached by double-click and by Enter, where the row can be -1 with nothing selected. If OnChosen
// returns false the caption stays as it was, so it does not report a skill the page refused.
void CExtraSkillsDlg::ChooseRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || !OnChosen) return;
  const std::string name = found_[rows_[row]].Name;
  if (!OnChosen(name)) return;
  // Another skill from this list may not fit beside the one just added.
  caption_->setText(QStringLiteral("已把“%1”放进技能栏。列表是按原来的技能算出的，"
                                   "再追加前请重新点“追加技能”。")
                        .arg(FromLocal(name)));
}

}  // namespace vexa
