// Posting a share request and reading the service's answer, with libcurl.
//
// The window waits for the exchange, so it is bounded: a connect time-out, a total time-out and
// a cap on the answer's size mean that a dead, slow or hostile service can neither hang the
// program nor fill its memory.
#pragma once

#include <cstddef>
#include <string>

#include "share/share_form.h"
#include "share/share_settings.h"

namespace vexa {

struct ShareLimits {
  long ConnectTimeoutMs = 3000;
  long TotalTimeoutMs = 8000;
  size_t MaxAnswerBytes = 16 * 1024;
};

struct ShareExchange {
  long Status = 0;             // the HTTP status; 0 when none came
  std::string Answer;          // UTF-8: the body of a 200 answer, its line feeds removed
  std::string TransportError;  // why the exchange broke off; empty when it completed
};

// POSTs `body` to `address` (an http address) as application/x-www-form-urlencoded with the
// user agent "session" and the proxy the environment names; follows no redirect. On a
// transport failure the answer is empty: a page address cut short is no page address.
ShareExchange PostShareForm(const std::string& address, const std::string& body,
                            const ShareLimits& limits = {});

struct ShareResult {
  std::string Answer;          // GBK; empty when nothing usable came back
  std::string TransportError;  // for the command line; the pages say "分享失败"
  long Status = 0;
};

// Shares one build: fills the `mac` field from the ARP entry of the probe address, builds the
// form, posts it to the service of `settings`, and reports a status other than 200 as the bare
// number (the caller then reports the empty answer). An answer that is not UTF-8 counts as
// none. UI thread; blocks for the exchange.
ShareResult ShareBuild(CMatchDatabase& db, const ShareSettings& settings, ShareRequest request,
                       const ShareLimits& limits = {});

enum class ShareOutcome { Published, TooFrequent, Failed };

// What an answer (GBK) means, compared byte for byte: "-2" too frequent, "-1" or empty failed,
// anything else the address of the published page.
ShareOutcome ClassifyAnswer(const std::string& answer);

}  // namespace vexa
