// What the matching page keeps in config.ini: the results table's column widths
// (Config/ResultColumns), where the splitter below it stood (Config/ResultSplit), and whether the
// first-run hint was given (Config/First).
#pragma once

#include <QString>
#include <string>

#include "store/ini_file.h"

class QSplitter;

namespace vexa {

struct MatchingPageSettings {
  std::string ConfigPath;     // config.ini
  QString ArticleAddress;     // the article page of the web view; empty for none
  std::string ResultColumns;  // the column widths as stored; empty for the defaults
  bool FirstRun = false;      // give the first-run hint (and note that it was given)
  std::string Split;          // where the splitter stood, as stored

  // The settings as `stored` (config.ini at `configPath`) holds them.
  static MatchingPageSettings From(const IniFile& stored, const std::string& configPath,
                                   const QString& articleAddress);
  static MatchingPageSettings Read(const std::string& configPath, const QString& articleAddress) {
    return From(IniFile::Read(configPath), configPath, articleAddress);
  }

  // Puts `split` where it stood; a stored text it cannot take changes nothing.
  void RestoreSplit(QSplitter* split) const;
  // Keeps the column widths and `split`. A failed write only means they are not kept for the
  // next start.
  void SaveLayout(const std::string& columnWidths, const QSplitter* split) const;
  // The hint was given: not again at the next start (unless the write fails).
  void NoteFirstRunHintGiven();
};

}  // namespace vexa
