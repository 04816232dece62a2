#pragma once
// Standard base64 (RFC 4648, with padding) for raw bodies in text channels.
#include <optional>
#include <string>
#include <string_view>

#include "qv/pack.hpp"

namespace qv::app {

std::string base64_encode(ByteView bytes);
// Padding required; no white space or other characters allowed.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace qv::app
