/*
 * Centres one notice label in a layout that fills the page; the label belongs to the page.
 */
#include "pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vexa {

PlaceholderPage::PlaceholderPage(const QString& notice, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(notice, this);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
}

}  // namespace vexa
