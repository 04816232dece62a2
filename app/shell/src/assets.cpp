/*
 * Answers a request target with a packed asset: the target becomes a path, the path picks a table
 * entry, and the entry's Brotli data is unpacked into the body. An HTML page takes a longer route,
 * where a Content-Security-Policy is put together for that one answer and the markup may gain a
 * style nonce and a first script. The lookup is a binary search, so the table's entries must be
 * sorted by key. The table is read and not changed here.
 */
#include "qv/shell/assets.hpp"

#include <brotli/decode.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace qv::shell {

// The type comes from the text after the last dot, compared in lower case, so "/a/LOGO.PNG" gives
// "image/png". An unlisted extension falls back to "application/octet-stream".
std::string_view mime_for(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"aac", "audio/aac"},        {"avif", "image/avif"},          {"bin", "application/octet-stream"},
        {"css", "text/css"},         {"csv", "text/csv"},              {"flac", "audio/flac"},
        {"gif", "image/gif"},        {"glb", "model/gltf-binary"},     {"gltf", "model/gltf+json"},
        {"htm", "text/html"},        {"html", "text/html"},            {"ico", "image/x-icon"},
        {"jpeg", "image/jpeg"},      {"jpg", "image/jpeg"},            {"js", "text/javascript"},
        {"json", "application/json"}, {"m4a", "audio/mp4"},            {"map", "application/json"},
        {"mjs", "text/javascript"},  {"mp3", "audio/mpeg"},            {"mp4", "video/mp4"},
        {"oga", "audio/ogg"},        {"ogg", "audio/ogg"},             {"opus", "audio/ogg"},
        {"otf", "font/otf"},         {"pdf", "application/pdf"},       {"png", "image/png"},
        {"svg", "image/svg+xml"},    {"ttf", "font/ttf"},              {"txt", "text/plain"},
        {"wasm", "application/wasm"}, {"wav", "audio/wav"},            {"webm", "video/webm"},
        {"webmanifest", "application/manifest+json"}, {"webp", "image/webp"}, {"woff", "font/woff"},
        {"woff2", "font/woff2"},     {"xml", "application/xml"},
    };
    auto slash = key.rfind('/');
    auto dot = key.rfind('.');
    // A dot before the last slash belongs to a directory name. In "/v1.2/readme" the dot is at 3
    // and the slash at 5, so the file counts as having no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string ext(key.substr(dot + 1));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : kTypes) {
        if (e == ext) return type;
    }
    return "application/octet-stream";
}

std::string content_type_header(std::string_view mime) {
    // Types outside text/ are named one by one, because an image or font must not carry a charset.
    // The result goes into the header alone; answer() still compares the bare type.
    bool text = mime.starts_with("text/") || mime == "application/json" || mime == "image/svg+xml" ||
                mime == "application/xml" || mime == "application/manifest+json" || mime == "model/gltf+json";
    return std::string(mime) + (text ? "; charset=utf-8" : "");
}

