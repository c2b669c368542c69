// CNoBuildPanel: what the matching page shows in place of an empty results table: why the
// search found nothing (a label named "explanation") and, when builds exist among every
// wearable piece, a button named "strongestSearch" that lists them with 最高防御; and always a
// button named "charmNeeded" for the charms that would make the request work.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vexa {

struct NoBuildExplanation;

class CNoBuildPanel : public QWidget {
  Q_OBJECT
 public:
  explicit CNoBuildPanel(QWidget* parent);

  // Shows the explanation (and the button when it names builds) above the widgets below it.
  void ShowExplanation(const NoBuildExplanation& explanation);

 signals:
  // The player asked for the builds of every wearable piece.
  void StrongestSearchRequested();
  // The player asked which charms would make the request work.
  void CharmNeededRequested();

 private:
  QLabel* text_ = nullptr;
  QPushButton* strongest_ = nullptr;
  QPushButton* charmNeeded_ = nullptr;
};

}  // namespace vexa
