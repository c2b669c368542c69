// The desktop program: the database first, then the one window.
#include <QApplication>
#include <QFontDatabase>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/translations.h"
#include "store/match_database.h"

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

}  // namespace

int main(int argc, char** argv) {
  // The raw bytes, before Qt decodes (and may alter) the arguments.
  const std::vector<std::string> arguments(argv, argv + argc);
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("VexaEquipMatcher"));
  ChooseFont(app);
  vexa::InstallChineseTranslations(app);
  vexa::InstallMessageBoxes();

  // The data files lie beside the program unless --data-dir names another directory.
  std::string programDir = vexa::DataDirArgument(arguments);
  if (programDir.empty()) programDir = vexa::CMatchDatabase::ExecutableDir();
  auto db = std::make_unique<vexa::CMatchDatabase>(programDir);

  vexa::CVexaEquipMatcherDlg window(*db, vexa::AppSettings::Load(programDir));
  window.show();
  return app.exec();
}
