/*
 * Shows a caption, a label and an address supplied by the caller, and offers to open that address
 * in the system browser. Closing it with "查看" gives Accepted, with "关闭" Rejected.
 */
#include "pages/share_succeed_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "widgets/explorer.h"

namespace vexa {

CShareSucceedDlg::CShareSucceedDlg(const QString& caption, const QString& label,
                                   const QString& address, QWidget* parent)
    : QDialog(parent), address_(address) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("shareSucceedDialog"));
  auto* text = new QLabel(label, this);
  text->setObjectName(QStringLiteral("label"));
  // The box holds a copy of the address for selecting. View() opens address_, so edits made here
  // do not change which page is opened.
  auto* box = new QPlainTextEdit(address, this);
  box->setObjectName(QStringLiteral("address"));
  auto* view = new QPushButton(QStringLiteral("查看"), this);
  view->setObjectName(QStringLiteral("view"));
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("close"));
  connect(view, &QPushButton::clicked, this, &CShareSucceedDlg::View);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(view);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(box);
  layout->addLayout(buttons);
  resize(420, 160);
}

// The dialog closes even when the address was refused, since the result of opening it is not
// examined.
void CShareSucceedDlg::View() {
  OpenInSystemBrowser(QUrl(address_));  // refuses anything but http and https
  accept();
}

}  // namespace vexa
