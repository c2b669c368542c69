// 搜索条件 (object name presetMenu): keep the search options' request under a name, run a saved
// search, delete one (submenu removePreset), put back a recent one (submenu recentSearches), and
// ask which charm would make the request work. Made anew each time it opens: another page, or
// the command line, may have changed the lists.
#pragma once

#include <QMenu>
#include <functional>
#include <string>

#include "transfer/search_request.h"

namespace vexa {

class CMatchDatabase;

class SearchPresetMenu : public QMenu {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<SearchRequest()> Current;                       // the options' request
    std::function<void(const SearchRequest&, bool search)> Show;  // put back, and search?
    std::function<void()> CharmNeeded;
    // Asks the name to keep the request under (GBK); a dialog when it points at an empty one.
    const std::function<bool(std::string&)>* AskName = nullptr;
  };
  SearchPresetMenu(CMatchDatabase& db, Hooks hooks, QWidget* parent);

 private:
  void Fill();
  void AddSaved();
  void AddRecent();
  void SaveCurrent();

  CMatchDatabase& db_;
  Hooks hooks_;
};

}  // namespace vexa
