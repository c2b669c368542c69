// CSV text as RFC 4180 writes it: fields separated by commas, records by CRLF or LF; a field in
// double quotes may hold commas, line breaks and doubled quotes ("" for one ").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/status.h"

namespace vexa {

struct CsvRecord {
  int Line = 0;  // the line the record starts on, from 1
  std::vector<std::string> Fields;
};

enum class CsvFault { UnclosedQuote, TextAfterQuote, QuoteInField, NulByte };

struct CsvError {
  int Line = 0;   // from 1
  int Field = 0;  // from 1
  CsvFault Fault = CsvFault::NulByte;
};

// Splits `text` into records, or says where and why it cannot.
bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error);

// Splits `text` into records. A line break at the end adds no record; an empty line is a
// record of one empty field. Invalid, saying "LINE: field F: what", for a quote inside an
// unquoted field, text after a closing quote, a quoted field left open, or a NUL byte anywhere.
Result<std::vector<CsvRecord>> ParseCsv(std::string_view text);

}  // namespace vexa
