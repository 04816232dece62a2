/*
 * Turns folders of files into a sorted list of keyed sources, and turns their bytes into brotli
 * streams and script hashes. collect_sources picks the folders, gives each file its key and
 * refuses clashes; the key's extension later tells scripts and text apart. compress_asset produces
 * one complete stream for a file, falling back to a stored one that BitWriter assembles bit by
 * bit. inline_scripts cuts script text out of a page, and csp_sha256_source hashes such text or a
 * whole script file.
 */
#include "assetpack.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace qv::assets {
namespace {

// Values go in least significant bit first, the order the brotli format asks for.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) out_.push_back(0);
            if ((value >> i) & 1U) out_.back() |= static_cast<unsigned char>(1U << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    // The unused bits of the last byte stay 0, as push_back(0) left them: brotli requires zero
    // padding before raw bytes.
    void align() { used_ = 0; }
    void bytes(const unsigned char* p, std::size_t n) {
        align();
        out_.insert(out_.end(), p, p + n);
    }
    Bytes take() { return std::move(out_); }

private:
    Bytes out_;
    int used_ = 0;  // bits used in the last byte; 0 means a new byte starts
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view extension(std::string_view key) {
    auto slash = key.rfind('/');
    auto dot = key.rfind('.');
    // A dot in a folder name does not count: "/v1.2/readme" has no extension, while "/a/x.min.js"
    // gives "js".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return key.substr(dot + 1);
}

}  // namespace

// Five bytes take nine: 1 + 1 + 2 + 16 + 1 header bits fill three bytes (40 00 10 in hex), the
// five follow, and the two end bits make a last 03. Empty input skips the loop and gives the
// single byte 06, still a complete stream.
Bytes brotli_stored_stream(ByteView raw) {
    BitWriter w;
    w.bits(0, 1);  // WBITS = 16
    constexpr std::size_t kChunk = std::size_t{1} << 24;  // largest MLEN
    for (std::size_t at = 0; at < raw.size(); at += kChunk) {
        std::size_t len = std::min(kChunk, raw.size() - at);
        std::uint32_t m = static_cast<std::uint32_t>(len - 1);
        // A 65536-byte chunk has m = 65535 and fits 4 nibbles; one byte more needs 5. Decoders
        // reject a longer form whose top nibble is zero, so the count cannot be fixed at 6.
        int nibbles = m < (1U << 16) ? 4 : m < (1U << 20) ? 5 : 6;  // the fewest allowed
        w.bits(0, 1);                                           // ISLAST
        w.bits(static_cast<std::uint32_t>(nibbles - 4), 2);     // MNIBBLES
        w.bits(m, nibbles * 4);                                 // MLEN - 1
        w.bits(1, 1);                                           // ISUNCOMPRESSED
        w.bytes(raw.data() + at, len);
    }
    w.bits(1, 1);  // ISLAST
    w.bits(1, 1);  // ISLASTEMPTY
    return w.take();
}

namespace {

Result<Bytes> brotli(ByteView raw, int quality, bool text) {
    Bytes out(BrotliEncoderMaxCompressedSize(raw.size()) + 64);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                               raw.size(), raw.data(), &size, out.data())) {
        return fail("brotli compression failed");
    }
    out.resize(size);
    return out;
}

}  // namespace

Result<Bytes> compress_asset(ByteView raw, int quality, bool text) {
    // Pictures, fonts and models that are compressed already hardly shrink:
    // a fast probe spares them the slow high-quality pass.
    if (raw.size() > (std::size_t{64} << 10) && quality > 1) {
        auto probe = brotli(raw, 1, text);
        if (!probe) return probe;
        // Whole-number form of 98 %: for 100000 raw bytes a probe of 98000 is stored and one of
        // 97999 goes on.
        if (probe->size() * 50 >= raw.size() * 49) return brotli_stored_stream(raw);
    }
    auto out = brotli(raw, quality, text);
    if (!out) return out;
    // Equal size counts as no gain. An empty file ends here, since its compressed stream still has
    // at least one byte.
    if (out->size() >= raw.size()) return brotli_stored_stream(raw);
    return out;
}

