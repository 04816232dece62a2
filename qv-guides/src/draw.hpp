#pragma once
// Small helpers of the map and art writers (internal).
#include <optional>
#include <string>
#include <string_view>

#include "qv/error.hpp"
#include "qv/guides/geo/svg.hpp"
#include "qv/guides/geo/topology.hpp"

namespace qv::guides::draw {

// "x,y" with one decimal each.
inline void append_point(std::string& out, Point p) {
    append_fixed(out, p.x, 1);
    out += ',';
    append_fixed(out, p.y, 1);
}

// Characters (Unicode scalar values) of a UTF-8 text, for label widths.
inline std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The outline pair of a state: a soft dark shadow under the red line, both
// sized from the line width a.
// "<svg ...>" with a viewBox written to `decimals` places and a whole-number
// width and height.
inline void open_framed_svg(std::string& out, double x0, double y0, double vw, double vh, int decimals,
                            double width, double height) {
    out += "<svg xmlns=\"";
    out += kSvgNs;
    out += "\" viewBox=\"";
    append_fixed(out, x0, decimals);
    out += ' ';
    append_fixed(out, y0, decimals);
    out += ' ';
    append_fixed(out, vw, decimals);
    out += ' ';
    append_fixed(out, vh, decimals);
    out += "\" width=\"";
    append_fixed(out, width, 0);
    out += "\" height=\"";
    append_fixed(out, height, 0);
    out += "\">";
}

inline void state_outline(std::string& out, const std::string& d, double a) {
    out += "<path d=\"" + d + "\" fill=\"none\" stroke=\"#10140f\" stroke-opacity=\"0.16\" stroke-width=\"";
    append_fixed(out, 1.9 * a, 2);
    out += "\" stroke-linejoin=\"round\" transform=\"translate(";
    append_fixed(out, 0.45 * a, 2);
    out += ' ';
    append_fixed(out, 0.7 * a, 2);
    out += ")\"/><path d=\"" + d + "\" fill=\"none\" stroke=\"#c8553d\" stroke-width=\"";
    append_fixed(out, a, 2);
    out += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>";
}

// Runs a writer over the calling thread's shapes; an edition whose topology
// cannot be had is an error.
template <class T, class F>
Result<std::optional<T>> with_current(F&& draw) {
    auto shapes = current_topology();
    if (!shapes) return std::unexpected(shapes.error());
    return draw(**shapes);
}

}  // namespace qv::guides::draw
