// The share request: a build turned into the form-encoded body that the share service takes.
// Field order, prefixes and texts are the service's protocol; every text value is UTF-8,
// percent-encoded (UrlEncode).
#pragma once

#include <array>
#include <string>

#include "store/shared_types.h"

namespace vexa {

class GameCatalogue;

struct ShareRequest {
  std::string Remark;                            // GBK, as typed in the share dialog
  std::string Author;                            // GBK
  std::array<std::string, kPartCount> EquipIDs;  // head..leg; "0" or an unknown ID: no piece
  StoneSpec Stone;
  int WeaponSlots = 0;
  DecoPlanEntries Plan;
  std::string HardwareAddress = "00-00-00-00-00-00";  // the `mac` field, sent as it is
};

// The whole body, the final "\r\n" included, from the build's summary (the parts' skills in
// part order). Pieces are sent with their catalogue ID written in decimal, so an ID text cannot
// add fields.
std::string BuildShareForm(const GameCatalogue& catalogue, const ShareRequest& request);

}  // namespace vexa
