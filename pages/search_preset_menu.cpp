/*
 * Fills a menu afresh each time it is about to show, from the saved and recent searches in the
 * database. Both are stored as text, which is parsed back into a request while the menu is filled;
 * each entry holds its own copy of that request. Clicking an entry hands the copy to the owner
 * through the hooks, so the menu itself touches no search controls. Saving goes the other way: the
 * owner's current request becomes text stored under a name.
 */
#include "pages/search_preset_menu.h"

#include <QInputDialog>
#include <QLineEdit>
#include <utility>
#include <vector>

#include "store/match_database.h"
#include "store/report.h"
#include "store/user_rows.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {

SearchPresetMenu::SearchPresetMenu(CMatchDatabase& db, Hooks hooks, QWidget* parent)
    : QMenu(QStringLiteral("搜索条件"), parent), db_(db), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("presetMenu"));
  connect(this, &QMenu::aboutToShow, this, &SearchPresetMenu::Fill);
}

void SearchPresetMenu::Fill() {
  clear();
  // The submenus of the last time go with their actions.
  for (QMenu* old : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    // clear() leaves the submenus alive, as they are children of this menu; without this each
    // opening would add more of them.
    old->deleteLater();
  }
  connect(addAction(QStringLiteral("保存当前条件…")), &QAction::triggered, this,
          &SearchPresetMenu::SaveCurrent);
  AddSaved();
  AddRecent();
  addSeparator();
  connect(addAction(QStringLiteral("需要什么样的护石…")), &QAction::triggered, this,
          [this] { hooks_.CharmNeeded(); });
}

void SearchPresetMenu::AddSaved() {
  std::vector<SavedSearchRow> saved;
  (void)db_.ReadSavedSearches(saved);  // a failure has been reported; what was read is listed
  addSection(QStringLiteral("保存的条件（点选即搜索）"));
  QMenu* remove = nullptr;
  for (const SavedSearchRow& row : saved) {
    // A row whose text no longer parses stays listed but disabled, and it still gets its entry in
    // the delete submenu, so it can be removed.
    const Result<SearchRequest> read = ReadRequestText(db_.Catalogue(), row.Request);
    QAction* run = addAction(FromLocal(row.Name));
    run->setToolTip(FromLocal(read.IsOk() ? RequestSummary(*read) : read.Message()));
    if (read.IsOk()) {
      const SearchRequest request = *read;
      connect(run, &QAction::triggered, this, [this, request] { hooks_.Show(request, true); });
    } else {
      run->setEnabled(false);
    }
    // Made at the first row, so with nothing saved there is no delete submenu.
    if (!remove) remove = Named(new QMenu(QStringLiteral("删除保存的条件"), this), "removePreset");
    // A copy, because the rows are gone by the time the entry is clicked.
    const std::string name = row.Name;
    connect(remove->addAction(FromLocal(name)), &QAction::triggered, this, [this, name] {
      const std::string question = ToLocalText(QStringLiteral("确定删除保存的条件“")) + name +
                                   ToLocalText(QStringLiteral("”吗？"));
      if (!AskQuestion(question)) return;
      (void)db_.DeleteSavedSearch(name);  // a failure has been reported
    });
  }
  if (remove) addMenu(remove);
}

void SearchPresetMenu::AddRecent() {
  std::vector<std::string> recent;
  (void)db_.ReadRecentSearches(recent);
  QMenu* recentMenu = Named(new QMenu(QStringLiteral("最近搜索"), this), "recentSearches");
  for (const std::string& text : recent) {
    const Result<SearchRequest> read = ReadRequestText(db_.Catalogue(), text);
    if (!read.IsOk()) continue;  // of a catalogue that no longer has its skills
    const SearchRequest request = *read;
    // Passing false puts the request back without searching, whereas a saved entry passes true.
    connect(recentMenu->addAction(FromLocal(RequestSummary(request))), &QAction::triggered, this,
            [this, request] { hooks_.Show(request, false); });
  }
  recentMenu->setEnabled(!recentMenu->isEmpty());
  addSeparator();
  addMenu(recentMenu);
}

void SearchPresetMenu::SaveCurrent() {
  const SearchRequest request = hooks_.Current();
  if (request.Condition.SkillNames.empty()) {
    ReportMessage(ToLocalText(QStringLiteral("请先选择技能，再保存条件")));
    return;
  }
  std::string name;
  // Looked up at each save, so a function assigned after the menu was built still counts.
  if (hooks_.AskName && *hooks_.AskName) {
    if (!(*hooks_.AskName)(name)) return;
  } else {
    bool ok = false;
    const QString typed = QInputDialog::getText(parentWidget(), QStringLiteral("保存条件"),
                                                QStringLiteral("条件名称（最多50个字）："),
                                                QLineEdit::Normal, QString(), &ok)
                              .trimmed();
    if (!ok) return;
    // Cut after trimming, so leading blanks don't use up the 50: 3 blanks and 50 letters keep all
    // the letters.
    name = ToLocalText(typed.left(50));
  }
  // A name of blanks only has been trimmed to nothing and ends here without a message.
  if (name.empty()) return;
  if (db_.SaveSearch(name, RequestText(request)) == 0) {
    ReportMessage(ToLocalText(QStringLiteral("已保存条件“")) + name +
                  ToLocalText(QStringLiteral("”")));
  }
}

}  // namespace vexa
