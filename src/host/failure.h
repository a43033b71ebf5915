#pragma once

#include <optional>
#include <string>
#include <utility>

// What went wrong, as the one line the player reads after "boxing: ": the
// file or thing it concerns, then the problem. Code that can fail returns
// std::optional<Failure> (none: it worked) or, when it also makes a value,
// Result<T>; the caller decides where the line is printed.
struct Failure {
    std::string message;
};

using MaybeFailure = std::optional<Failure>;

// A value, or the failure that stopped it from being made.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const Failure& failure() const { return *failure_; }

  private:
    std::optional<T> value_;
    std::optional<Failure> failure_;
};
