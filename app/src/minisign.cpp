#include "qv/app/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {
namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::optional<Bytes> decode64(std::string_view text) {
    text = trim(text);
    // Never an empty buffer: libsodium declares the output pointer non-null.
    Bytes out(std::max<std::size_t>(text.size(), 1));
    std::size_t len = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(len);
    return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// A file's text given either as itself or in base64.
std::string unwrap(std::string_view text) {
    text = trim(text);
    if (text.starts_with("untrusted comment:")) return std::string(text);
    if (auto decoded = decode64(text)) {
        std::string inner(decoded->begin(), decoded->end());
        if (inner.starts_with("untrusted comment:")) return inner;
    }
    return std::string(text);
}

bool init_sodium() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    const std::string file = unwrap(text);
    std::string_view line = file;
    if (line.starts_with("untrusted comment:")) {
        auto lines = lines_of(file);
        if (lines.size() < 2) return fail("the update key is not a minisign public key");
        line = lines[1];
    }
    auto raw = decode64(line);
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
        return fail("the update key is not a minisign public key");
    }
    MinisignKey key;
    std::copy_n(raw->begin() + 2, 8, key.id.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

Result<void> minisign_verify(const MinisignKey& key, ByteView data, std::string_view signature) {
    if (!init_sodium()) return fail("the signature library cannot start");
    const std::string file = unwrap(signature);
    const auto lines = lines_of(file);
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
        !lines[2].starts_with("trusted comment: ")) {
        return fail("the release signature is not a minisign signature");
    }
    auto sig = decode64(lines[1]);
    auto global = decode64(lines[3]);
    if (!sig || sig->size() != 74 || !global || global->size() != 64) {
        return fail("the release signature is not a minisign signature");
    }
    const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
    const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
    if (!prehashed && !legacy) return fail("the release signature uses an unknown algorithm");
    if (!std::equal(key.id.begin(), key.id.end(), sig->begin() + 2)) {
        return fail("the release was signed with another key");
    }
    const unsigned char* ed = sig->data() + 10;
    int bad = 0;
    if (prehashed) {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, data.data(), data.size(), nullptr, 0);
        bad = crypto_sign_verify_detached(ed, hash, sizeof hash, key.key.data());
    } else {
        bad = crypto_sign_verify_detached(ed, data.data(), data.size(), key.key.data());
    }
    if (bad != 0) return fail("the release signature does not match: the download was altered or not signed");
    // The trusted comment is signed together with the signature.
    const std::string_view comment = lines[2].substr(std::strlen("trusted comment: "));
    Bytes signed_comment(ed, ed + 64);
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0) {
        return fail("the release signature's trusted comment was altered");
    }
    return {};
}

}  // namespace qv::app
