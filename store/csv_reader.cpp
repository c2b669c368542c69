/*
 * Splits CSV text in one pass over a single position, `i`, with a line counter beside it. The
 * overload with a CsvError does the parsing; the other turns its fault into a message. Records are
 * appended as they are read, so after a failure the output still holds those up to the fault.
 */
#include "store/csv_reader.h"

namespace vexa {

Result<std::vector<CsvRecord>> ParseCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  CsvError fault;
  if (ParseCsv(text, records, fault)) return records;
  // Indexed by CsvFault, so the order must stay that of the enum.
  static const char* const kWhat[] = {"a quoted field is not closed", "text after a closing quote",
                                      "a quote inside an unquoted field", "a NUL byte"};
  return Status::Invalid(std::to_string(fault.Line) + ": field " + std::to_string(fault.Field) +
                         ": " + kWhat[static_cast<int>(fault.Fault)]);
}

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error) {
  records.clear();
  int line = 1;
  size_t i = 0;
  auto fail = [&](CsvFault what, int at) {
    // The field being read is already in the record, so the count of fields is its number from 1.
    const size_t field = records.empty() ? 1 : records.back().Fields.size();
    error = {at, static_cast<int>(field), what};
    return false;
  };
  // A carriage return counts only with a line feed after it; alone it is ordinary text.
  auto atLineEnd = [&](size_t at) {
    return at == text.size() || text[at] == '\n' ||
           (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
  };
  // Steps over the line break at `i` (CRLF or LF), if any.
  auto skipLineEnd = [&] {
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    ++line;
  };

  while (i < text.size()) {
    records.push_back({line, {}});
    while (true) {
      // Added before anything is read, so "a," gives two fields, the second empty.
      std::string& field = records.back().Fields.emplace_back();
      if (i < text.size() && text[i] == '"') {
        const int opened = line;  // a quote left open is named where it opened
        ++i;
        while (true) {
          if (i == text.size()) return fail(CsvFault::UnclosedQuote, opened);
          const char c = text[i];
          if (c == '\0') return fail(CsvFault::NulByte, line);
          if (c == '"') {
            // A doubled quote stands for one: "a""b" is read as a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Line breaks inside quotes are counted too, which keeps the line numbers of later
          // records right.
          if (c == '\n') ++line;
          field += c;
          ++i;
        }
        if (i < text.size() && text[i] != ',' && !atLineEnd(i)) {
          return fail(CsvFault::TextAfterQuote, line);
        }
      } else {
        while (i < text.size() && text[i] != ',' && !atLineEnd(i)) {
          if (text[i] == '"') return fail(CsvFault::QuoteInField, line);
          if (text[i] == '\0') return fail(CsvFault::NulByte, line);
          field += text[i++];
        }
      }
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      skipLineEnd();
      break;
    }
  }
  return true;
}

}  // namespace vexa
