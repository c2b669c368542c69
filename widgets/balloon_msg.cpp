#include "widgets/balloon_msg.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace vexa {

// The balloon itself: a frameless pop-up with a title row, the text and a close button, drawn
// as a rounded box whose stem points up at the anchor (or a plain box for the rectangular tip).
class BalloonWindow : public QWidget {
 public:
  static constexpr int kStem = 14;

  BalloonWindow(QWidget* parent, const QString& title, const QString& text, int icon, bool shape)
      : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), shape_(shape) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, shape_ ? kStem + 6 : 6, 8, 8);
    layout->setHorizontalSpacing(6);
    int column = 0;
    if (icon > 0) {
      const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_MessageBoxInformation,
                                                QStyle::SP_MessageBoxWarning,
                                                QStyle::SP_MessageBoxCritical};
      auto* iconLabel = new QLabel(this);
      iconLabel->setPixmap(style()->standardIcon(pixmaps[std::min(icon, 3) - 1]).pixmap(16, 16));
      layout->addWidget(iconLabel, 0, column++);
    }
    auto* titleLabel = new QLabel(title, this);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(titleLabel, 0, column, 1, 1);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setObjectName(QStringLiteral("balloonClose"));
    connect(close, &QToolButton::clicked, this, [this] { hide(); });
    layout->addWidget(close, 0, column + 1, Qt::AlignRight | Qt::AlignTop);
    auto* textLabel = new QLabel(text, this);
    textLabel->setTextFormat(Qt::PlainText);  // the text is taken literally
    textLabel->setWordWrap(false);
    textLabel->setObjectName(QStringLiteral("balloonText"));
    layout->addWidget(textLabel, 1, 0, 1, column + 2);
    adjustSize();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(118, 118, 118));
    painter.setBrush(QColor(255, 255, 225));
    painter.drawPath(Shape());
  }

  // The window is cut to the painted shape: beside the stem it takes no clicks (they reach the
  // control below) and shows nothing, with or without a compositor.
  void resizeEvent(QResizeEvent*) override {
    // With the outline's width, so that the antialiased border is not cut off.
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    const QPainterPath shape = Shape();
    setMask(QRegion(shape.united(stroker.createStroke(shape)).toFillPolygon().toPolygon()));
  }

 private:
  QPainterPath Shape() const {
    QPainterPath path;
    const QRectF box = QRectF(rect()).adjusted(0.5, shape_ ? kStem + 0.5 : 0.5, -0.5, -0.5);
    path.addRoundedRect(box, shape_ ? 8 : 2, shape_ ? 8 : 2);
    if (shape_) {
      QPainterPath stem;
      stem.moveTo(20, box.top() + 1);
      stem.lineTo(20, 0.5);
      stem.lineTo(20 + kStem, box.top() + 1);
      path = path.united(stem);
    }
    return path;
  }

 private:
  bool shape_;
};

CXBalloonMsg::CXBalloonMsg(QObject* owner) : QObject(owner) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CXBalloonMsg::Close);
}

CXBalloonMsg::~CXBalloonMsg() { Close(); }

void CXBalloonMsg::Show(const QString& title, const QString& text, QWidget* anchor, QWidget* parent,
                        Icon icon, bool balloonShape, int timeoutSeconds, bool watchParent) {
  if (!anchor || !parent) return;
  Close();
  if (text.isEmpty()) return;
  // The same limits as the stored copies of the title and the text.
  const QString shownTitle = title.left(498);
  const QString shownText = text.left(3998);

  window_ = new BalloonWindow(parent, shownTitle, shownText, icon, balloonShape);
  connect(window_.data(), &QObject::destroyed, this, [this] { Close(); });
  // The stem's tip touches the anchor's lower edge, so the balloon covers none of the anchor.
  const QPoint at = balloonShape
                        ? anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()))
                        : anchor->mapToGlobal(anchor->rect().bottomLeft());
  // The stem's tip sits at the anchor point.
  window_->move(balloonShape ? at - QPoint(20, 0) : at);
  window_->show();

  parent_ = parent;
  watchParent_ = watchParent;
  if (watchParent_) parent->installEventFilter(this);
  qApp->installEventFilter(this);
  if (timeoutSeconds > 0) timer_.start(timeoutSeconds * 1000);
}

void CXBalloonMsg::Close() {
  timer_.stop();
  if (qApp) qApp->removeEventFilter(this);
  if (parent_) {
    parent_->removeEventFilter(this);
    parent_->update();
  }
  parent_ = nullptr;
  if (window_) {
    BalloonWindow* window = window_;
    window_ = nullptr;
    window->disconnect(this);
    window->hide();
    window->deleteLater();
  }
}

bool CXBalloonMsg::IsShown() const { return window_ && window_->isVisible(); }

QWidget* CXBalloonMsg::Window() const { return window_; }

bool CXBalloonMsg::eventFilter(QObject* watched, QEvent* event) {
  if (!window_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Wheel: {
      // Presses inside the balloon belong to its close button. The watched object is looked
      // at only here: the filter sees every object's events, some from objects of the web
      // engine that are being torn down.
      auto* widget = qobject_cast<QWidget*>(watched);
      const bool inBalloon = widget && (widget == window_ || window_->isAncestorOf(widget));
      if (!inBalloon) Close();
      return false;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
          key == Qt::Key_Meta) {
        return false;
      }
      const bool swallowed = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                             key == Qt::Key_Return || key == Qt::Key_Enter ||
                             key == Qt::Key_Escape || key == Qt::Key_Left || key == Qt::Key_Right ||
                             key == Qt::Key_Up || key == Qt::Key_Down ||
                             (key >= Qt::Key_F1 && key <= Qt::Key_F24);
      Close();
      return swallowed;
    }
    default:
      break;
  }
  if (watchParent_ && watched == parent_) {
    switch (event->type()) {
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::FocusOut:
      case QEvent::Scroll:
      case QEvent::ContextMenu:
        Close();
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace vexa
