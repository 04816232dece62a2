#include "qv/app/api.hpp"

#include <cstdlib>

#include "qv/utf8.hpp"

#ifndef QV_API_DEFAULT_URL
#error "QV_API_DEFAULT_URL must be set by the build"
#endif

namespace qv::app {

std::string api_base_url() {
    if (const char* v = std::getenv("QUORVEL_API"); v != nullptr && is_valid_utf8(v)) return v;
    return QV_API_DEFAULT_URL;
}

}  // namespace qv::app
