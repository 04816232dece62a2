#pragma once
// Errors are values: a message for the user (or a short technical phrase) and,
// separately, the cause it wraps. Commands answer `message` alone; start-up
// diagnostics print the whole chain.
#include <expected>
#include <string>
#include <utility>

namespace qv {

struct Error {
    std::string message;
    std::string cause;  // empty when there is none

    Error() = default;
    explicit Error(std::string msg, std::string why = {})
        : message(std::move(msg)), cause(std::move(why)) {}

    // "message: cause", for diagnostics on standard error.
    std::string describe() const { return cause.empty() ? message : message + ": " + cause; }
    bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message, std::string cause = {}) {
    return std::unexpected<Error>(Error(std::move(message), std::move(cause)));
}

}  // namespace qv
