#include "widgets/explorer.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexa {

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
  request.setTransferTimeout(15000);
  pending_ = network_->get(request);
  QNetworkReply* reply = pending_;
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, address] { Finished(reply, address); });
}

void CExplorer1::Finished(QNetworkReply* reply, const QString& address) {
  if (reply == pending_) pending_ = nullptr;
  reply->deleteLater();
  const bool loaded = reply->error() == QNetworkReply::NoError;
  if (loaded) {
    setHtml(QString::fromUtf8(reply->readAll()));
  } else {
    setPlainText(QStringLiteral("页面暂时无法打开：%1").arg(address));
  }
  emit DocumentComplete(address);
  if (loaded) emit PageLoaded(address);
}

}  // namespace vexa
