// CDefStoneUpdateDlg: changes one stored charm, modally. "修改" stores the texts, says
// "修改成功" when the store took them and closes; "取消" closes without change.
#pragma once

#include "pages/charm_form.h"

namespace vexa {

class CDefStoneUpdateDlg : public CharmForm {
  Q_OBJECT
 public:
  // Shows the charm with `charmId` as stored; a charm that is not stored leaves the form as
  // the lists start.
  CDefStoneUpdateDlg(CMatchDatabase& db, int charmId, QWidget* parent);

  // "修改".
  void Update();

 private:
  CMatchDatabase& db_;
  int charmId_;
};

}  // namespace vexa
