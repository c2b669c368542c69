/*
 * Turns stored charms into CSV text and CSV text back into charms ready to store, working in
 * memory only. The store's strings are GBK and the written file is UTF-8, so text is converted at
 * the boundary in both directions. Writing resolves IDs to names through the catalogue; checking
 * resolves the names back and compares each charm, as a key of numbers, with those already owned.
 * The first fault ends a check and throws away what was gathered.
 */
#include "transfer/charm_file.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>

#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/csv_reader.h"
#include "store/encoding.h"
#include "store/gbk_literals.h"

namespace vexa {
namespace {

constexpr size_t kColumnCount = 8;
// The order is part of the file format: the writer's field list, the gbk[] indexes, ColumnOf and
// the literal column numbers in CheckCharmFile all rely on it, and a file's header must match
// these texts exactly.
constexpr const char* kColumnsGbk[kColumnCount] = {"自定义名称", "守护石名称", "孔容量", "技能1",
                                                   "值1",        "技能2",      "值2",    "使用中"};
constexpr const char* kNoSystem = "无";

// What makes two charms the same: everything but the ID and the in-use mark.
using CharmKey = std::tuple<std::string, int, int, int, int, int, int>;

// Quotes only when a comma, quote or line break requires it, and doubles inner quotes: a"b becomes
// "a""b".
std::string QuoteCsv(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A spreadsheet program takes a field that begins with one of these as a formula.
bool LooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  // Looks past leading apostrophes so that escaping can be undone. A name stored as '=1 is written
  // ''=1 and read back as '=1; without this step it would be written unchanged and come back as
  // =1.
  if (text.front() == '\'') return LooksLikeFormula(text.substr(1));
  return std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A name as written: one that a spreadsheet would take for a formula gets a leading apostrophe,
// which the spreadsheet shows it as text by and which reading takes off again.
std::string NameField(const std::string& name) {
  return LooksLikeFormula(name) ? "'" + name : name;
}
// Takes off one apostrophe, and only where NameField would have added it: '=1 becomes =1, while
// 'abc keeps its apostrophe. Only the leading bytes matter, so it works on GBK as well as UTF-8.
std::string NameOfField(const std::string& field) {
  return !field.empty() && field.front() == '\'' &&
                 LooksLikeFormula(std::string_view(field).substr(1))
             ? field.substr(1)
             : field;
}

// The charm's system `id` by name: 无 for 0; nothing for a system the catalogue lacks.
std::optional<std::string> SystemName(const GameCatalogue& catalogue, int id) {
  if (id == 0) return std::string(kNoSystem);
  const SkillSystem* system = catalogue.FindSkillSystem(id);
  if (!system) return std::nullopt;
  return system->Name;
}

std::string FaultText(CsvFault fault) {
  switch (fault) {
    case CsvFault::UnclosedQuote:
      return "引号没有闭合";
    case CsvFault::TextAfterQuote:
      return "右引号后面还有文字";
    case CsvFault::QuoteInField:
      return "没有用引号括起的字段里有引号";
    case CsvFault::NulByte:
      return "含有NUL字节";
  }
  return {};
}

// Columns count from 1, as the player sees them, so callers holding an index pass c + 1. A column
// outside 1 to 8 would read past the name table.
std::string Where(int line, size_t column) {
  return "第" + std::to_string(line) + "行第" + std::to_string(column) + "列（" +
         kColumnsGbk[column - 1] + "）：";
}

// Translates the field that CheckCharmFields refuses into a column for Where. The in-use column
// has no CharmField, since CheckCharmFile tests it itself.
size_t ColumnOf(CharmField field) {
  switch (field) {
    case CharmField::Name:
      return 1;
    case CharmField::Grade:
      return 2;
    case CharmField::Slots:
      return 3;
    case CharmField::Skill1:
      return 4;
    case CharmField::Points1:
      return 5;
    case CharmField::Skill2:
      return 6;
    case CharmField::Points2:
      return 7;
  }
  return 1;
}

const std::vector<std::string>& GbkColumns() {
  static const std::vector<std::string> kColumns(std::begin(kColumnsGbk), std::end(kColumnsGbk));
  return kColumns;
}

}  // namespace

// The names are converted once, on the first call, and the same vector is returned by reference
// from then on.
const std::vector<std::string>& CharmFileColumns() {
  static const std::vector<std::string> kColumns = [] {
    std::vector<std::string> utf8;
    for (const char* gbk : kColumnsGbk) utf8.push_back(ToUtf8(gbk));
    return utf8;
  }();
  return kColumns;
}

CharmFileExport WriteCharmFile(const GameCatalogue& catalogue,
                               const std::vector<StoredCharm>& charms) {
  CharmFileExport out;
  // The byte-order mark tells spreadsheet programs on Chinese Windows that the file is UTF-8.
  out.Text = "\xEF\xBB\xBF";
  auto line = [&out](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out.Text += ',';
      out.Text += QuoteCsv(fields[i]);
    }
    out.Text += "\r\n";
  };
  line(CharmFileColumns());
  // Sorts pointers rather than copies of the charms; they stay valid because the caller's vector
  // is not changed here. Charms with equal IDs keep their given order.
  std::vector<const StoredCharm*> byId;
  for (const StoredCharm& charm : charms) byId.push_back(&charm);
  std::stable_sort(byId.begin(), byId.end(),
                   [](const StoredCharm* a, const StoredCharm* b) { return a->Id < b->Id; });
  for (const StoredCharm* charm : byId) {
    const StoneSpec& stone = charm->Stone;
    const CharmGrade* grade = catalogue.FindCharmGradeByIdText(stone.StoneLevel);
    const std::optional<std::string> system1 = SystemName(catalogue, stone.SkillRankID1);
    const std::optional<std::string> system2 = SystemName(catalogue, stone.SkillRankID2);
    // Decided before any field is written, so a charm that cannot be named leaves no partial line
    // behind.
    if (!grade || !system1 || !system2) {
      out.Unnamed.push_back(charm->Name);
      continue;
    }
    // The apostrophe goes on before the CSV quoting and so ends up inside the quotes: the name
    // =a,b is written "'=a,b".
    line({NameField(ToUtf8(charm->Name)), ToUtf8(grade->Name), std::to_string(stone.SlotNum),
          ToUtf8(*system1), std::to_string(stone.SkillRankPoint1), ToUtf8(*system2),
          std::to_string(stone.SkillRankPoint2), charm->InUse ? "1" : "0"});
    ++out.Written;
  }
  return out;
}

CharmFileCheck CheckCharmFile(const GameCatalogue& catalogue, std::string_view text,
                              const std::vector<StoredCharm>& owned) {
  CharmFileCheck check;
  // Clears the charms and the count along with setting the error, so a caller never receives part
  // of a file that failed on a later line.
  auto fail = [&check](std::string why) {
    check.Error = std::move(why);
    check.New.clear();
    check.AlreadyOwned = 0;
    return check;
  };
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The header comparison below is exact, so the mark has to go first. A text shorter than three
  // bytes simply fails the comparison, and nothing is removed.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);

  std::vector<CsvRecord> records;
  CsvError syntax;
  if (!ParseCsv(text, records, syntax)) {
    // Gives the bare column number instead of calling Where: the header is not verified yet, and a
    // malformed line may have more than eight fields.
    return fail("第" + std::to_string(syntax.Line) + "行第" + std::to_string(syntax.Field) +
                "列：" + FaultText(syntax.Fault));
  }
  // Spreadsheet programs on Chinese Windows save CSV in GBK. Such a file is known by its header
  // line; its fields are already the store's GBK. (No GBK byte is a comma, a quote or a line
  // break, so the same parser splits it.)
  const bool gbkFile = !records.empty() && records.front().Fields == GbkColumns();
  if (records.empty() || (!gbkFile && records.front().Fields != CharmFileColumns())) {
    std::string expected;
    for (size_t i = 0; i < kColumnCount; ++i)
      expected += std::string(i ? "," : "") + kColumnsGbk[i];
    return fail("第1行：不是守护石文件，第一行应当是“" + expected + "”");
  }

  // Starts with the owned charms and grows with each accepted line, which is how a repeat within
  // the file is found too.
  std::vector<CharmKey> known;
  for (const StoredCharm& charm : owned) {
    const StoneSpec& s = charm.Stone;
    known.emplace_back(charm.Name, AtoI(s.StoneLevel), s.SlotNum, s.SkillRankID1, s.SkillRankPoint1,
                       s.SkillRankID2, s.SkillRankPoint2);
  }
  int inUseLine = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    // An empty last line (a file that ends in two line breaks) holds no charm.
    if (record.Fields.size() == 1 && record.Fields[0].empty()) continue;
    // Must come before the columns are indexed, and after the empty-line test, since an empty line
    // has one field and would be refused here.
    if (record.Fields.size() != kColumnCount) {
      return fail("第" + std::to_string(record.Line) + "行：应有" + std::to_string(kColumnCount) +
                  "列，这一行有" + std::to_string(record.Fields.size()) + "列");
    }
    std::vector<std::string> gbk(kColumnCount);
    for (size_t c = 0; c < kColumnCount; ++c) {
      const std::string& field = record.Fields[c];
      if (gbkFile) {
        std::string utf8;  // only to learn that the field is GBK
        if (!TryLocalToUtf8(field, utf8)) return fail(Where(record.Line, c + 1) + "不是GBK文本");
        gbk[c] = field;
      } else if (!TryUtf8ToLocal(field, gbk[c])) {
        return fail(Where(record.Line, c + 1) + "不是UTF-8文本，或含有GBK无法表示的字符");
      }
    }
    const CharmGrade* grade = catalogue.FindCharmGradeByName(gbk[1]);
    if (!grade) return fail(Where(record.Line, 2) + "没有这个守护石：" + gbk[1]);
    const SkillSystem* systems[2] = {catalogue.FindSkillSystemByName(gbk[3]),
                                     catalogue.FindSkillSystemByName(gbk[5])};
    for (size_t i = 0; i < 2; ++i) {
      // i = 0 gives index 3 and i = 1 gives index 5, the two skill columns. A null system is
      // accepted only where the field says 无.
      const size_t c = 3 + 2 * i;
      if (gbk[c] != kNoSystem && !systems[i]) {
        return fail(Where(record.Line, c + 1) + "没有这个技能系统：" + gbk[c]);
      }
    }
    ImportedCharm charm;
    // The escaping apostrophe is removed first, so the charm rules judge the name that will really
    // be stored.
    charm.Texts = {NameOfField(gbk[0]), gbk[1], gbk[2], gbk[3], gbk[4], gbk[5], gbk[6]};
    const CharmRefusal refusal = CheckCharmFields(catalogue, charm.Texts);
    if (!refusal.Text.empty())
      return fail(Where(record.Line, ColumnOf(refusal.Field)) + refusal.Text);
    if (gbk[7] != "0" && gbk[7] != "1") return fail(Where(record.Line, 8) + "只能是1或0");
    charm.InUse = gbk[7] == "1";
    // Runs before the duplicate test, so a line later skipped as already owned still counts
    // towards the single charm in use. inUseLine is 0 until a mark is seen.
    if (charm.InUse) {
      if (inUseLine != 0) {
        return fail(Where(record.Line, 8) + "只能有一个守护石在使用中，第" +
                    std::to_string(inUseLine) + "行已经是");
      }
      inUseLine = record.Line;
    }
    auto systemId = [](const SkillSystem* system) { return system ? system->Id : 0; };
    // The fields must be in the same order as in the keys built from `owned`. A missing system
    // becomes 0, the ID that stored charms use for none.
    const CharmKey key(charm.Texts.Name, grade->Id, AtoI(charm.Texts.Slots), systemId(systems[0]),
                       AtoI(charm.Texts.Points1), systemId(systems[1]), AtoI(charm.Texts.Points2));
    if (std::find(known.begin(), known.end(), key) != known.end()) {
      ++check.AlreadyOwned;
      continue;
    }
    known.push_back(key);
    check.New.push_back(std::move(charm));
  }
  return check;
}

}  // namespace vexa
