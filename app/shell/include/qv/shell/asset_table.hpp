#pragma once
// The compiled-in table of the interface's files. The asset packer writes one
// of these (an index in C++ and the compressed bytes through .incbin); the
// shell serves it. Header-only so that the packer can share the layout.
#include <cstdint>
#include <span>
#include <string_view>

namespace qv::shell {

// Written in a page where a style element wants a nonce; the shell replaces
// every occurrence with a fresh nonce per answer.
inline constexpr std::string_view kStyleNoncePlaceholder = "__QV_STYLE_NONCE__";

struct AssetEntry {
    std::string_view key;          // "/index.html", "/assets/main-1a2b.js"
    std::uint64_t offset = 0;      // into the blob
    std::uint64_t size = 0;        // compressed (one brotli stream)
    std::uint64_t raw_size = 0;    // as served
    std::uint32_t inline_hash_first = 0;  // the page's inline scripts, in inline_hashes
    std::uint32_t inline_hash_count = 0;
    bool nonce_placeholder = false;       // the page holds kStyleNoncePlaceholder
};

struct AssetTable {
    std::span<const AssetEntry> entries;          // sorted by key, bytewise
    const unsigned char* blob = nullptr;
    std::span<const std::string_view> inline_hashes;  // "'sha256-…'" sources
    std::span<const std::string_view> script_hashes;  // of every script file
};

}  // namespace qv::shell
