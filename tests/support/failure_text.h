#pragma once

#include <string>

#include "host/failure.h"

// The failure's message, or "" when there is none: tests compare it with a
// table's expected text.
inline std::string message_of(const MaybeFailure& problem) {
    return problem ? problem->message : "";
}

template <typename T>
std::string message_of(const Result<T>& result) {
    return result.ok() ? "" : result.failure().message;
}
