#pragma once
// The pack file container: "QVPACK01", a 32-bit little-endian header length,
// the JSON header, then the zstd-compressed SQLite database image.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/sqlite.hpp"

namespace qv {

using Bytes = std::vector<unsigned char>;
using ByteView = std::span<const unsigned char>;

inline constexpr std::string_view kPackMagic = "QVPACK01";

inline constexpr std::string_view kNotAPack = "not a Quorvel data pack";
inline constexpr std::string_view kTruncatedPack = "truncated pack";
inline constexpr std::string_view kBadPackHeader = "bad pack header";
inline constexpr std::string_view kBadPackBody = "bad pack body";
inline constexpr std::string_view kPackChecksumMismatch = "pack checksum mismatch";

struct PackHeader {
    std::uint32_t format = 0;
    std::uint16_t year = 0;
    std::string pack_id;
    std::string created_at;
    std::string plaintext_sha256;
    bool operator==(const PackHeader&) const = default;
};

struct HeaderRead {
    PackHeader header;
    std::size_t body_offset = 0;  // 12 + header length
};

// Checks the magic and length and parses the header strictly. Looks at the
// body only through the length test.
Result<HeaderRead> read_pack_header(ByteView file);

// The container's database image: the header checks, then the body
// decompressed (every zstd frame in it) and its SHA-256 compared with the
// header's plaintext_sha256.
Result<Bytes> container_image(ByteView file);

// An installed pack's database, read-only: the steps of container_image, then
// the image deserialized without a further copy.
Result<Db> open_pack_container(ByteView file);

// Opens a database image as the "main" schema of a new in-memory connection.
// SQLite gets its own copy of the bytes; the caller's can be dropped at once.
Result<Db> open_pack_image(ByteView image, bool read_only);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_hex(ByteView bytes);

// Writing containers, for the pack tool and the tests.
std::string pack_header_json(const PackHeader& header);
Result<Bytes> zstd_compress(ByteView data, int level);
Bytes assemble_pack(std::string_view header_json, ByteView body);

inline ByteView as_bytes(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

}  // namespace qv
