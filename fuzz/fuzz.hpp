#pragma once
// What every fuzz target shares: the libFuzzer entry point and a check that
// turns a broken property into a crash the fuzzer keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace qv::fuzz {

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qv::fuzz

#define QV_FUZZ_CHECK(cond) \
    do {                    \
        if (!(cond)) ::qv::fuzz::broken(#cond, __FILE__, __LINE__); \
    } while (false)
