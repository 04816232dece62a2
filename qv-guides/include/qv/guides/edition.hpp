#pragma once
// The national edition of the open pack, kept per thread while a guide is
// built: maps, projections and links read it instead of being handed it.
#include <cstdint>
#include <string_view>

namespace qv::guides {

enum class Edition : std::uint8_t {
    US = 0,
    CA = 1,
    AU = 2,
    UK = 3,
    NZ = 4,
    PT = 5,
    IE = 6,
    MX = 7,
    JP = 8,
    ZA = 9,
    FR = 10,
    IT = 11,
};

// Stores the edition named by its two-letter code (exact, upper case) for the
// calling thread; any other text means the US edition.
void set_thread_edition(std::string_view code);

// The calling thread's edition; US where none was ever stored.
Edition current_edition();

}  // namespace qv::guides
