/*
 * Runs the map subcommands: checks the arguments, selects an edition for the current thread, calls
 * the guide library and prints the result. The edition must be set before anything is projected or
 * drawn, because the library calls here do not take it as an argument. Results go to stdout and
 * messages to stderr, so the SVG can be redirected to a file. Wrong arguments return 2, a failed
 * drawing 1.
 */
#include "maps.hpp"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>

#include "qv/guides/edition.hpp"
#include "qv/guides/geo/maps.hpp"
#include "qv/guides/geo/projection.hpp"
#include "qv/guides/geo/svg.hpp"
#include "qv/rows.hpp"
#include "qv/sqlite.hpp"

namespace qvdev {

const char* const kMapsUsage =
    "  qvdev project EDITION LON LAT                   projected x and y on the map canvas\n"
    "  qvdev map-svg [--edition E] locator STATE WIDTH\n"
    "  qvdev map-svg [--edition E] mini COUNTY SIZE FILL\n"
    "  qvdev map-svg [--edition E] focus STATE COUNTY WIDTH\n"
    "  qvdev map-svg [--edition E] score-focus STATE WIDTH  (colours from the free pack)\n"
    "  EDITION is one of US CA AU UK NZ PT IE MX JP ZA FR IT; map-svg draws the US by default\n";

namespace {

int usage_error(const std::string& message) {
    std::cerr << "qvdev: " << message << "\n" << kMapsUsage;
    return 2;
}

// The edition code must be one of the twelve: a typo should not silently draw
// the United States.
bool use_edition(const std::string& code) {
    // The code is turned into an edition and back, and must come out unchanged. A code that
    // edition_from_code maps to some other edition therefore fails here, before the thread's
    // edition is touched.
    if (qv::guides::edition_code(qv::guides::edition_from_code(code)) != code) return false;
    qv::guides::set_thread_edition(code);
    return true;
}

std::optional<double> number(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "12px" stops early and is refused, as is empty text.
    // from_chars does accept "inf" and "nan", so those need the isfinite test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> width(const std::string& text) {
    auto w = number(text);
    if (!w || *w <= 0) return std::nullopt;
    return w;
}

int print(const qv::Result<std::string>& svg) {
    if (!svg) {
        std::cerr << "qvdev: " << svg.error().message << "\n";
        return 1;
    }
    std::cout << *svg << "\n";
    return 0;
}

// Grade-band colours of the free pack's county scores; counties without a
// row take the default colour.
std::map<std::string, std::string> score_colours(const std::string& state_id) {
    std::map<std::string, std::string> colours;
    const std::string path = QVDEV_FREE_PACK;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands back a handle even when opening fails, so db takes it before rc is
    // looked at.
    qv::Db db(raw);
    if (rc != SQLITE_OK) {
        std::cerr << "qvdev: no free pack at " << path << ": every county takes the default colour\n";
        return colours;
    }
    // A county's fips starts with its state's digits: "06" selects "06037". Comparing a prefix
    // with substr avoids LIKE, where % or _ in the argument would act as wildcards; an empty
    // state_id matches every text fips.
    auto rows = qv::query_rows_with_params(
        db.get(), "SELECT fips, score_overall FROM counties WHERE substr(fips, 1, length(?1)) = ?1", state_id);
    if (!rows) {
        std::cerr << "qvdev: cannot read the free pack's counties: " << rows.error().describe()
                  << ": every county takes the default colour\n";
        return colours;
    }
    for (const auto& row : *rows) {
        if (!row["fips"].is_string()) continue;
        const auto& score = row["score_overall"];
        // For a county that has a row but no numeric score; one without a row gets a different
        // colour in map_svg_command.
        std::string colour = "#D8CFBD";
        if (score.is_number()) {
            double s = score.get<double>();
            // Each limit belongs to the band above it: 4.4 gives "#E58A45", 4.5 already "#E9C25A".
            colour = s < 3.5 ? "#C8553D" : s < 4.5 ? "#E58A45" : s < 5.5 ? "#E9C25A" : s < 6.5 ? "#8DB86B" : "#2F7A45";
        }
        colours[row["fips"].get<std::string>()] = colour;
    }
    return colours;
}

}  // namespace

int project_command(const std::vector<std::string>& args) {
    if (args.size() != 3) return usage_error("project takes EDITION LON LAT");
    if (!use_edition(args[0])) return usage_error("unknown edition " + args[0]);
    auto lon = number(args[1]);
    auto lat = number(args[2]);
    if (!lon || !lat) return usage_error("LON and LAT must be numbers in degrees");
    auto p = qv::guides::project_point(*lon, *lat);
    std::cout << qv::guides::shortest(p.x) << " " << qv::guides::shortest(p.y) << "\n";
    return 0;
}

int map_svg_command(const std::vector<std::string>& all) {
    // A copy, so that a leading --edition pair can be erased and each kind finds its arguments at
    // fixed positions: "--edition CA locator X 300" becomes "locator X 300". The option is
    // recognised only in front.
    std::vector<std::string> args = all;
    if (args.size() >= 2 && args[0] == "--edition") {
        if (!use_edition(args[1])) return usage_error("unknown edition " + args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return usage_error("map-svg needs a kind of map");
    const std::string kind = args[0];
    if (kind == "locator") {
        if (args.size() != 3) return usage_error("map-svg locator takes STATE WIDTH");
        auto w = width(args[2]);
        if (!w) return usage_error("WIDTH must be a positive number");
        return print(qv::guides::us_locator_svg(args[1], *w));
    }
    if (kind == "mini") {
        if (args.size() != 4) return usage_error("map-svg mini takes COUNTY SIZE FILL");
        auto size = width(args[2]);
        if (!size) return usage_error("SIZE must be a positive number");
        auto svg = qv::guides::county_mini_map_svg(args[1], *size, args[3]);
        // An empty string is a successful result without a picture; it is reported with status 1
        // instead of printing a blank line.
        if (svg && svg->empty()) {
            std::cerr << "qvdev: county " << args[1] << " is not in the topology: no picture\n";
            return 1;
        }
        return print(svg);
    }
    if (kind == "focus") {
        if (args.size() != 4) return usage_error("map-svg focus takes STATE COUNTY WIDTH");
        auto w = width(args[3]);
        if (!w) return usage_error("WIDTH must be a positive number");
        return print(qv::guides::focus_map_svg(args[1], args[2], *w));
    }
    if (kind == "score-focus") {
        if (args.size() != 3) return usage_error("map-svg score-focus takes STATE WIDTH");
        auto w = width(args[2]);
        if (!w) return usage_error("WIDTH must be a positive number");
        // Read once, after WIDTH has been checked, so a usage error never opens the database. A
        // failed read gives an empty map, and the drawing goes on with the default colour.
        auto colours = score_colours(args[1]);
        // Holds colours by reference, so it must not be used after this block ends.
        qv::guides::ColourFn colour = [&](const std::string& id) {
            auto found = colours.find(id);
            return found == colours.end() ? std::string("#efe9dc") : found->second;
        };
        return print(qv::guides::score_focus_svg(args[1], colour, std::nullopt, *w));
    }
    return usage_error("unknown kind of map " + kind);
}

}  // namespace qvdev
