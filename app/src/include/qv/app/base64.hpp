#pragma once
// The app's raw bodies use the shared encoder of qv-core.
#include "qv/base64.hpp"

namespace qv::app {

using qv::base64_decode;
using qv::base64_encode;

}  // namespace qv::app
