/*
 * Lays a centred explanation and two buttons over the widgets beneath it when a search has found
 * nothing. The panel starts hidden, ShowExplanation fills and shows it, and the buttons only emit
 * signals, leaving the searches to whoever is connected.
 */
#include "pages/no_build_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/explanation.h"
#include "store/encoding.h"
#include "views/explanation_text.h"
#include "widgets/qt_text.h"

namespace vexa {

CNoBuildPanel::CNoBuildPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("noBuildPanel"));
  // A child widget does not paint its own background by default, so the table beneath would show
  // through.
  setAutoFillBackground(true);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("explanation"));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignCenter);
  strongest_ = new QPushButton(QStringLiteral("用最高防御搜索"), this);
  strongest_->setObjectName(QStringLiteral("strongestSearch"));
  strongest_->setAutoDefault(false);
  connect(strongest_, &QPushButton::clicked, this, &CNoBuildPanel::StrongestSearchRequested);
  charmNeeded_ = new QPushButton(QStringLiteral("需要什么样的护石"), this);
  charmNeeded_->setObjectName(QStringLiteral("charmNeeded"));
  charmNeeded_->setAutoDefault(false);
  connect(charmNeeded_, &QPushButton::clicked, this, &CNoBuildPanel::CharmNeededRequested);
  auto* column = new QVBoxLayout(this);
  column->addStretch();
  column->addWidget(text_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(strongest_);
  buttons->addWidget(charmNeeded_);
  buttons->addStretch();
  column->addLayout(buttons);
  column->addStretch();
  hide();
}

void CNoBuildPanel::ShowExplanation(const NoBuildExplanation& explanation) {
  text_->setText(FromLocalLines(
      ExplanationText(explanation, ToLocalText(QStringLiteral("点下面的按钮可以列出它们。")))));
  // Set on each call, since the panel is reused: a count of 0 hides a button that an earlier
  // explanation had shown.
  strongest_->setVisible(explanation.AllPiecesBuilds > 0);
  show();
  // Puts the panel above sibling widgets that would otherwise cover it.
  raise();
}

}  // namespace vexa
