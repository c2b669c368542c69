// The outside addresses of the program, read from config.ini (section Config) with defaults.
#pragma once

#include <QString>
#include <string>

namespace vexa {

struct AppSettings {
  std::string ConfigPath;
  QString ClientDownload;
  QString GameZone;
  QString Forum;
  QString Feedback;
  QString Article;  // the page the matching page's web view shows

  // Reads the settings of the program directory `programDir` (ending with '/').
  static AppSettings Load(const std::string& programDir);
};

}  // namespace vexa
