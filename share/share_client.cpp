#include "share/share_client.h"

#include <memory>
#include <utility>

#include "share/curl_library.h"
#include "share/hardware_address.h"
#include "store/encoding.h"
#include "store/gbk_literals.h"
#include "store/report.h"

namespace vexa {
namespace {

// Shared by PostShareForm and Receive through libcurl's context pointer. TooLong records why a
// transfer was stopped, since libcurl itself would report only a write error.
struct Reception {
  std::string Body;
  size_t Limit = 0;
  bool TooLong = false;
};

size_t Receive(char* data, size_t size, size_t count, void* context) {
  auto* reception = static_cast<Reception*>(context);
  const size_t bytes = size * count;
  // Checked before appending, so Body never exceeds Limit. With a limit of 1000 and 900 bytes
  // held, a block of 200 is refused whole.
  if (reception->Body.size() + bytes > reception->Limit) {
    reception->TooLong = true;
    return 0;  // ends the transfer
  }
  reception->Body.append(data, bytes);
  return bytes;
}

// How long one wait for the transfer lasts before the cancel flag is looked at again.
constexpr int kCancelCheckMs = 25;

// Runs the transfer of `handle` to its end, or until `cancel` becomes true (then
// CURLE_ABORTED_BY_CALLBACK).
CURLcode Perform(const CurlLibrary& c, CURL* handle, const std::atomic<bool>* cancel) {
  if (!cancel) return c.EasyPerform(handle);
  std::unique_ptr<CURLM, decltype(c.MultiCleanup)> multi(c.MultiInit(), c.MultiCleanup);
  if (!multi || c.MultiAddHandle(multi.get(), handle) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (int running = 1; running;) {
    if (cancel->load()) break;
    if (c.MultiPerform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    int left = 0;
    while (CURLMsg* message = c.MultiInfoRead(multi.get(), &left)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    if (running) c.MultiPoll(multi.get(), nullptr, 0, kCancelCheckMs, nullptr);
  }
  c.MultiRemoveHandle(multi.get(), handle);
  return result;
}

ShareFailure FailureOf(const CurlLibrary& c, CURLcode rc, CURL* handle, bool cancelled,
                       bool tooLong) {
  if (rc == CURLE_OK) return ShareFailure::None;
  if (cancelled) return ShareFailure::Cancelled;
  if (tooLong) return ShareFailure::BadAnswer;
  curl_off_t connectedAfter = 0;
  c.EasyGetinfo(handle, CURLINFO_CONNECT_TIME_T, &connectedAfter);
  switch (rc) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ShareFailure::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return connectedAfter > 0 ? ShareFailure::NoAnswer : ShareFailure::CannotConnect;
    default:
      return connectedAfter > 0 ? ShareFailure::BadAnswer : ShareFailure::CannotConnect;
  }
}

}  // namespace

ShareExchange PostShareForm(const std::string& address, const std::string& body,
                            const ShareLimits& limits, const std::atomic<bool>* cancel) {
  ShareExchange exchange;
  std::string unloaded;
  const CurlLibrary* library = LoadCurlLibrary(unloaded);
  if (!library) {
    exchange.TransportError = unloaded;
    return exchange;
  }
  const CurlLibrary& curlLib = *library;
  std::unique_ptr<CURL, decltype(curlLib.EasyCleanup)> curl(curlLib.EasyInit(),
                                                            curlLib.EasyCleanup);
  if (!curl) {
    exchange.TransportError = "the HTTP client could not start";
    return exchange;
  }
  std::unique_ptr<curl_slist, decltype(curlLib.SlistFreeAll)> headers(
      curlLib.SlistAppend(nullptr, "Content-Type: application/x-www-form-urlencoded"),
      curlLib.SlistFreeAll);
  Reception reception;
  reception.Limit = limits.MaxAnswerBytes;
  char error[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curlLib.EasySetopt(handle, CURLOPT_URL, address.c_str());
  curlLib.EasySetopt(handle, CURLOPT_PROTOCOLS_STR, "http");
  curlLib.EasySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curlLib.EasySetopt(handle, CURLOPT_NOSIGNAL, 1L);
  curlLib.EasySetopt(handle, CURLOPT_USERAGENT, "session");
  curlLib.EasySetopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curlLib.EasySetopt(handle, CURLOPT_POST, 1L);
  curlLib.EasySetopt(handle, CURLOPT_POSTFIELDS, body.data());
  curlLib.EasySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curlLib.EasySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.ConnectTimeoutMs);
  curlLib.EasySetopt(handle, CURLOPT_TIMEOUT_MS, limits.TotalTimeoutMs);
  curlLib.EasySetopt(handle, CURLOPT_WRITEFUNCTION, &Receive);
  curlLib.EasySetopt(handle, CURLOPT_WRITEDATA, &reception);
  curlLib.EasySetopt(handle, CURLOPT_ERRORBUFFER, error);

  const CURLcode rc = Perform(curlLib, handle, cancel);
  curlLib.EasyGetinfo(handle, CURLINFO_RESPONSE_CODE, &exchange.Status);
  exchange.Failure = FailureOf(curlLib, rc, handle, cancel && cancel->load(), reception.TooLong);
  if (rc != CURLE_OK) {
    exchange.TransportError =
        cancel && cancel->load() ? std::string(kShareCancelled)
        : reception.TooLong
            ? "the answer is longer than " + std::to_string(limits.MaxAnswerBytes) + " bytes"
        : error[0] ? std::string(error)
                   : std::string(curlLib.EasyStrerror(rc));
    return exchange;
  }
  if (exchange.Status != 200) return exchange;
  // The answer is read line by line and the lines joined: every line feed goes, a carriage
  // return before it stays.
  for (const char c : reception.Body) {
    if (c != '\n') exchange.Answer += c;
  }
  return exchange;
}

std::string ShareBody(const GameCatalogue& catalogue, const ShareSettings& settings,
                      ShareRequest request) {
  // Replaces whatever address the request carried. The request is a copy, so the caller's own is
  // not changed.
  request.HardwareAddress = HardwareAddressOf(settings.ProbeAddress);
  return BuildShareForm(catalogue, request);
}

ShareResult ExchangeShare(const ShareSettings& settings, const std::string& body,
                          const ShareLimits& limits, const std::atomic<bool>* cancel) {
  const ShareExchange exchange = PostShareForm(settings.ShareAddress(), body, limits, cancel);
  ShareResult result;
  result.Status = exchange.Status;
  result.TransportError = exchange.TransportError;
  result.Failure = exchange.Failure;
  if (exchange.TransportError.empty() && exchange.Status != 200) return result;
  // An answer that is not UTF-8 (or holds what GBK cannot) is no page address.
  if (!TryUtf8ToLocal(exchange.Answer, result.Answer)) {
    // Cleared so that nothing of a failed conversion can be taken for an answer.
    result.Answer.clear();
    result.TransportError = "the answer is not UTF-8 text";
    result.Failure = ShareFailure::BadAnswer;
  }
  return result;
}

// Transport errors are left out here; ShareFailureReason gives the text for those.
void ReportStatus(const ShareResult& result) {
  if (result.TransportError.empty() && result.Status != 200) {
    ReportMessage(std::to_string(result.Status));
  }
}

ShareResult ShareBuild(const GameCatalogue& catalogue, const ShareSettings& settings,
                       ShareRequest request, const ShareLimits& limits) {
  const ShareResult result =
      ExchangeShare(settings, ShareBody(catalogue, settings, std::move(request)), limits);
  ReportStatus(result);
  return result;
}

// Any text other than the two codes and the empty answer counts as published. A result with
// another status than 200 has an empty Answer and so ends as Failed.
ShareOutcome ClassifyAnswer(const std::string& answer) {
  if (answer == "-2") return ShareOutcome::TooFrequent;
  if (answer.empty() || answer == "-1") return ShareOutcome::Failed;
  return ShareOutcome::Published;
}

// An empty result means that there is no reason to give, as for a published share or the answer
// "-2".
std::string ShareFailureReason(const ShareResult& result, const ShareSettings& settings,
                               const ShareLimits& limits) {
  switch (result.Failure) {
    case ShareFailure::CannotConnect:
      return "无法连接到分享服务 " + settings.Host + ":" + std::to_string(settings.Port) +
             "，请检查网络和 config.ini 中的分享服务设置";
    case ShareFailure::NoAnswer:
      // Whole seconds, rounded down: 2500 ms is shown as 2.
      return "分享服务 " + std::to_string(limits.TotalTimeoutMs / 1000) + " 秒内没有回应";
    case ShareFailure::BadAnswer:
      return "分享服务的回应无法读取";
    case ShareFailure::Cancelled:
      return "分享已取消";
    case ShareFailure::None:
      break;
  }
  if (result.Status == 503) return "分享服务繁忙或暂时不可用，请稍后再试";
  // Must precede the tests of the answer: an error status leaves it empty, and the user would be
  // told of an empty answer instead of the status.
  if (result.Status != 200) return "分享服务回应了错误 " + std::to_string(result.Status);
  if (result.Answer == "-1") return "分享服务不接受这个配装（回应 -1）";
  if (result.Answer.empty()) return "分享服务的回应是空的";
  return {};
}

std::string ShareFailedMessage(const ShareResult& result, const ShareSettings& settings,
                               const ShareLimits& limits) {
  const std::string reason = ShareFailureReason(result, settings, limits);
  return reason.empty() ? std::string("分享失败") : "分享失败\r\n" + reason;
}

}  // namespace vexa
