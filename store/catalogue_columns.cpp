/*
 * Maps a part index to its armour table; the order of the array fixes which index names which
 * table.
 */
#include "store/catalogue_columns.h"

#include "store/shared_types.h"

namespace vexa::catalogue_columns {

const char* EquipTable(int part) {
  static const char* const kTables[kPartCount] = {"Equip_Head", "Equip_Body", "Equip_Arm",
                                                  "Equip_Wst", "Equip_Leg"};
  return part >= 0 && part < kPartCount ? kTables[part] : nullptr;
}

}  // namespace vexa::catalogue_columns
