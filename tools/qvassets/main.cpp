// Builds the compiled-in asset table of the interface: each file compressed
// as one brotli stream, the bytes linked through .incbin, a sorted index in
// C++, and the script hashes the content security policy needs.
//
//   qvassets --out-dir DIR --name NAME [--dist DIR] [--pages DIR] [--public DIR] [--quality Q]
//
// Unchanged files (same size and modification time as in the previous run)
// reuse their compressed bytes; outputs are rewritten only when they change.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "assetpack.hpp"
#include "qv/file.hpp"
#include "qv/shell/asset_table.hpp"

namespace fs = std::filesystem;
using qv::Bytes;

namespace {

struct Packed {
    qv::assets::Source source;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    Bytes compressed;
    std::vector<std::string> inline_hashes;
    std::string script_hash;
    bool nonce = false;
    std::string error;
};

std::int64_t mtime_of(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    return ec ? 0 : static_cast<std::int64_t>(t.time_since_epoch().count());
}

// A C++ string literal for any bytes (octal escapes cannot run into the next
// character the way hex escapes can).
std::string literal(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

bool write_if_changed(const fs::path& path, std::string_view content) {
    if (auto old = qv::read_file(path); old && old->size() == content.size() &&
                                        std::equal(old->begin(), old->end(), content.begin(), content.end(),
                                                   [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
        return true;
    }
    if (auto r = qv::write_file_atomic(path, qv::as_bytes(content)); !r) {
        std::cerr << "qvassets: " << r.error().describe() << "\n";
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: qvassets --out-dir DIR --name NAME [--dist DIR] [--pages DIR] [--public DIR] [--quality 0-11]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dist, pages, pub, out_dir;
    std::string name;
    int quality = 11;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--dist") dist = value();
        else if (a == "--pages") pages = value();
        else if (a == "--public") pub = value();
        else if (a == "--out-dir") out_dir = value();
        else if (a == "--name") name = value();
        else if (a == "--quality") quality = std::atoi(value().c_str());
        else return usage();
    }
    if (out_dir.empty() || name.empty() || quality < 0 || quality > 11) return usage();
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            std::cerr << "qvassets: --name must be a C identifier\n";
            return 2;
        }
    }

    auto sources = qv::assets::collect_sources(dist, pages, pub);
    if (!sources) {
        std::cerr << "qvassets: " << sources.error().describe() << "\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    const fs::path blob_path = out_dir / (name + ".blob");
    const fs::path cache_path = out_dir / (name + ".cache.json");

    // What the previous run compressed, to skip unchanged files.
    std::map<std::string, nlohmann::json> cached;
    Bytes old_blob;
    if (auto c = qv::read_file(cache_path); c) {
        auto j = nlohmann::json::parse(c->begin(), c->end(), nullptr, false);
        if (j.is_object() && j.value("quality", -1) == quality) {
            if (auto b = qv::read_file(blob_path); b) {
                old_blob = std::move(*b);
                for (auto& e : j["entries"]) cached[e.value("key", "")] = e;
            }
        }
    }

    std::vector<Packed> packed(sources->size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < packed.size();) {
            Packed& p = packed[i];
            p.source = (*sources)[i];
            auto raw = qv::read_file(p.source.path);
            if (!raw) {
                p.error = "read " + p.source.path.string() + ": " + raw.error().message;
                continue;
            }
            p.size = raw->size();
            p.mtime = mtime_of(p.source.path);
            const std::string& key = p.source.key;
            if (key.ends_with(".html")) {
                std::string_view html(reinterpret_cast<const char*>(raw->data()), raw->size());
                for (const auto& s : qv::assets::inline_scripts(html)) {
                    p.inline_hashes.push_back(qv::assets::csp_sha256_source(qv::as_bytes(s)));
                }
                p.nonce = html.find(qv::shell::kStyleNoncePlaceholder) != std::string_view::npos;
            }
            if (qv::assets::is_script_file(key)) p.script_hash = qv::assets::csp_sha256_source(*raw);
            auto hit = cached.find(key);
            if (hit != cached.end() && hit->second.value("path", "") == p.source.path.string() &&
                hit->second.value("size", std::uint64_t{0}) == p.size && hit->second.value("mtime", std::int64_t{0}) == p.mtime) {
                auto off = hit->second.value("offset", std::uint64_t{0});
                auto len = hit->second.value("csize", std::uint64_t{0});
                if (off + len <= old_blob.size()) {
                    p.compressed.assign(old_blob.begin() + static_cast<std::ptrdiff_t>(off),
                                        old_blob.begin() + static_cast<std::ptrdiff_t>(off + len));
                    continue;
                }
            }
            auto c = qv::assets::compress_asset(*raw, quality, qv::assets::is_text_file(key));
            if (!c) {
                p.error = key + ": " + c.error().message;
                continue;
            }
            p.compressed = std::move(*c);
        }
    };
    std::vector<std::thread> pool;
    unsigned n = std::max(1U, std::min(16U, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < n; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();

    std::string blob;
    std::ostringstream index;
    std::set<std::string> script_hashes;
    std::vector<std::string> inline_hashes;
    nlohmann::json cache_entries = nlohmann::json::array();
    std::uint64_t raw_total = 0;
    index << "// Generated by qvassets; do not edit.\n"
          << "#include \"" << name << ".hpp\"\n\n"
          << "extern \"C\" const unsigned char " << name << "_blob[];\n\n"
          << "// The compressed bytes, linked as they are.\n"
          << "__asm__(\n"
          << "    \".section .rodata." << name << ",\\\"a\\\",@progbits\\n\"\n"
          << "    \".balign 16\\n\"\n"
          << "    \".global " << name << "_blob\\n\"\n"
          << "    \".type " << name << "_blob, @object\\n\"\n"
          << "    \"" << name << "_blob:\\n\"\n"
          << "    \".incbin \\\"" << fs::absolute(blob_path).string() << "\\\"\\n\"\n"
          << "    \".byte 0\\n\"\n"
          << "    \".size " << name << "_blob, . - " << name << "_blob\\n\"\n"
          << "    \".previous\\n\");\n\n"
          << "namespace {\n\nconstexpr qv::shell::AssetEntry kEntries[] = {\n";
    for (const auto& p : packed) {
        if (!p.error.empty()) {
            std::cerr << "qvassets: " << p.error << "\n";
            return 1;
        }
        std::uint64_t offset = blob.size();
        blob.append(reinterpret_cast<const char*>(p.compressed.data()), p.compressed.size());
        while (blob.size() % 4) blob.push_back('\0');
        index << "    {" << literal(p.source.key) << ", " << offset << "u, " << p.compressed.size() << "u, " << p.size
              << "u, " << inline_hashes.size() << "u, " << p.inline_hashes.size() << "u, "
              << (p.nonce ? "true" : "false") << "},\n";
        inline_hashes.insert(inline_hashes.end(), p.inline_hashes.begin(), p.inline_hashes.end());
        if (!p.script_hash.empty()) script_hashes.insert(p.script_hash);
        raw_total += p.size;
        cache_entries.push_back({{"key", p.source.key}, {"path", p.source.path.string()}, {"size", p.size},
                                 {"mtime", p.mtime}, {"offset", offset}, {"csize", p.compressed.size()}});
    }
    if (packed.empty()) index << "    {},\n";  // keeps the array well-formed; the span below is empty
    index << "};\n\nconstexpr std::string_view kInline[] = {\n";
    for (const auto& h : inline_hashes) index << "    " << literal(h) << ",\n";
    if (inline_hashes.empty()) index << "    {},\n";
    index << "};\n\nconstexpr std::string_view kScripts[] = {\n";
    for (const auto& h : script_hashes) index << "    " << literal(h) << ",\n";
    if (script_hashes.empty()) index << "    {},\n";
    index << "};\n\n}  // namespace\n\nnamespace qv::generated {\n\n"
          << "const qv::shell::AssetTable& " << name << "() {\n"
          << "    static const qv::shell::AssetTable table{\n"
          << "        std::span<const qv::shell::AssetEntry>(kEntries, " << packed.size() << "),\n"
          << "        " << name << "_blob,\n"
          << "        std::span<const std::string_view>(kInline, " << inline_hashes.size() << "),\n"
          << "        std::span<const std::string_view>(kScripts, " << script_hashes.size() << ")};\n"
          << "    return table;\n}\n\n}  // namespace qv::generated\n";

    std::ostringstream header;
    header << "// Generated by qvassets; do not edit.\n#pragma once\n#include \"qv/shell/asset_table.hpp\"\n\n"
           << "namespace qv::generated {\nconst qv::shell::AssetTable& " << name << "();\n}\n";

    nlohmann::json cache = {{"quality", quality}, {"entries", cache_entries}};
    bool ok = write_if_changed(blob_path, blob) && write_if_changed(out_dir / (name + ".cpp"), index.str()) &&
              write_if_changed(out_dir / (name + ".hpp"), header.str()) &&
              write_if_changed(cache_path, cache.dump(1));
    if (!ok) return 1;
    std::cout << "qvassets: " << packed.size() << " files, " << raw_total << " bytes as served, " << blob.size()
              << " bytes compressed\n";
    return 0;
}
