/*
 * Builds a label whose font, palette and cursor are set once at construction, and turns a left
 * release into a signal.
 */
#include "widgets/hyper_link.h"

#include <QMouseEvent>

#include "widgets/qt_text.h"

namespace vexa {

const QColor CHyperLink::kLinkColour(65, 171, 255);

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(parent) {
  // The limit counts encoded bytes, not characters, so the cut is made between two conversions.
  std::string local = ToLocalText(text);
  if (local.size() > 31) local.resize(31);
  setText(FromLocal(local));
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, kLinkColour);
  setPalette(colours);
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setWordWrap(false);
  setCursor(Qt::PointingHandCursor);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the label that was pressed even when the pointer has left it, so the
  // position decides.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace vexa