std::string request_path(std::string_view target) {
    // The cut comes before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1"
    // becomes "/a?b".
    auto cut = target.find_first_of("?#");
    if (cut != std::string_view::npos) target = target.substr(0, cut);
    std::string out;
    out.reserve(target.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < target.size(); ++i) {
        // Two characters must follow the percent sign. A cut-off "%4" at the end, or a pair that
        // is not hexadecimal, is copied as it stands. Decoded text is not scanned again, so
        // "%2541" yields "%41".
        if (target[i] == '%' && i + 2 < target.size()) {
            int hi = hex(target[i + 1]), lo = hex(target[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For "%2F" this is 2 * 16 + 15 = 47, the code of a slash.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(target[i]);
    }
    // An empty target, or one holding just a query, becomes "/".
    if (out.empty() || out[0] != '/') out.insert(out.begin(), '/');
    return out;
}

const AssetEntry* Assets::find(std::string_view key) const {
    // Finds the first entry whose key is not less than the wanted one. That entry may be a later
    // key or the end, hence the test for equality below.
    auto it = std::lower_bound(table_.entries.begin(), table_.entries.end(), key,
                               [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    if (it == table_.entries.end() || it->key != key) return nullptr;
    return &*it;
}

// For "/docs" the order is "/docs", "/docs.html", "/docs/index.html" and then "/index.html". The
// last step lets a route that exists only in the page's own script load the start page. Null means
// that even this page is absent.
const AssetEntry* Assets::resolve(std::string_view path) const {
    if (auto e = find(path)) return e;
    std::string p(path);
    if (auto e = find(p + ".html")) return e;
    if (auto e = find(p + "/index.html")) return e;
    return find("/index.html");
}

Result<Bytes> Assets::bytes(const AssetEntry& entry) const {
    Bytes out(entry.raw_size);
    // In and out value: the decoder reads it as the room in the buffer and writes back the bytes
    // produced. A stream that is too long fails in the decoder; one that is too short is caught by
    // comparing the size.
    std::size_t size = out.size();
    auto status = BrotliDecoderDecompress(entry.size, table_.blob + entry.offset, &size, out.data());
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != entry.raw_size) {
        return fail("asset " + std::string(entry.key) + " is damaged");
    }
    return out;
}

std::string make_nonce() {
    std::array<unsigned char, 16> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) std::abort();  // no randomness: broken invariant
    // Base64 turns 16 bytes into 24 characters, and EVP_EncodeBlock adds a terminating zero, so 25
    // of the 32 bytes are used. The returned count leaves out that zero.
    std::array<unsigned char, 32> b64{};
    int n = EVP_EncodeBlock(b64.data(), raw.data(), static_cast<int>(raw.size()));
    return std::string(reinterpret_cast<const char*>(b64.data()), static_cast<std::size_t>(n));
}

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again. The search text must not be empty, or the loop would not end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

// Just after the opening head tag, else at the very start.
std::size_t first_script_position(const std::string& html) {
    // Lower-casing byte by byte keeps the length, so a position found in the copy is valid in the
    // original.
    std::string low(html.size(), '\0');
    std::transform(html.begin(), html.end(), low.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    for (std::size_t at = low.find("<head"); at != std::string::npos; at = low.find("<head", at + 5)) {
        // "<header>" also begins with "<head"; its next character is "e", so the search goes on. A
        // real tag is followed by ">" or by white space before its attributes.
        char next = at + 5 < low.size() ? low[at + 5] : '\0';
        if (next == '>' || std::isspace(static_cast<unsigned char>(next))) {
            auto close = low.find('>', at);
            if (close != std::string::npos) return close + 1;
        }
    }
    return 0;
}

}  // namespace

HttpAnswer Assets::answer(std::string_view target, const PageOptions& page) const {
    HttpAnswer a;
    const AssetEntry* entry = resolve(request_path(target));
    if (!entry) {
        // Only a table without "/index.html" gets here; a build always has one.
        a.status = 404;
        a.mime = "text/plain";
        a.headers = {{"Content-Type", content_type_header(a.mime)}};
        std::string msg = "no page to answer " + std::string(target);
        a.body.assign(msg.begin(), msg.end());
        return a;
    }
    auto body = bytes(*entry);
    if (!body) {
        a.status = 500;
        a.mime = "text/plain";
        a.headers = {{"Content-Type", content_type_header(a.mime)}};
        a.body.assign(body.error().message.begin(), body.error().message.end());
        return a;
    }
    a.mime = std::string(mime_for(entry->key));
    a.headers = {{"Content-Type", content_type_header(a.mime)}};
    // Other types are finished here and carry no policy header.
    if (a.mime != "text/html") {
        a.body = std::move(*body);
        return a;
    }
    std::string html(body->begin(), body->end());
    std::vector<std::string> scripts(table_.script_hashes.begin(), table_.script_hashes.end());
    // The entry names a slice of the shared hash list: first 3 and count 2 take the hashes at 3
    // and 4. They join the table-wide script hashes.
    auto inl = table_.inline_hashes.subspan(entry->inline_hash_first, entry->inline_hash_count);
    scripts.insert(scripts.end(), inl.begin(), inl.end());
    auto policy = csp_extend(page.csp, "script-src", scripts);
    // The same nonce must stand in the markup and in the policy, or the browser refuses the
    // styles. Browsers ignore 'unsafe-inline' next to a nonce, so a page without the placeholder
    // gets none.
    if (entry->nonce_placeholder) {
        auto nonce = make_nonce();
        replace_all(html, kStyleNoncePlaceholder, nonce);
        policy = csp_extend(std::move(policy), "style-src", {"'nonce-" + nonce + "'"});
    }
    if (!page.first_script_src.empty()) {
        // Placed ahead of the page's own head content, this plain script tag runs before the
        // scripts that follow it.
        html.insert(first_script_position(html), "<script src=\"" + page.first_script_src + "\"></script>");
    }
    a.headers.emplace_back("Content-Security-Policy", csp_text(policy));
    a.body.assign(html.begin(), html.end());
    return a;
}

}  // namespace qv::shell
