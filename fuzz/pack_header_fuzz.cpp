// read_pack_header over any bytes: no crash, and a header it accepts says
// what the container rules promise and survives being written again.
#include "fuzz.hpp"
#include "qv/pack.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qv::ByteView file(data, size);
    auto read = qv::read_pack_header(file);
    if (!read) {
        const auto& m = read.error().message;
        QV_FUZZ_CHECK(m == qv::kNotAPack || m == qv::kTruncatedPack || m == qv::kBadPackHeader);
        QV_FUZZ_CHECK(read.error().cause.empty());
        return 0;
    }
    const std::size_t len = static_cast<std::size_t>(data[8]) | static_cast<std::size_t>(data[9]) << 8 |
                            static_cast<std::size_t>(data[10]) << 16 | static_cast<std::size_t>(data[11]) << 24;
    QV_FUZZ_CHECK(read->body_offset == 12 + len);
    QV_FUZZ_CHECK(size >= read->body_offset + 24);

    // The header written out by the pack tool reads back the same.
    const std::string again = qv::pack_header_json(read->header);
    const qv::Bytes body(24, 0);
    const qv::Bytes rewritten = qv::assemble_pack(again, body);
    auto reread = qv::read_pack_header(rewritten);
    QV_FUZZ_CHECK(reread.has_value());
    QV_FUZZ_CHECK(reread->header == read->header);
    return 0;
}
