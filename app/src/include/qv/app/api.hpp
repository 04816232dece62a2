#pragma once
// The address of the maker's web API.
#include <string>

namespace qv::app {

// QUORVEL_API when it is set to valid UTF-8, else the build's default.
// Reads the environment on every call.
std::string api_base_url();

}  // namespace qv::app
