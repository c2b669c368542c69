// The share request: a build turned into the form-encoded body that the share service takes.
// Field order, prefixes and texts are the service's protocol; every text value is UTF-8,
// percent-encoded (UrlEncode).
#pragma once

#include <string>

#include "store/build.h"

namespace vexa {

class GameCatalogue;

struct ShareRequest {
  std::string Remark;                                 // GBK, as typed in the share dialog
  std::string Author;                                 // GBK
  Build Value;                                        // sex and occupation are not sent
  std::string HardwareAddress = "00-00-00-00-00-00";  // the `mac` field, sent as it is
};

// The whole body, the final "\r\n" included, from the build's summary (the parts' skills in
// part order).
std::string BuildShareForm(const GameCatalogue& catalogue, const ShareRequest& request);

}  // namespace vexa
