// The outside addresses of the program and what the last run kept, read from config.ini
// (section Config) with defaults.
#pragma once

#include <QString>
#include <string>

#include "store/ini_file.h"

namespace vexa {

struct AppSettings {
  std::string ConfigPath;
  QString ClientDownload;
  QString GameZone;
  QString Forum;
  QString Feedback;
  QString Article;  // the page the matching page's web view shows
  // Every key of config.ini as read at start, for what the pages and the window kept.
  IniFile Stored;

  // Reads the settings file `configPath` (config.ini) once.
  static AppSettings Load(const std::string& configPath);
};

}  // namespace vexa
