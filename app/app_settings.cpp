/*
 * Reads the settings file once and fills the struct from that one reading, giving each address a
 * built-in default for when its key is absent. The parsed file itself is handed on too, for the
 * window and the pages.
 */
#include "app/app_settings.h"

#include "store/ini_file.h"

namespace vexa {
namespace {

QString Address(const IniFile& config, const char* key, const char* fallback) {
  return QString::fromStdString(config.Get("Config", key, fallback));
}

}  // namespace

AppSettings AppSettings::Load(const std::string& configPath) {
  AppSettings settings;
  // Kept as well as the parsed values, because the window writes its size back to this path on
  // closing.
  settings.ConfigPath = configPath;
  const IniFile c = IniFile::Read(settings.ConfigPath);
  settings.ClientDownload = Address(c, "ClientDownloadUrl", "https://talq.example.com/download/");
  settings.GameZone = Address(c, "GameZoneUrl", "https://talq.example.com/");
  settings.Forum = Address(c, "ForumUrl", "https://bbs.talq.example.com/forum-talq-1.html");
  settings.Feedback = Address(c, "FeedbackUrl", "https://talq.example.com/feedback/");
  settings.Article = Address(c, "ArticleUrl", "https://talq.example.com/news/matcher.html");
  settings.Stored = c;
  return settings;
}

}  // namespace vexa
