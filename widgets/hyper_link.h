// CHyperLink: a text link drawn underlined in light blue on a transparent background, with a
// pointing-hand cursor; releasing the left mouse button over it reports a click.
#pragma once

#include <QLabel>

namespace vexa {

class CHyperLink : public QLabel {
  Q_OBJECT
 public:
  static const QColor kLinkColour;
  // `text` holds at most 31 bytes of GBK; longer texts are cut there.
  explicit CHyperLink(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vexa
