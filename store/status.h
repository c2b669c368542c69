// Status and Result<T>: how the project's own code says that something failed. A Status is ok,
// or a code with a message for the player or the operator (GBK inside the program, as every
// text is). A Result<T> holds a value or the Status that explains why there is none. Both must
// be looked at: dropping one is a compile warning.
//
// The data store's operations that the program's file formats define (CMatchDatabase) keep
// their own convention: 0 or 1, with the failure already told through the reporter.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vexa {

enum class StatusCode {
  kOk,
  kInvalid,   // the input is not what the operation takes (a request, a code, a file's text)
  kNotFound,  // nothing has that name or number
  kCorrupt,   // stored data is damaged or of a shape this program does not read
  kIoError,   // the file system or the database failed
  kBusy,      // another party holds what is needed; trying again later may work
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  static Status Ok() { return {}; }
  static Status Invalid(std::string message) { return {StatusCode::kInvalid, std::move(message)}; }
  static Status NotFound(std::string message) {
    return {StatusCode::kNotFound, std::move(message)};
  }
  static Status Corrupt(std::string message) { return {StatusCode::kCorrupt, std::move(message)}; }
  static Status IoError(std::string message) { return {StatusCode::kIoError, std::move(message)}; }
  static Status Busy(std::string message) { return {StatusCode::kBusy, std::move(message)}; }

  bool IsOk() const { return code_ == StatusCode::kOk; }
  StatusCode Code() const { return code_; }
  const std::string& Message() const { return message_; }

  bool operator==(const Status&) const = default;

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}

  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts, as returning it reads
  // `failure` must not be ok.
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT

  bool IsOk() const { return value_.has_value(); }
  const Status& GetStatus() const { return status_; }
  const std::string& Message() const { return status_.Message(); }

  // The value; only when IsOk() (std::bad_optional_access otherwise: a fault of the caller).
  const T& Value() const& { return value_.value(); }
  T& Value() & { return value_.value(); }
  T&& Value() && { return std::move(value_.value()); }
  const T& operator*() const& { return Value(); }
  T& operator*() & { return Value(); }
  const T* operator->() const { return &Value(); }
  T* operator->() { return &Value(); }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace vexa
