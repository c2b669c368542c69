/*
 * Writes a search request as JSON text, reads such a text back under checks, and words a request
 * as one line for lists. Writer and reader must agree on field names and rank names: a field
 * renamed on one side only is taken as absent and silently falls back to its default. The reader
 * starts from a default SearchRequest and overwrites only what it finds, which is why the writer
 * may leave out unset floors. Skill names are GBK in memory and UTF-8 in the text, converted as
 * each list is written or read.
 */
#include "transfer/search_request.h"

#include <nlohmann/json.hpp>

#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/gbk_literals.h"
#include "views/filters_text.h"
#include "views/results.h"

namespace vexa {
namespace {

constexpr int kRequestVersion = 1;

using Json = nlohmann::json;

const char* const kResistanceNames[kResistanceCount] = {"fire", "water", "ice", "thunder",
                                                        "dragon"};

// Reads `name` of `object` when present: false (with `why` set) when it is there but of the
// wrong kind or outside [low, high].
bool ReadInt(const Json& object, const char* name, int low, int high, int& value,
             std::string& why) {
  // An absent field is a success that leaves `value` alone, so the caller's default stands. The
  // test has to come first because operator[] on a const object needs a key that exists.
  if (!object.contains(name)) return true;
  const Json& field = object[name];
  // The range is checked as long long before narrowing to int: a weaponSlots of 4294967297 is
  // refused here, where an int would have held 1.
  if (!field.is_number_integer() || field.get<long long>() < low || field.get<long long>() > high) {
    why = std::string(name) + "不是" + std::to_string(low) + "到" + std::to_string(high) + "的整数";
    return false;
  }
  value = field.get<int>();
  return true;
}

bool ReadBool(const Json& object, const char* name, bool& value, std::string& why) {
  if (!object.contains(name)) return true;
  if (!object[name].is_boolean()) {
    why = std::string(name) + "不是true或false";
    return false;
  }
  value = object[name].get<bool>();
  return true;
}

// Skill names written in UTF-8, each the name of a catalogue skill.
bool ReadSkills(const GameCatalogue& catalogue, const Json& object, const char* name,
                std::vector<std::string>& names, std::string& why) {
  // Unlike ReadInt and ReadBool, an absent list still empties `names`. After a failure `names`
  // keeps the items read so far, so it is not to be used then.
  names.clear();
  if (!object.contains(name)) return true;
  const Json& list = object[name];
  if (!list.is_array() || list.size() > static_cast<size_t>(kMaxRequestedSkills)) {
    why = std::string(name) + "不是技能名的列表";
    return false;
  }
  for (const Json& item : list) {
    std::string gbk;
    // Conversion comes before the look-up because the catalogue is asked by GBK name; a name that
    // cannot be converted is refused as a malformed list.
    if (!item.is_string() || !TryUtf8ToLocal(item.get<std::string>(), gbk)) {
      why = std::string(name) + "不是技能名的列表";
      return false;
    }
    if (!catalogue.FindSkill(gbk)) {
      why = "游戏数据里没有技能" + gbk;
      return false;
    }
    names.push_back(gbk);
  }
  return true;
}

Json SkillList(const std::vector<std::string>& names) {
  Json list = Json::array();
  for (const std::string& name : names) {
    std::string utf8;
    if (TryLocalToUtf8(name, utf8)) list.push_back(utf8);
  }
  return list;
}

}  // namespace

// The position of a name is the numeric value of its RankKey, which RankKeyName and RankKeyNamed
// both rely on: "fire" is at index 4 and becomes the key of value 4. A new key needs its name at
// the matching place.
const std::vector<std::string>& RankKeyNames() {
  static const std::vector<std::string> names = {"defence",     "final-defence", "free-slots",
                                                 "decorations", "fire",          "water",
                                                 "ice",         "thunder",       "dragon"};
  return names;
}

const std::string& RankKeyName(RankKey key) { return RankKeyNames()[static_cast<size_t>(key)]; }

bool RankKeyNamed(const std::string& name, RankKey& key) {
  const std::vector<std::string>& names = RankKeyNames();
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == name) {
      key = static_cast<RankKey>(k);
      return true;
    }
  }
  return false;
}

std::string RequestText(const SearchRequest& request) {
  const MatchCondition& c = request.Condition;
  Json out;
  out["version"] = kRequestVersion;
  out["skills"] = SkillList(c.SkillNames);
  out["weaponSlots"] = c.WeaponSlotNum;
  out["autoWeaponSlots"] = c.AutoWeaponSlots;
  out["noDecorations"] = c.NoDecorations;
  out["rarity"] = c.RareLevelCap;
  out["occupation"] = c.Occupation;
  out["sex"] = c.Sex;
  // AllCharms outranks UseStone, so a request with both set is written as "all".
  out["charm"] = c.AllCharms ? "all" : c.UseStone ? "in-use" : "none";
  out["excludeArena"] = c.ExcludeArena != 0;
  out["noNegative"] = c.Filters.AvoidNegative;
  out["avoid"] = SkillList(c.Filters.AvoidSkillNames);
  if (c.Filters.MinDefence != ResultFilters::kNoFloor) out["minDefence"] = c.Filters.MinDefence;
  Json floors = Json::object();
  for (int r = 0; r < kResistanceCount; ++r) {
    if (c.Filters.MinResistance[r] != ResultFilters::kNoFloor) {
      floors[kResistanceNames[r]] = c.Filters.MinResistance[r];
    }
  }
  out["minResistance"] = floors;
  // Key is written only when the ranking is not SearchOrder; under SearchOrder it is dropped and
  // reads back as the default Key.
  out["rank"] = request.Ranking == SearchRanking::SearchOrder ? "order" : RankKeyName(request.Key);
  return out.dump();
}

