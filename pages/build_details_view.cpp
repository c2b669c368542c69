#include "pages/build_details_view.h"

#include <QPlainTextEdit>

#include "widgets/cool_list_ctrl.h"
#include "widgets/qt_text.h"

namespace vexa {

void ShowBuildDetails(const GameCatalogue& catalogue, const BuildSpec& build, CCoolListCtrl* totals,
                      QPlainTextEdit* description, DetailsWording wording) {
  const BuildDetails details = ComposeBuildDetails(catalogue, build, wording);
  totals->DeleteAllItems();
  for (const SkillTotalRow& total : details.SkillRows) {
    totals->AppendRow({FromLocal(total.Name1), FromLocal(total.Value1), FromLocal(total.Name2),
                       FromLocal(total.Value2)});
  }
  description->setPlainText(FromLocalLines(details.Description));
}

}  // namespace vexa
