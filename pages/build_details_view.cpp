/*
 * Makes the skill totals list and the needs label, and fills them and the description from texts
 * composed for one build. No state is kept between calls: each Show function composes its text
 * afresh and replaces what its widgets held.
 */
#include "pages/build_details_view.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "widgets/cool_list_ctrl.h"
#include "widgets/qt_text.h"

namespace vexa {

CCoolListCtrl* NewTotalsList(QWidget* parent) {
  auto* totals = new CCoolListCtrl(parent);
  totals->setObjectName(QStringLiteral("totals"));
  totals->SetColumns(
      {QStringLiteral("技能"), QStringLiteral("值"), QStringLiteral("技能"), QStringLiteral("值")},
      {78, 36, 78, 36});
  return totals;
}

void ShowBuildDetails(const GameCatalogue& catalogue, const Build& build, CCoolListCtrl* totals,
                      QPlainTextEdit* description, DetailsWording wording) {
  const BuildDetails details = ComposeBuildDetails(catalogue, build, wording);
  // AppendRow only adds, so the rows of the previous build must go first. Each row carries two
  // skills side by side.
  totals->DeleteAllItems();
  for (const SkillTotalRow& total : details.SkillRows) {
    totals->AppendRow({FromLocal(total.Name1), FromLocal(total.Value1), FromLocal(total.Name2),
                       FromLocal(total.Value2)});
  }
  description->setPlainText(FromLocalLines(details.Description));
}

QLabel* NewNeedsLabel(QWidget* parent) {
  auto* needs = new QLabel(parent);
  needs->setObjectName(QStringLiteral("needs"));
  needs->setWordWrap(true);
  // Keeps Qt from reading markup into the text, so a charm name containing tags shows as typed.
  needs->setTextFormat(Qt::PlainText);
  needs->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return needs;
}

void ShowBuildNeeds(const GameCatalogue& catalogue, const Build& build, QLabel* needs) {
  needs->setText(FromLocalLines(ComposeNeedsText(catalogue, build, std::string())));
}

}  // namespace vexa