std::vector<std::string> inline_scripts(std::string_view html) {
    std::vector<std::string> found;
    // Tags are searched in a lowercase copy; lower keeps the length, so the same offsets cut the
    // original text out of html.
    std::string low = lower(html);
    std::size_t at = 0;
    while ((at = low.find("<script", at)) != std::string::npos) {
        std::size_t after = at + 7;
        if (after < low.size() && !std::isspace(static_cast<unsigned char>(low[after])) && low[after] != '>') {
            at = after;  // "<scripts" or similar: not a script element
            continue;
        }
        std::size_t close = low.find('>', after);
        if (close == std::string::npos) break;
        std::string_view attrs(low.data() + after, close - after);
        bool has_src = false;
        for (std::size_t p = attrs.find("src"); p != std::string_view::npos; p = attrs.find("src", p + 3)) {
            // The name must open the attribute list or follow white space, so data-src="x" leaves
            // the script inline.
            bool starts = p == 0 || std::isspace(static_cast<unsigned char>(attrs[p - 1]));
            std::size_t q = p + 3;
            while (q < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[q]))) ++q;
            if (starts && q < attrs.size() && attrs[q] == '=') has_src = true;
        }
        std::size_t end = low.find("</script", close + 1);
        if (end == std::string::npos) break;
        if (!has_src) found.emplace_back(html.substr(close + 1, end - close - 1));
        // Steps past the content and the eight characters of "</script", so a "<script" inside a
        // script's own text is not taken for a new element.
        at = end + 8;
    }
    return found;
}

std::string csp_sha256_source(ByteView bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &n, EVP_sha256(), nullptr);
    // 32 digest bytes become 44 base64 characters plus the NUL that EVP_EncodeBlock writes, so 48
    // is enough; len leaves out the NUL.
    std::array<unsigned char, 48> b64{};
    int len = EVP_EncodeBlock(b64.data(), digest.data(), static_cast<int>(n));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(b64.data()), static_cast<std::size_t>(len)) + "'";
}

bool is_script_file(std::string_view key) {
    auto ext = lower(extension(key));
    return ext == "js" || ext == "mjs";
}

bool is_text_file(std::string_view key) {
    static constexpr std::array<std::string_view, 11> kText = {"html", "js", "mjs", "css", "json", "svg",
                                                               "txt", "csv", "xml", "map", "gltf"};
    auto ext = lower(extension(key));
    return std::find(kText.begin(), kText.end(), ext) != kText.end();
}

namespace {

Result<void> add_tree(const std::filesystem::path& root, std::vector<Source>& out) {
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::follow_directory_symlink, ec);
    if (ec) return fail("read " + root.string(), ec.message());
    for (auto end = std::filesystem::recursive_directory_iterator(); it != end; it.increment(ec)) {
        if (ec) return fail("read " + root.string(), ec.message());
        if (!it->is_regular_file(ec)) continue;
        auto rel = std::filesystem::relative(it->path(), root, ec);
        if (ec) return fail("read " + it->path().string(), ec.message());
        out.push_back({"/" + rel.generic_string(), it->path()});
    }
    return {};
}

}  // namespace

Result<std::vector<Source>> collect_sources(const std::filesystem::path& dist_dir,
                                            const std::filesystem::path& pages_dir,
                                            const std::filesystem::path& public_dir) {
    std::vector<Source> out;
    std::error_code ec;
    if (!dist_dir.empty() && std::filesystem::is_directory(dist_dir, ec)) {
        if (auto r = add_tree(dist_dir, out); !r) return std::unexpected(r.error());
    } else {
        if (!pages_dir.empty()) {
            // A missing dist_dir or public_dir is passed over, but a pages_dir that cannot be
            // opened is an error.
            std::filesystem::directory_iterator it(pages_dir, ec);
            if (ec) return fail("read " + pages_dir.string(), ec.message());
            for (const auto& e : it) {
                if (e.is_regular_file(ec) && e.path().extension() == ".html") {
                    out.push_back({"/" + e.path().filename().string(), e.path()});
                }
            }
        }
        if (!public_dir.empty() && std::filesystem::is_directory(public_dir, ec)) {
            if (auto r = add_tree(public_dir, out); !r) return std::unexpected(r.error());
        }
    }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.key < b.key; });
    // Sorting has put equal keys side by side, so comparing neighbours finds a clash such as
    // index.html in both pages_dir and public_dir.
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i].key == out[i - 1].key) {
            return fail("two files for " + out[i].key + ": " + out[i - 1].path.string() + " and " +
                        out[i].path.string());
        }
    }
    return out;
}

}  // namespace qv::assets
