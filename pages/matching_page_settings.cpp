/*
 * Carries the matching page's layout and first-run flag between the Config section and a plain
 * settings value. Writes go to the ConfigPath kept in that value.
 */
#include "pages/matching_page_settings.h"

#include <QByteArray>
#include <QSplitter>

namespace vexa {

MatchingPageSettings MatchingPageSettings::From(const IniFile& stored,
                                                const std::string& configPath,
                                                const QString& articleAddress) {
  // A missing First entry reads as "notExist" and makes FirstRun true; the "0" that
  // NoteFirstRunHintGiven writes makes it false at the next read.
  return {configPath, articleAddress, stored.Get("Config", "ResultColumns", ""),
          stored.Get("Config", "First", "notExist", 8) == "notExist",
          stored.Get("Config", "ResultSplit", "")};
}

void MatchingPageSettings::RestoreSplit(QSplitter* split) const {
  const QByteArray state = QByteArray::fromBase64(QByteArray::fromStdString(Split));
  // Empty stored text decodes to no bytes, and the splitter keeps its present sizes.
  if (!state.isEmpty()) split->restoreState(state);
}

void MatchingPageSettings::SaveLayout(const std::string& columnWidths,
                                      const QSplitter* split) const {
  WriteIniString(ConfigPath, "Config", "ResultColumns", columnWidths);
  WriteIniString(ConfigPath, "Config", "ResultSplit", split->saveState().toBase64().toStdString());
}

void MatchingPageSettings::NoteFirstRunHintGiven() {
  FirstRun = false;
  WriteIniString(ConfigPath, "Config", "First", "0");
}

}  // namespace vexa
