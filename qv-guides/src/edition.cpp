/*
 * Keeps the current edition separately for each thread and converts between editions and their
 * codes.
 */
#include "qv/guides/edition.hpp"

#include <array>

namespace qv::guides {
namespace {

// The position is the enum value, so the order must match Edition.
constexpr std::array<std::string_view, 12> kCodes = {"US", "CA", "AU", "UK", "NZ", "PT",
                                                     "IE", "MX", "JP", "ZA", "FR", "IT"};

thread_local Edition thread_edition = Edition::US;

}  // namespace

Edition edition_from_code(std::string_view code) {
    // Skips US, since no match returns it anyway.
    for (std::size_t i = 1; i < kCodes.size(); ++i) {
        if (kCodes[i] == code) return static_cast<Edition>(i);
    }
    return Edition::US;
}

std::string_view edition_code(Edition edition) {
    auto i = static_cast<std::size_t>(edition);
    return i < kCodes.size() ? kCodes[i] : kCodes[0];
}

void set_thread_edition(std::string_view code) { thread_edition = edition_from_code(code); }

Edition current_edition() { return thread_edition; }

}  // namespace qv::guides
