// CExplorer1: the web-browser control of the pages (the game site's article on the matching
// page, the players' overview on the favourites page). It is Qt WebEngine: a page is laid out
// and run in a process of its own, so no page, however deep or large, can crash or block the
// window, and pages show as real pages (style sheets, images).
//
// Only http and https pages are loaded; a link the player clicks opens in the system browser
// (again only http and https), and so does a page that asks for a window of its own. A page
// not loaded within Limits::TotalMs is given up when it shows no text yet, and a short notice
// shows in its place, as it does for a page that cannot be loaded or whose process ended; one
// whose text is on screen stays, and counts as loaded (an image that never arrives is no
// reason to take it away).
//
// A page stays within bounds: its process is ended (and the notice shown) once it holds more
// than Limits::MostMegabytes or does not answer within Limits::AnswerMs (a script that never
// ends), its scripts' heap is bounded for every view, and a page that
// loads itself again and again is stopped after Limits::MostLoads loads.
#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

class QTimer;

namespace vexa {

// True for the addresses the program may hand to the system browser or load itself.
bool IsWebAddress(const QUrl& url);
// Opens `url` in the system browser when it is an http or https address; anything else is
// refused. The outcome of the opening is not reported.
void OpenInSystemBrowser(const QUrl& url);

// Call before the QApplication is made: the web views share OpenGL contexts, and a program run
// as root (whom Chromium's sandbox will not start for) runs them without the sandbox.
void PrepareWebViews();

// What the view does with a navigation its page asks for.
enum class NavigationVerdict { Load, OpenOutside, Refuse };
// A link the player clicked goes to the system browser; any other navigation of the main frame
// or a frame loads only an http or https address. `ownNotice` is the view's own notice, which
// loads.
NavigationVerdict JudgeNavigation(const QUrl& url, QWebEnginePage::NavigationType type,
                                  bool ownNotice);

class CExplorer1 : public QWebEngineView {
  Q_OBJECT
 public:
  struct Limits {
    int TotalMs = 30000;       // the whole page
    int AnswerMs = 3000;       // then, the page's answer whether it shows text
    long MostMegabytes = 512;  // what the page's process may hold
    int MostLoads = 5;         // loads after one Navigate (redirects, a page that reloads)
  };

  explicit CExplorer1(QWidget* parent = nullptr);

  // For tests: other bounds for the next Navigate.
  void SetLimits(const Limits& limits) { limits_ = limits; }

  // Loads `address`; an empty address or one that is not http or https shows nothing and is
  // reported complete at once.
  void Navigate(const QString& address);

  // The text of the page shown, handed to `receive` once the page's process has it (for
  // tests and tools).
  void ReadText(const std::function<void(const QString&)>& receive);

 signals:
  // The document at `address` has finished loading (also when it could not be loaded).
  void DocumentComplete(const QString& address);
  // The document at `address` was loaded and is shown (after DocumentComplete).
  void PageLoaded(const QString& address);

 private:
  void Finished(bool loaded);
  // Ends the page's process when it holds more than its limit.
  void WatchMemory();
  // Ends the process the page is laid out in; the next page gets a new one.
  void EndPageProcess();
  // Stops the pending load and shows the notice that it could not be opened.
  void GiveUp();
  // Shows a line of text in place of a page; reports the pending address complete.
  void ShowNotice(const QString& text);

  QString pending_;  // the address being loaded; empty when none
  QUrl requested_;   // its URL
  QUrl finished_;    // the URL of the last load that ended
  bool notice_ = false;
  QTimer* deadline_ = nullptr;
  QTimer* memoryWatch_ = nullptr;
  int loadsSinceNavigate_ = 0;
  Limits limits_;
  // Expires with the view, before its page goes: the page's late answers find it gone.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vexa
