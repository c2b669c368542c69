#include "widgets/explorer.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <memory>
#include <utility>

namespace vexa {
namespace {

// The page of a view: navigations go through JudgeNavigation, and a window a page opens goes
// to the system browser.
class GuardedPage : public QWebEnginePage {
 public:
  GuardedPage(QObject* parent, const bool& ownNotice)
      : QWebEnginePage(parent), ownNotice_(ownNotice) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
    switch (JudgeNavigation(url, type, ownNotice_)) {
      case NavigationVerdict::Load:
        return true;
      case NavigationVerdict::OpenOutside:
        OpenInSystemBrowser(url);
        return false;
      case NavigationVerdict::Refuse:
        break;
    }
    return false;
  }

  // A link that asks for a new window: its address is caught by a page of its own, opened in
  // the system browser, and the page goes.
  QWebEnginePage* createWindow(WebWindowType) override {
    auto* catcher = new QWebEnginePage(this);
    connect(catcher, &QWebEnginePage::urlChanged, catcher, [catcher](const QUrl& url) {
      OpenInSystemBrowser(url);
      catcher->deleteLater();
    });
    return catcher;
  }

 private:
  const bool& ownNotice_;
};

}  // namespace

void PrepareWebViews() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // A page's scripts may not grow without bound: past this their process ends, and the view
  // says so. (Flags the player set are kept.)
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--js-flags")) {
    flags += flags.isEmpty() ? "" : " ";
    flags += "--js-flags=--max-old-space-size=256";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
}

namespace {

// What a process holds in memory (VmRSS), 0 when it cannot be read.
long ResidentMegabytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (pid <= 0 || !status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
  }
  return 0;
}

}  // namespace

bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void OpenInSystemBrowser(const QUrl& url) {
  if (IsWebAddress(url)) QDesktopServices::openUrl(url);
}

NavigationVerdict JudgeNavigation(const QUrl& url, QWebEnginePage::NavigationType type,
                                  bool ownNotice) {
  if (ownNotice) return NavigationVerdict::Load;
  if (type == QWebEnginePage::NavigationTypeLinkClicked) {
    return IsWebAddress(url) ? NavigationVerdict::OpenOutside : NavigationVerdict::Refuse;
  }
  return IsWebAddress(url) ? NavigationVerdict::Load : NavigationVerdict::Refuse;
}

CExplorer1::CExplorer1(QWidget* parent) : QWebEngineView(parent) {
  setPage(new GuardedPage(this, notice_));
  deadline_ = new QTimer(this);
  deadline_->setSingleShot(true);
  connect(deadline_, &QTimer::timeout, this, [this] {
    if (pending_.isEmpty()) return;
    // A page whose text is on screen stays (an image that never arrives does not take it
    // away); only a page that shows nothing is given up. The document on screen may still be
    // the page before: it must be the one asked for.
    const QString address = pending_;
    const QString look =
        QStringLiteral("[location.href, document.body ? document.body.innerText : '']");
    // The page calls back also while it is destroyed with the view: then nothing is done.
    auto shows = [this, alive = std::weak_ptr<char>(alive_), address](const QVariant& result) {
      if (alive.expired() || pending_ != address) return;  // gone, or another page asked for
      const QVariantList found = result.toList();
      auto same = [](const QUrl& url) { return url.adjusted(QUrl::StripTrailingSlash); };
      const bool asked = found.size() == 2 && same(QUrl(found[0].toString())) == same(requested_);
      if (!asked || found[1].toString().trimmed().isEmpty()) {
        GiveUp();
        return;
      }
      // Shown and kept: the rest of the load may still come, and its end is not waited for.
      pending_.clear();
      finished_ = requested_;
      emit DocumentComplete(address);
      emit PageLoaded(address);
    };
    page()->runJavaScript(look, QWebEngineScript::ApplicationWorld, shows);
    // A page whose process does not answer (a script that never ends) is given up all the same,
    // and its process ended: left alone it would keep a core busy for as long as the program
    // runs, and could not show the notice either.
    QTimer::singleShot(limits_.AnswerMs, this, [this, address] {
      if (pending_ != address) return;
      EndPageProcess();
      GiveUp();
    });
  });
  // Each load is told apart by its address: the end of a load given up (a page whose process
  // ended, a notice cut short by the next page) must not end the load asked for next. An end
  // at another address than asked for is the end of a redirected load.
  connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (notice_ || pending_.isEmpty() || info.url().scheme() == QLatin1String("data")) return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
    if (info.url() != requested_ && info.url() == finished_) return;  // the load before
    Finished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage());
  });
  connect(this, &QWebEngineView::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status) {
            // A process ended after its page was given up leaves that notice in place.
            if (status == QWebEnginePage::NormalTerminationStatus || notice_) return;
            ShowNotice(QStringLiteral("页面无法显示"));
          });
  // A page that loads itself again and again (a refresh every few milliseconds) would keep
  // the window busy for as long as it is shown.
  connect(page(), &QWebEnginePage::loadStarted, this, [this] {
    if (notice_ || ++loadsSinceNavigate_ <= limits_.MostLoads) return;
    stop();
    ShowNotice(QStringLiteral("页面一再重新载入，已停止"));
  });
  // A page that never ends grows by about 250 MB a second here; looked at four times a
  // second, its process is ended within some 60 MB of the bound (one status file read).
  memoryWatch_ = new QTimer(this);
  connect(memoryWatch_, &QTimer::timeout, this, &CExplorer1::WatchMemory);
  memoryWatch_->start(250);
}

void CExplorer1::WatchMemory() {
  if (notice_) return;
  const qint64 pid = page()->renderProcessPid();
  // Its end shows the notice (renderProcessTerminated).
  if (pid > 0 && ResidentMegabytes(pid) > limits_.MostMegabytes) EndPageProcess();
}

void CExplorer1::EndPageProcess() {
  const qint64 pid = page()->renderProcessPid();
  // A page laid out in the program's own process (a single-process run) is never ended.
  if (pid > 0 && pid != QCoreApplication::applicationPid()) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
}

void CExplorer1::Navigate(const QString& address) {
  const QUrl url(address);
  if (!IsWebAddress(url)) {
    pending_.clear();
    deadline_->stop();
    notice_ = true;
    setHtml(QString());
    emit DocumentComplete(address);
    return;
  }
  pending_ = address;
  requested_ = url;
  notice_ = false;
  loadsSinceNavigate_ = 0;
  deadline_->start(limits_.TotalMs);
  load(url);
}

void CExplorer1::Finished(bool loaded) {
  finished_ = requested_;
  if (!loaded) {
    ShowNotice(QStringLiteral("页面暂时无法打开：%1").arg(pending_));
    return;
  }
  const QString address = std::exchange(pending_, QString());
  deadline_->stop();
  emit DocumentComplete(address);
  emit PageLoaded(address);
}

void CExplorer1::GiveUp() {
  stop();
  ShowNotice(QStringLiteral("页面暂时无法打开：%1").arg(pending_));
}

void CExplorer1::ShowNotice(const QString& text) {
  finished_ = requested_;
  const QString address = std::exchange(pending_, QString());
  deadline_->stop();
  notice_ = true;
  setHtml(QStringLiteral("<p style=\"font-family:sans-serif;color:#555\">") + text.toHtmlEscaped() +
          QStringLiteral("</p>"));
  if (!address.isEmpty()) emit DocumentComplete(address);
}

void CExplorer1::ReadText(const std::function<void(const QString&)>& receive) {
  page()->toPlainText(receive);
}

}  // namespace vexa
