#pragma once
// The national edition of the open pack, kept per thread while a guide is built.
#include <cstdint>
#include <string_view>

namespace qv::guides {

enum class Edition : std::uint8_t { US, CA, AU, UK, NZ, PT, IE, MX, JP, ZA, FR, IT };

// The exact two-letter code; anything else (lower case, "GB", "USA", "") is US.
Edition edition_from_code(std::string_view code);
std::string_view edition_code(Edition edition);

// Stores the edition of `code` for the calling thread only; nothing resets it.
void set_thread_edition(std::string_view code);
// The calling thread's edition: US until set_thread_edition ran on this thread.
Edition current_edition();

}  // namespace qv::guides
