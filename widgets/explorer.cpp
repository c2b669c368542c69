#include "widgets/explorer.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <vector>

namespace vexa {
namespace {

// Set on a reply that was given up because the page is larger than the limit.
constexpr char kTooLarge[] = "vexaTooLarge";

}  // namespace

bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void OpenInSystemBrowser(const QUrl& url) {
  if (IsWebAddress(url)) QDesktopServices::openUrl(url);
}

CExplorer1::CExplorer1(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::StyledPanel);
  connect(this, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { OpenInSystemBrowser(url); });
}

void CExplorer1::Navigate(const QString& address) {
  if (pending_) {
    QNetworkReply* old = pending_;
    pending_ = nullptr;
    old->disconnect(this);
    if (!old->isFinished()) old->abort();
    old->deleteLater();
  }
  const QUrl url(address);
  if (!IsWebAddress(url)) {
    clear();
    emit DocumentComplete(address);
    return;
  }
  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(limits_.IdleMs);
  pending_ = network_->get(request);
  QNetworkReply* reply = pending_;
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, address] { Finished(reply, address); });
  // The announced size and the bytes as they arrive are both checked: a server may announce
  // nothing, or less than it sends.
  const qint64 maxBytes = limits_.MaxBytes;
  auto giveUpWhenTooLarge = [reply, maxBytes](qint64 size) {
    if (size > maxBytes && !reply->property(kTooLarge).toBool()) {
      reply->setProperty(kTooLarge, true);
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, giveUpWhenTooLarge] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) giveUpWhenTooLarge(length.toLongLong());
  });
  connect(reply, &QNetworkReply::downloadProgress, reply,
          [giveUpWhenTooLarge](qint64 received, qint64) { giveUpWhenTooLarge(received); });
  QTimer::singleShot(limits_.TotalMs, reply, [reply] {
    if (!reply->isFinished()) reply->abort();
  });
}

void CExplorer1::Finished(QNetworkReply* reply, const QString& address) {
  if (reply == pending_) pending_ = nullptr;
  reply->deleteLater();
  const bool tooLarge = reply->property(kTooLarge).toBool();
  const bool loaded = !tooLarge && reply->error() == QNetworkReply::NoError;
  if (loaded) {
    ShowPage(reply->readAll());
  } else if (tooLarge) {
    setPlainText(QStringLiteral("页面太大（超过%1KB），不予显示：%2")
                     .arg(limits_.MaxBytes / 1024)
                     .arg(address));
  } else {
    setPlainText(QStringLiteral("页面暂时无法打开：%1").arg(address));
  }
  emit DocumentComplete(address);
  if (loaded) emit PageLoaded(address);
}

}  // namespace vexa

namespace vexa {

void CExplorer1::ShowPage(const QByteArray& html) {
  // Parsed into a document of its own and broken up before the view lays it out.
  auto* page = new QTextDocument(this);
  page->setDefaultFont(font());
  page->setHtml(QString::fromUtf8(html));
  BreakLongRuns(*page);
  // The view deletes a document it made itself; one of ours it leaves to us.
  QTextDocument* previous = document()->parent() == this ? document() : nullptr;
  setDocument(page);
  if (previous) previous->deleteLater();
}

void BreakLongRuns(QTextDocument& document, int longest) {
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  QTextCursor cursor(&document);
  // One edit block: the document is laid out once afterwards, not after every insertion.
  cursor.beginEditBlock();
  for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
    const QString text = block.text();
    std::vector<int> breaks;
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
      run = text[i].isSpace() ? 0 : run + 1;
      if (run >= longest && !text[i].isHighSurrogate()) {  // never inside a surrogate pair
        breaks.push_back(i + 1);
        run = 0;
      }
    }
    // From the end, so the positions still to come stay valid.
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
      cursor.setPosition(block.position() + *at);
      cursor.insertText(QString(QChar(0x200B)));
    }
  }
  cursor.endEditBlock();
  document.setUndoRedoEnabled(undo);
}

}  // namespace vexa
