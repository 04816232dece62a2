#pragma once
// What the cover and county art share: fitting canvas shapes into a box of a
// drawing, the outer document, grade colours, labelled towns, the satellite
// picture element and the table of capitals.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/guides/geo/svg.hpp"
#include "qv/guides/geo/topology.hpp"
#include "qv/guides/imagery.hpp"

namespace qv::guides {

// The window of canvas space that a box shows: a canvas point (x, y) is drawn
// at ((x - xmin) * k + ox, (y - ymin) * k + oy). xmax and ymax ride along.
struct ArtFrame {
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;
    double k = 1;
    double ox = 0;
    double oy = 0;

    Point map(Point p) const { return {(p.x - xmin) * k + ox, (p.y - ymin) * k + oy}; }
};

// Least and greatest x and y of a shape. Coordinates that are not numbers are
// skipped; a shape without points gives (max, max, -max, -max).
struct ShapeBounds {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};
ShapeBounds ring_bounds(const Rings& shape);

// The bounds padded by `pad` of their extent on each side, grown along the
// short side to the box's proportions and centred there.
ArtFrame fit_art_frame(const ShapeBounds& bounds, double pad, double box_x, double box_y, double box_width,
                       double box_height);

// Path data of a shape drawn through a frame, one decimal.
std::string fitted_rings_path_data(const Rings& shape, const ArtFrame& frame);
// Every point of a shape, ring after ring, drawn through a frame.
std::vector<Point> fitted_ring_points(const Rings& shape, const ArtFrame& frame);

// Element content: control characters (C0, DEL and C1) dropped, then & < >
// escaped. Quotation marks stay.
std::string xml_escape(std::string_view text);

// The two drop-shadow filters of every art document.
inline constexpr std::string_view kArtFilterDefs =
    "<filter id=\"soft\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"160%\"><feDropShadow dx=\"0\" dy=\"3\" "
    "stdDeviation=\"3\" flood-color=\"#0F140F\" flood-opacity=\"0.25\"/></filter><filter id=\"lift\" x=\"-15%\" "
    "y=\"-15%\" width=\"130%\" height=\"140%\"><feDropShadow dx=\"3\" dy=\"7\" stdDeviation=\"5\" "
    "flood-color=\"#0F140F\" flood-opacity=\"0.35\"/></filter>";
inline constexpr std::string_view kLabelFontAttrs =
    "font-family=\"IBM Plex Sans\" font-stretch=\"condensed\" font-weight=\"700\"";

// The whole SVG document around a body: view size in plain numbers, width and
// height whole.
std::string art_document(double view_width, double view_height, double width, double height,
                         std::string_view body);

struct GradeBand {
    char letter;
    double lower;
    double upper;
    std::string_view colour;
};
inline constexpr std::array<GradeBand, 5> kGradeBands{{
    {'F', 0, 3.5, "#C8553D"},
    {'D', 3.5, 4.5, "#E58A45"},
    {'C', 4.5, 5.5, "#E9C25A"},
    {'B', 5.5, 6.5, "#8DB86B"},
    {'A', 6.5, 10, "#2F7A45"},
}};
inline constexpr std::string_view kNoScoreColour = "#D8CFBD";

// Per-county lookups the guide builder makes from its county rows.
using ScoreFn = std::function<std::optional<double>(const std::string& area_id)>;
using LabelFn = std::function<std::optional<std::string>(const std::string& area_id)>;

// The colour of a score's band; "#D8CFBD" without a score.
std::string grade_band_colour(std::optional<double> score);

// The counties whose id begins with the state id, in ascending id order.
std::vector<const AreaMap::value_type*> state_county_shapes(const MapShapes& shapes, std::string_view state_id);

// One image element: the picture as a JPEG data address stretched over its
// box drawn through the frame, then a blank, `extra` and "/>".
std::string imagery_image_svg(const Imagery& imagery, const ArtFrame& frame, std::string_view extra);

// A town of the art.
struct Town {
    std::string name;
    double lat = 0;
    double lng = 0;
    double population = 0;
};

// Dots with labels on white plates for the towns that fall inside the box (8
// units in from its edges) and whose label does not touch an earlier one.
// Projects with the calling thread's edition.
std::string town_markers_svg(const std::vector<Town>& towns, const ArtFrame& frame, const ShapeBounds& box,
                             double font_size);

// The capital of a state or province by its two-letter code, exact case.
std::optional<std::string_view> state_capital(std::string_view code);

}  // namespace qv::guides
