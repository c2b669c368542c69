// CExplorer1: the light web view of the pages. It fetches a page over http or https, shows it
// as rich text and reports when the document is complete. Links open in the system browser,
// and only when they are http or https addresses.
//
// A page is bounded: more than Limits::MaxBytes is not read (a short notice says so), a
// download that stalls or takes too long is given up, and runs of text without a break are
// broken (invisibly) so that laying the page out stays linear in its size.
#pragma once

#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTextDocument;

namespace vexa {

// True for the addresses the program may hand to the system browser or fetch itself.
bool IsWebAddress(const QUrl& url);
// Opens `url` in the system browser when it is an http or https address; anything else is
// refused. The outcome of the opening is not reported.
void OpenInSystemBrowser(const QUrl& url);

class CExplorer1 : public QTextBrowser {
  Q_OBJECT
 public:
  struct Limits {
    qint64 MaxBytes = 256 * 1024;
    int IdleMs = 10000;   // no byte received for this long
    int TotalMs = 30000;  // the whole page
  };

  explicit CExplorer1(QWidget* parent = nullptr);

  // For tests: other bounds for the next Navigate.
  void SetLimits(const Limits& limits) { limits_ = limits; }

  // Loads `address`; an empty address or one that is not http or https shows nothing and is
  // reported complete at once.
  void Navigate(const QString& address);

 signals:
  // The document at `address` has finished loading (also when it could not be loaded).
  void DocumentComplete(const QString& address);
  // The document at `address` was loaded and is shown (after DocumentComplete).
  void PageLoaded(const QString& address);

 private:
  void Finished(QNetworkReply* reply, const QString& address);
  void ShowPage(const QByteArray& html);
  // Pages are shown as text: nothing else is fetched or read from disk for them.
  QVariant loadResource(int, const QUrl&) override { return {}; }

  QNetworkAccessManager* network_ = nullptr;
  QNetworkReply* pending_ = nullptr;
  Limits limits_;
};

// Inserts a zero-width space after every `longest` characters of a run without white space,
// so that a line can break there. The text shown is unchanged.
void BreakLongRuns(QTextDocument& document, int longest = 64);

}  // namespace vexa
