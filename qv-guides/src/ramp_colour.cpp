#include "qv/guides/ramp_colour.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::guides {
namespace {

struct Stop {
    double at;
    int r, g, b;
};

constexpr std::array<Stop, 6> kStops = {{{0.0, 0xc8, 0x55, 0x3d},
                                         {0.22, 0xc9, 0x80, 0x4c},
                                         {0.42, 0xd9, 0xa4, 0x41},
                                         {0.62, 0xb4, 0xb0, 0x7a},
                                         {0.80, 0x7f, 0x96, 0x6c},
                                         {1.0, 0x2f, 0x5d, 0x3a}}};

int channel(int lo, int hi, double t) {
    double v = std::round(lo + (hi - lo) * t);  // std::round: halves away from zero
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

std::string ramp_colour(double value) {
    double v = std::clamp(value, 0.0, 1.0);
    if (std::isnan(value)) v = 0.0;
    // A value equal to a threshold belongs to the lower segment.
    std::size_t seg = 0;
    while (seg + 2 < kStops.size() && v > kStops[seg + 1].at) ++seg;
    const Stop& lo = kStops[seg];
    const Stop& hi = kStops[seg + 1];
    double t = (v - lo.at) / (hi.at - lo.at);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "#";
    for (int c : {channel(lo.r, hi.r, t), channel(lo.g, hi.g, t), channel(lo.b, hi.b, t)}) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace qv::guides
