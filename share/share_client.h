// Posting a share request and reading the service's answer, with libcurl.
//
// The exchange is bounded: a connect time-out, a total time-out and a cap on the answer's size
// mean that a dead, slow or hostile service can neither hang the program nor fill its memory.
// It can also be cancelled, which ends it within a few tens of milliseconds.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "share/share_settings.h"
#include "transfer/share_form.h"

namespace vexa {

struct ShareLimits {
  long ConnectTimeoutMs = 3000;
  long TotalTimeoutMs = 8000;
  size_t MaxAnswerBytes = 16 * 1024;
};

// Why an exchange gave no usable answer, as far as the client can tell.
enum class ShareFailure {
  None,           // the service answered (what it answered is another matter)
  CannotConnect,  // no connection to the service: refused, unknown host, or none in time
  NoAnswer,       // connected, but no whole answer within the time limit
  BadAnswer,      // an answer too long, cut short, or not UTF-8 text
  Cancelled,
};

struct ShareExchange {
  long Status = 0;             // the HTTP status; 0 when none came
  std::string Answer;          // UTF-8: the body of a 200 answer, its line feeds removed
  std::string TransportError;  // why the exchange broke off; empty when it completed
  ShareFailure Failure = ShareFailure::None;
};

// POSTs `body` to `address` (an http address) as application/x-www-form-urlencoded with the
// user agent "session" and the proxy the environment names; follows no redirect. On a
// transport failure the answer is empty: a page address cut short is no page address. When
// `cancel` is given and becomes true, the exchange breaks off with the TransportError
// kShareCancelled. Any thread; reports nothing.
ShareExchange PostShareForm(const std::string& address, const std::string& body,
                            const ShareLimits& limits = {},
                            const std::atomic<bool>* cancel = nullptr);

inline constexpr const char* kShareCancelled = "cancelled";

struct ShareResult {
  std::string Answer;          // GBK; empty when nothing usable came back
  std::string TransportError;  // libcurl's words, for the command line
  long Status = 0;
  ShareFailure Failure = ShareFailure::None;
};

// The request body of one build: its form with the `mac` field from the ARP entry of the probe
// address of `settings`.
std::string ShareBody(const GameCatalogue& catalogue, const ShareSettings& settings,
                      ShareRequest request);

// Posts `body` to the service of `settings` and reads the answer. An answer that is not UTF-8
// counts as none. Any thread; reports nothing (see ReportStatus).
ShareResult ExchangeShare(const ShareSettings& settings, const std::string& body,
                          const ShareLimits& limits = {},
                          const std::atomic<bool>* cancel = nullptr);

// Says a status other than 200 as the bare number, before the caller says what the (empty)
// answer means. On the thread that may report.
void ReportStatus(const ShareResult& result);

// Shares one build and waits for the answer: ShareBody, ExchangeShare, ReportStatus.
ShareResult ShareBuild(const GameCatalogue& catalogue, const ShareSettings& settings,
                       ShareRequest request, const ShareLimits& limits = {});

enum class ShareOutcome { Published, TooFrequent, Failed };

// Why a share failed, in a line of Chinese (GBK) for the player: no connection to HOST:PORT, no
// answer within the time limit, what the service refused, or an answer that cannot be read.
// Empty for an answer that is not a failure.
std::string ShareFailureReason(const ShareResult& result, const ShareSettings& settings,
                               const ShareLimits& limits = {});

// The message of a failed share: "分享失败", then the reason on a line of its own.
std::string ShareFailedMessage(const ShareResult& result, const ShareSettings& settings,
                               const ShareLimits& limits = {});

// What an answer (GBK) means, compared byte for byte: "-2" too frequent, "-1" or empty failed,
// anything else the address of the published page.
ShareOutcome ClassifyAnswer(const std::string& answer);

}  // namespace vexa
