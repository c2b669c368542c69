/*
 * Maps part and resistance indexes to their labels, and part labels back to indexes.
 */
#include "store/shared_types.h"

#include "store/gbk_literals.h"

namespace vexa {
namespace {

// Returned by reference for an index out of range, such as PartLabel(5), so it has to outlive the
// call.
const std::string kNoLabel;

}  // namespace

const std::string& PartLabel(int part) {
  static const std::string kLabels[kPartCount] = {"头部", "身体", "腕部", "腰部", "腿部"};
  return part >= 0 && part < kPartCount ? kLabels[part] : kNoLabel;
}

int PartOfLabel(const std::string& label) {
  // Only valid parts are compared, so an empty label gives -1.
  for (int part = 0; part < kPartCount; ++part) {
    if (label == PartLabel(part)) return part;
  }
  return -1;
}

const std::string& ResistanceLabel(int resistance) {
  static const std::string kLabels[kResistanceCount] = {"火", "水", "冰", "雷", "龙"};
  return resistance >= 0 && resistance < kResistanceCount ? kLabels[resistance] : kNoLabel;
}

}  // namespace vexa
