// What the user-interface tests share: a program directory holding a copy of the shipped
// catalogue, the database object on it, and recorded messages.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"
#include "widgets/explorer.h"

namespace vexa::test {

// Before the test's QApplication: the web views' setup (see PrepareWebViews).
inline const bool kWebViewsPrepared = (PrepareWebViews(), true);

struct UiFixture {
  TempDir dir;
  MessageRecorder recorder;
  std::unique_ptr<CMatchDatabase> db;

  // `firstRunDone`: config.ini already says the hint was given, so no balloon appears.
  explicit UiFixture(bool firstRunDone = true) {
    std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir.path() + "test.db");
    if (firstRunDone) WriteConfig("[Config]\nFirst=0\n");
    db = std::make_unique<CMatchDatabase>(dir.path());
  }
  std::string ConfigPath() const { return dir.path() + "config.ini"; }
  void WriteConfig(const std::string& text) const {
    std::FILE* file = std::fopen(ConfigPath().c_str(), "wb");
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  // The recorded messages, in UTF-8 for comparison with the literals of the tests.
  QStringList Messages() const {
    QStringList texts;
    for (const std::string& text : recorder.messages())
      texts << QString::fromStdString(ToUtf8(text));
    return texts;
  }
};

// The child of `root` with that object name; the test program stops, naming it, when there is
// none.
template <typename T>
T* Find(const QObject* root, const char* name) {
  T* child = root->findChild<T*>(QLatin1String(name));
  if (!child) qFatal("no %s named \"%s\"", T::staticMetaObject.className(), name);
  return child;
}

// A double-click on `widget` as a player makes it: press, release, double-click, release, the
// second press `gapMs` after the first by the events' own time stamps (QTest's clicks are kept
// further apart than any double-click interval). The second click goes to `second` when given:
// what the first click put under the pointer. DoubleClickAt clicks at `at` (widget
// coordinates), DoubleClick at the widget's centre.
inline void DoubleClickAt(QWidget* widget, QPointF at, int gapMs = 100, QWidget* second = nullptr) {
  QTest::lastMouseTimestamp += 1000;
  const ulong first = static_cast<ulong>(QTest::lastMouseTimestamp);
  const QPointF global = widget->mapToGlobal(at);
  const struct {
    QEvent::Type type;
    ulong time;
  } events[] = {{QEvent::MouseButtonPress, first},
                {QEvent::MouseButtonRelease, first + 10},
                {QEvent::MouseButtonDblClick, first + gapMs},
                {QEvent::MouseButtonRelease, first + gapMs + 10}};
  for (const auto& e : events) {
    const Qt::MouseButtons held =
        e.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(e.type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(e.time);
    const bool late = e.time >= first + gapMs;
    QApplication::sendEvent(late && second ? second : widget, &event);
  }
  QTest::lastMouseTimestamp = static_cast<int>(first + gapMs + 1000);
}

inline void DoubleClick(QWidget* widget, int gapMs = 100, QWidget* second = nullptr) {
  DoubleClickAt(widget, QRectF(widget->rect()).center(), gapMs, second);
}

// Skill picker `i` (0..5) of the matching page.
inline QComboBox* Picker(const QObject* page, int i) {
  const QByteArray name = "skillPicker" + QByteArray::number(i + 1);
  return Find<QComboBox>(page, name.constData());
}

// Selects the skill `utf8Name` in `picker`; false when the picker has no such item.
inline bool Pick(QComboBox* picker, const char* utf8Name) {
  const int index = picker->findText(QString::fromUtf8(utf8Name));
  if (index < 0) return false;
  picker->setCurrentIndex(index);
  return true;
}

}  // namespace vexa::test
