/*
 * Builds small standalone SVG drawings as strings from two constant tables, and samples the colour
 * ramp. A lookup picks a table entry by name and hands its shapes to one shared wrapper, which
 * sets the canvas, line style and colour for both kinds. An unknown name is no error: it gives a
 * valid document with nothing drawn.
 */
#include "qv/guides/icons.hpp"

#include "qv/guides/geo/svg.hpp"

namespace qv::guides {

// Each body holds complete SVG elements drawn on the 24 by 24 canvas that svg_document sets up.
// They carry no stroke or fill of their own and inherit both from the root element. Tiny segments
// such as "v.01" show as dots only because the root asks for round line caps.
const std::array<Icon, 16> ICONS = {{
    {"sun",
     R"svg(<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4"/>)svg"},
    {"thermo",
     R"svg(<path d="M10 13.8V5a2 2 0 0 1 4 0v8.8a4 4 0 1 1-4 0Z"/><path d="M12 16.5V9"/>)svg"},
    {"thermoLow",
     R"svg(<path d="M10 13.8V5a2 2 0 0 1 4 0v8.8a4 4 0 1 1-4 0Z"/><path d="M12 16.5v-2.5M17.5 5h3.5M17.5 8.5h2"/>)svg"},
    {"snow",
     R"svg(<path d="M12 3v18M4.2 7.5l15.6 9M4.2 16.5l15.6-9"/><path d="m9.5 4.3 2.5 2 2.5-2M9.5 19.7l2.5-2 2.5 2"/>)svg"},
    {"cloudSnow",
     R"svg(<path d="M7 14.5a3.8 3.8 0 0 1-.4-7.6 5.5 5.5 0 0 1 10.6 1.4 3.2 3.2 0 0 1-.2 6.2Z"/><path d="M8.5 18.5v.01M12 20.5v.01M15.5 18.5v.01"/>)svg"},
    {"phone",
     R"svg(<path d="M5 3.5h3.5l1.8 4.5-2.3 1.5a11 11 0 0 0 6.5 6.5l1.5-2.3 4.5 1.8V19a1.5 1.5 0 0 1-1.6 1.5A16.5 16.5 0 0 1 3.5 5.1 1.5 1.5 0 0 1 5 3.5Z"/>)svg"},
    {"drop",
     R"svg(<path d="M12 3.5s6 6.4 6 11a6 6 0 0 1-12 0c0-4.6 6-11 6-11Z"/>)svg"},
    {"alert",
     R"svg(<path d="M12 4 2.8 19.5h18.4Z"/><path d="M12 10v4.5M12 17v.2"/>)svg"},
    {"shield",
     R"svg(<path d="M12 3.5 5 6v5.5c0 4.5 3 7.8 7 9 4-1.2 7-4.5 7-9V6z"/>)svg"},
    {"people",
     R"svg(<circle cx="9" cy="8" r="3"/><path d="M3.5 19c.6-3 2.8-4.8 5.5-4.8s4.9 1.8 5.5 4.8"/><circle cx="17" cy="9" r="2.3"/><path d="M15.8 14.4c2.3.1 4 1.6 4.7 4.1"/>)svg"},
    {"wikipedia",
     R"svg(<path d="M3.5 5.5c2.8-1 5.6-.8 8.5.8 2.9-1.6 5.7-1.8 8.5-.8v13c-2.8-1-5.6-.8-8.5.8-2.9-1.6-5.7-1.8-8.5-.8z"/><path d="M12 6.3v13"/>)svg"},
    {"zillow",
     R"svg(<path d="M3.5 11 12 4l8.5 7"/><path d="M5.5 9.5V20h13V9.5"/><path d="M10 20v-5h4v5"/>)svg"},
    {"landwatch",
     R"svg(<path d="M2.5 19c3-1.8 6.2-1.8 9.5 0s6.5 1.8 9.5 0"/><path d="M4 16V9.5M8 16V9.5M2.5 11.5h7M2.5 14h7"/><path d="M16.5 16v-3M16.5 13a3 3 0 1 0 0-6 3 3 0 0 0 0 6Z"/>)svg"},
    {"hipcamp",
     R"svg(<path d="M2.5 20 12 4.5 21.5 20Z"/><path d="M9 20l3-5.5 3 5.5"/>)svg"},
    {"harvesthosts",
     R"svg(<path d="M4 20V10.5l8-6 8 6V20Z"/><path d="M9 20v-5.5h6V20M9 14.5l6 5.5M15 14.5 9 20M10.5 10h3"/>)svg"},
    {"boondockers",
     R"svg(<path d="M3 16.5v-9A1.5 1.5 0 0 1 4.5 6H15l5.5 5.5v5Z"/><path d="M3 11.5h17.5M6.5 8.8h3"/><circle cx="7.5" cy="17.5" r="1.8"/><circle cx="16.5" cy="17.5" r="1.8"/>)svg"},
}};

// Unlike the icon bodies, these entries hold bare path data, which settlement_pictogram wraps in a
// path element. Segments such as "h0.01" are dots here too.
const std::array<SettlementClass, 6> SETTLEMENT_CLASSES = {{
    {"megacity", "M3 21V9h3V5h3v16M9 21V3h4v18M13 21V8h4v13M17 21v-9h4v9M2 21h20M5 12h1M5 15h1M11 7h0.01M11 11h0.01M15 12h0.01M15 16h0.01"},
    {"urban", "M3 21V10h6v11M9 21V6h7v15M16 21v-8h5v8M2 21h20M11.5 9h2M11.5 13h2M11.5 17h2M5 13h2M5 17h2"},
    {"suburban", "M2 21h20M3 21v-6l4-4 4 4v6M13 21v-6l4-4 4 4v6M6 21v-3h2v3M16 21v-3h2v3"},
    {"peri_urban", "M2 21h20M4 21v-6l4-4 4 4v6M7 21v-3h2v3M14 16h7M14 18.5h7M15 14v7M18 14v7"},
    {"rural", "M2 21h20M4 21v-8l5-4 5 4v8M7 21v-4h4v4M7 13h4M17 21V8a2 2 0 0 1 4 0v13M17 11h4"},
    {"remote", "M2 21h20M3 21l6-11 4 6 2-3 6 8M17 21v-3M15 18l2-5 2 5zM6 21l3-4 3 4"},
}};

namespace {

// The first literal ends inside the stroke attribute and the next one begins with its closing
// quote, so stroke lands between them. Both arguments go in unescaped and must already be valid
// SVG text.
std::string svg_document(std::string_view stroke, std::string_view content) {
    std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" stroke=")";
    out += stroke;
    out += R"(" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)";
    out += content;
    out += "</svg>";
    return out;
}

}  // namespace

std::string icon_path(std::string_view name, std::string_view stroke) {
    for (const auto& icon : ICONS) {
        if (icon.name == name) return svg_document(stroke, icon.body);
    }
    // With no match the wrapper is still returned, so the caller gets an empty picture of the
    // usual size.
    return svg_document(stroke, {});
}

std::string settlement_pictogram(std::string_view settlement_class, std::string_view stroke) {
    std::string_view data;
    for (const auto& c : SETTLEMENT_CLASSES) {
        if (c.key == settlement_class) data = c.path_data;
    }
    return svg_document(stroke, "<path d=\"" + std::string(data) + "\"/>");
}

std::vector<std::string> ramp_table() {
    std::vector<std::string> out;
    out.reserve(11);
    // Counting in whole steps and dividing gives both ends exactly, 0.0 and 1.0; adding 0.1
    // repeatedly would drift. The eleven entries are a tenth apart.
    for (int i = 0; i <= 10; ++i) out.push_back(ramp_colour(static_cast<double>(i) / 10.0));
    return out;
}

}  // namespace qv::guides
