// save_bytes' x-path header over any value: the percent-decoding agrees with
// a plain reading of its rule and always yields valid UTF-8, and a path that
// no save dialog answered is refused without a file being written.
#include <cstring>
#include <string>

#include "fuzz.hpp"
#include "qv/app/files.hpp"
#include "qv/utf8.hpp"

namespace {

// The rule as written: "%" and two hex digits become that byte, anything
// else passes through.
std::string reference_decode(std::string_view v) {
    auto hex = [](char c) { return std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != '\0'; };
    auto value = [](char c) {
        return c <= '9' ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
    };
    std::string out;
    std::size_t i = 0;
    while (i < v.size()) {
        if (v[i] == '%' && v.size() - i >= 3 && hex(v[i + 1]) && hex(v[i + 2])) {
            out.push_back(static_cast<char>(value(v[i + 1]) * 16 + value(v[i + 2])));
            i += 3;
        } else {
            out.push_back(v[i]);
            i += 1;
        }
    }
    return out;
}

bool usable(std::string_view v) {
    for (unsigned char c : v) {
        if (c != '\t' && (c < 32 || c > 126)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = qv::fuzz::text(data, size);
    const std::string decoded = qv::app::percent_decode_path(value);
    QV_FUZZ_CHECK(qv::is_valid_utf8(decoded));
    QV_FUZZ_CHECK(decoded == qv::utf8_lossy(reference_decode(value)));

    // No path was ever granted here, so nothing can be written.
    static qv::app::AppState state;
    qv::app::CommandRequest request{"save_bytes", qv::Bytes{1, 2, 3}, {{"X-Path", std::string(value)}}};
    const auto reply = qv::app::save_bytes(state, request);
    QV_FUZZ_CHECK(!reply.ok);
    const auto& message = reply.value.get_ref<const std::string&>();
    if (usable(value)) {
        QV_FUZZ_CHECK(message == "refusing to write " + decoded + ": the path was not chosen in a save dialog");
    } else {
        QV_FUZZ_CHECK(message == "missing x-path header");
    }
    return 0;
}
