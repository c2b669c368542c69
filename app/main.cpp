// The desktop program: the database first, then the one window.
#include <QApplication>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/translations.h"
#include "store/match_database.h"
#include "widgets/explorer.h"

namespace {

// The interface font: a CJK face when the system has one, so no character is missing.
void ChooseFont(QApplication& app) {
  const QStringList families = QFontDatabase::families();
  for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei", "SimSun"}) {
    if (families.contains(QString::fromLatin1(family))) {
      app.setFont(QFont(QString::fromLatin1(family), 9));
      return;
    }
  }
}

// While the application object starts the window system: Qt ends the program with a fatal
// message when the display named cannot be reached; the player reads what to do instead, and
// the program ends as it does without a display. Other messages are written as Qt writes them.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    return;
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  const char* display = x11 && *x11 ? x11 : wayland ? wayland : "";
  // Qt's own last words advise reinstalling, which would not help.
  std::fputs(vexa::UnreachableDisplayMessage(display).c_str(), stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // The raw bytes, before Qt decodes (and may alter) the arguments.
  const std::vector<std::string> arguments(argv, argv + argc);
  // The data files lie beside the program, in the user's directories for an installed one, or
  // in the folder --data-dir names.
  const vexa::DataPaths paths =
      vexa::ChooseDataPaths(vexa::DataDirArgument(arguments), vexa::CMatchDatabase::ExecutableDir(),
                            vexa::DataEnvironment::FromProcess());
  if (vexa::HasArgument(arguments, "--help")) {
    std::printf("%s", vexa::DesktopUsage().c_str());
    return 0;
  }
  if (vexa::HasArgument(arguments, "--version")) {
    std::printf("VexaEquipMatcher %s\n%s\n", VEXA_VERSION, vexa::DescribeDataPaths(paths).c_str());
    return 0;
  }
  const std::string noDisplay = vexa::MissingDisplayMessage([](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  });
  if (!noDisplay.empty()) {
    std::fputs(noDisplay.c_str(), stderr);
    return 1;
  }
  vexa::PrepareWebViews();
  qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  app.setApplicationName(QStringLiteral("VexaEquipMatcher"));
  ChooseFont(app);
  vexa::InstallChineseTranslations(app);
  vexa::InstallMessageBoxes();

  auto db = std::make_unique<vexa::CMatchDatabase>(paths);

  vexa::CVexaEquipMatcherDlg window(*db, vexa::AppSettings::Load(paths.Config));
  window.ShowAsLastTime();
  return app.exec();
}
