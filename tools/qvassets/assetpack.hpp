#pragma once
// The pieces of the asset packer that tests reach directly.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/pack.hpp"

namespace qv::assets {

// A brotli stream of uncompressed meta-blocks: what a file that does not
// shrink is stored as.
Bytes brotli_stored_stream(ByteView raw);

// One brotli stream for the file: compressed at the quality, or stored when
// compression does not make it smaller (for files over 64 KiB: when a fast
// pass saves less than 2 %).
Result<Bytes> compress_asset(ByteView raw, int quality, bool text);

// The contents of the page's inline script elements (those without src), in
// document order, byte for byte.
std::vector<std::string> inline_scripts(std::string_view html);

// "'sha256-<base64>'": a script-src source that admits exactly these bytes.
std::string csp_sha256_source(ByteView bytes);

bool is_script_file(std::string_view key);
bool is_text_file(std::string_view key);

struct Source {
    std::string key;              // "/" + path relative to its folder, '/'-separated
    std::filesystem::path path;
};

// The files the table is built from: every file of dist when that folder
// exists; otherwise the pages (*.html at the top of pages_dir) and every file
// of public_dir. Sorted by key; a key met twice is an error.
Result<std::vector<Source>> collect_sources(const std::filesystem::path& dist_dir,
                                            const std::filesystem::path& pages_dir,
                                            const std::filesystem::path& public_dir);

}  // namespace qv::assets
