/*
 * Adds Qt's own Chinese texts to the application, leaving its built-in ones in place when the file
 * cannot be loaded.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vexa {

bool InstallChineseTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);  // owned by the application
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Otherwise the unused translator would stay with the application until exit.
    delete translator;
    return false;
  }
  return app.installTranslator(translator);
}

}  // namespace vexa
