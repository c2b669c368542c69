// What the fuzz targets share: a scratch directory per process and a quiet reporter.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/report.h"

namespace vexa::fuzz {

// A directory of this process, made on first use and emptied by the caller as needed.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return pattern + "/";
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The header row of an armour table's CSV source.
inline constexpr const char* kEquipHeader =
    "ID,Name,RareLevel,SlotNum,SkillRankID1,SkillRankID2,SkillRankID3,SkillRankID4,SkillRankID5,"
    "SkillRankPoint1,SkillRankPoint2,SkillRankPoint3,SkillRankPoint4,SkillRankPoint5,OriginDef,"
    "FinalDef,ResFire,ResWater,ResIce,ResBold,ResDragon,MaterialID1,MaterialID2,MaterialID3,"
    "MaterialID4,MaterialNum1,MaterialNum2,MaterialNum3,MaterialNum4,Occupatant,UseSex\n";

// Messages would flood the output; every one is still produced and passed here.
inline void SilenceReports() {
  static const bool installed = [] {
    InstallReporter([](const Message&) { return false; });
    return true;
  }();
  (void)installed;
}

// Stops the fuzzer with a finding when `condition` does not hold.
inline void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace vexa::fuzz
