// CXBalloonMsg: a hint balloon pointing at a control, which closes by itself.
//
// At most one balloon of an object is on screen; showing another closes the first. The balloon
// closes when its time-out expires, on any mouse press or wheel turn in the program, on a key
// press (Tab, Enter, Esc, the arrows and F1 to F24 are swallowed; Shift, Ctrl and Alt alone do
// nothing; other keys keep their effect), and, when the parent is watched, when the parent is
// activated or deactivated, loses the focus, is scrolled or enters a menu.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace vexa {

class BalloonWindow;

class CXBalloonMsg : public QObject {
  Q_OBJECT
 public:
  enum Icon { kNoIcon = 0, kInformation = 1, kWarning = 2, kError = 3 };

  explicit CXBalloonMsg(QObject* owner = nullptr);
  ~CXBalloonMsg() override;

  // `title` may be empty; `text` breaks lines only at "\n". Nothing is shown when the text is
  // empty or either widget is missing. `timeoutSeconds` 0 means no time-out.
  void Show(const QString& title, const QString& text, QWidget* anchor, QWidget* parent, Icon icon,
            bool balloonShape, int timeoutSeconds, bool watchParent);
  void Close();
  bool IsShown() const;
  // The window of the balloon on screen, for tests; null when closed.
  QWidget* Window() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<BalloonWindow> window_;
  QPointer<QWidget> parent_;
  bool watchParent_ = false;
  QTimer timer_;
};

}  // namespace vexa