Result<SearchRequest> ReadRequestText(const GameCatalogue& catalogue, const std::string& text) {
  // With exceptions off, malformed text yields a discarded value, which the next test refuses
  // along with non-objects and a version that is missing, not an integer or below 1.
  const Json in = Json::parse(text, nullptr, false);
  if (in.is_discarded() || !in.is_object() || !in.contains("version") ||
      !in["version"].is_number_integer() || in["version"].get<long long>() < 1) {
    return Status::Invalid("不是保存的搜索条件");
  }
  SearchRequest request;
  MatchCondition& c = request.Condition;
  std::string why;
  bool excludeArena = c.ExcludeArena != 0;
  // The && chain stops at the first field that fails, so `why` holds that field's reason and later
  // fields are not looked at.
  const bool read = ReadSkills(catalogue, in, "skills", c.SkillNames, why) &&
                    ReadInt(in, "weaponSlots", 0, 3, c.WeaponSlotNum, why) &&
                    ReadBool(in, "autoWeaponSlots", c.AutoWeaponSlots, why) &&
                    ReadBool(in, "noDecorations", c.NoDecorations, why) &&
                    ReadInt(in, "rarity", 1, kHighestRarity, c.RareLevelCap, why) &&
                    ReadInt(in, "occupation", 0, 1, c.Occupation, why) &&
                    ReadInt(in, "sex", 0, 1, c.Sex, why) &&
                    ReadBool(in, "excludeArena", excludeArena, why) &&
                    ReadBool(in, "noNegative", c.Filters.AvoidNegative, why) &&
                    ReadSkills(catalogue, in, "avoid", c.Filters.AvoidSkillNames, why) &&
                    ReadInt(in, "minDefence", 0, 100000, c.Filters.MinDefence, why);
  if (!read) return Status::Invalid("搜索条件有误：" + why);
  c.ExcludeArena = excludeArena ? 1 : 0;
  if (c.SkillNames.size() > static_cast<size_t>(kMaxPickedSkills)) {
    return Status::Invalid("搜索条件有误：技能多于6个");
  }
  if (in.contains("minResistance")) {
    const Json& floors = in["minResistance"];
    if (!floors.is_object()) return Status::Invalid("搜索条件有误：minResistance不是对象");
    for (int r = 0; r < kResistanceCount; ++r) {
      if (!ReadInt(floors, kResistanceNames[r], -1000, 1000, c.Filters.MinResistance[r], why)) {
        return Status::Invalid("搜索条件有误：" + why);
      }
    }
  }
  const std::string charm = in.value("charm", std::string("in-use"));
  if (charm != "in-use" && charm != "none" && charm != "all") {
    return Status::Invalid("搜索条件有误：charm不是in-use、none或all");
  }
  // "all" sets UseStone as well as AllCharms, and a text without the field counts as "in-use".
  c.UseStone = charm == "none" ? 0 : 1;
  c.AllCharms = charm == "all";
  const std::string rank = in.contains("rank") && in["rank"].is_string()
                               ? in["rank"].get<std::string>()
                               : std::string("order");
  if (rank != "order") {
    if (!RankKeyNamed(rank, request.Key)) {
      return Status::Invalid("搜索条件有误：不认识的排列方式");
    }
    // Every named key goes with the Defence ranking, and Key tells them apart: "fire" gives
    // Ranking Defence with the key of value 4.
    request.Ranking = SearchRanking::Defence;
  }
  return request;
}

std::string RequestSummary(const SearchRequest& request) {
  const MatchCondition& c = request.Condition;
  std::string text;
  for (const std::string& name : c.SkillNames) text += (text.empty() ? "" : "＋") + name;
  std::vector<std::string> options;
  // NoDecorations is tested first and hides the weapon-slot setting, so the summary names just one
  // of the three even when AutoWeaponSlots is set too.
  if (c.NoDecorations) {
    options.push_back("不使用装饰品");
  } else if (c.AutoWeaponSlots) {
    options.push_back("武器孔自动");
  } else {
    options.push_back("武器孔" + std::to_string(c.WeaponSlotNum));
  }
  if (c.RareLevelCap < kHighestRarity) options.push_back(std::to_string(c.RareLevelCap) + "星以下");
  if (c.Occupation == 1) options.push_back("射手");
  if (c.Sex == 0) options.push_back("女");
  if (c.AllCharms) {
    options.push_back("全部护石");
  } else if (!c.UseStone) {
    options.push_back("不用护石");
  }
  if (!c.ExcludeArena) options.push_back("含竞技场装备");
  if (c.Filters.AvoidNegative) options.push_back("不要负面技能");
  if (const std::string filters = FiltersSummary(c.Filters); !filters.empty()) {
    options.push_back(filters);
  }
  if (request.Ranking == SearchRanking::Defence) {
    options.push_back(SearchKindLabel(request.Ranking, request.Key));
  }
  // With skills A and B, two weapon slots and nothing else to mention, the line is A＋B，武器孔2.
  for (const std::string& option : options) text += "，" + option;
  return text;
}

}  // namespace vexa
