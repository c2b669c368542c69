/*
 * Shows each reported message as a modal box on the user-interface thread and hands the answer
 * back to whichever thread reported it.
 */
#include "app/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "app/main_window.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

bool ShowBox(const Message& message) {
  QMessageBox box(
      message.Kind == MessageKind::Question ? QMessageBox::Question : QMessageBox::Information,
      message.Caption.empty() ? ProgramTitle() : FromLocal(message.Caption),
      FromLocalLines(message.Text),
      message.Kind == MessageKind::Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
      QApplication::activeWindow());
  // True for Yes alone, so a notice, which offers only OK, gives false.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

void InstallMessageBoxes() {
  InstallReporter([](const Message& message) {
    // A blocking queued call to the own thread would deadlock, so this case shows the box
    // directly.
    if (QThread::currentThread() == qApp->thread()) return ShowBox(message);
    bool answer = false;
    // Capturing locals by reference works because the caller waits until the lambda has run.
    QMetaObject::invokeMethod(
        qApp, [&answer, &message] { answer = ShowBox(message); }, Qt::BlockingQueuedConnection);
    return answer;
  });
}

}  // namespace vexa
