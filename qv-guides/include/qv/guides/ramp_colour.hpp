#pragma once
#include <string>

namespace qv::guides {

// The score ramp's colour at `value` (clamped to 0..1) as "#rrggbb".
std::string ramp_colour(double value);

}  // namespace qv::guides
