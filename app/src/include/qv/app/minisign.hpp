#pragma once
// Ed25519 signatures in the minisign format: prehashed ("ED", BLAKE2b-512 of
// the file) and legacy ("Ed", the file itself), with the trusted comment's
// global signature checked too.
#include <array>
#include <string_view>

#include "qv/error.hpp"
#include "qv/pack.hpp"

namespace qv::app {

struct MinisignKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> key{};
};

// The key line of a minisign public key file, the whole file, or the whole
// file in base64 (as release configurations carry it).
Result<MinisignKey> parse_minisign_key(std::string_view text);

// signature: a .minisig file's text, or that text in base64.
Result<void> minisign_verify(const MinisignKey& key, ByteView data, std::string_view signature);

}  // namespace qv::app
