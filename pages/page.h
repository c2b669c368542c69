// What the main window asks of each of its pages, so that it can treat them alike.
#pragma once

namespace vexa {

class Page {
 public:
  virtual ~Page() = default;
  // The page's tab was chosen: it reads again what another page (or a restore) may have
  // changed. UI thread.
  virtual void Refresh() = 0;
  // The window is closing: the page ends what it has running (a search, a share) and lets go
  // of what it keeps. UI thread; the default has nothing to end.
  virtual void CloseRequest() {}
};

}  // namespace vexa
