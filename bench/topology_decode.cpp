// Decoding each embedded map topology (paid once per edition and run), and
// drawing a state's score map from the decoded shapes.
//
//   bench-topology-decode [--runs 5]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "qv/guides/geo/maps.hpp"
#include "qv/guides/geo/topology.hpp"

using Clock = std::chrono::steady_clock;
using namespace qv::guides;

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        // atoi gives 0 for text that is not a number, and the lower bound turns that into 1, so
        // the median always has a sample.
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    }
    // The position in this list is cast to Edition below, so the order must match the enum's
    // values. A code in the wrong place would label another edition's figures.
    constexpr std::array<const char*, 12> codes{"US", "CA", "AU", "UK", "NZ", "PT", "IE", "MX", "JP", "ZA", "FR", "IT"};
    std::cout << "edition  bytes      points    decode ms (median of " << runs << ")\n";
    for (std::size_t e = 0; e < codes.size(); ++e) {
        std::string_view doc = embedded_topology(static_cast<Edition>(e));
        if (doc.empty()) {
            std::cout << codes[e] << "       (not bundled)\n";
            continue;
        }
        std::vector<double> ms;
        std::size_t points = 0;
        for (int r = 0; r < runs; ++r) {
            // Only the decoding is timed. Counting the points and freeing the shapes happen after
            // the clock is read.
            auto start = Clock::now();
            auto shapes = decode_topology(doc);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!shapes) {
                std::cerr << codes[e] << ": " << shapes.error().message << "\n";
                return 1;
            }
            // Starts again at 0 for each run, so the printed figure is that of one decode and not
            // of all runs together.
            points = 0;
            for (const auto& ring : shapes->nation) points += ring.size();
            // The nation is a plain list of rings, while states and counties map an id to its
            // rings, hence the extra loop. The total counts ring entries in all three layers, not
            // distinct places.
            for (const auto* map : {&shapes->states, &shapes->counties}) {
                for (const auto& [id, rings] : *map) {
                    for (const auto& ring : rings) points += ring.size();
                }
            }
        }
        std::sort(ms.begin(), ms.end());
        std::cout << codes[e] << "       " << doc.size() << "    " << points << "    " << ms[ms.size() / 2] << "\n";
    }

    auto shapes = current_topology();
    if (!shapes) return 1;
    // A constant colour for every id keeps the cost of working out scores out of the measured
    // time.
    ColourFn colour = [](const std::string&) { return std::string("#efe9dc"); };
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
        auto start = Clock::now();
        // Each run builds the whole SVG again. Only its length is kept, for the printed line.
        bytes = score_focus_svg(**shapes, "48", colour, "48453", 460).size();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::cout << "score map of Texas (254 counties): " << bytes << " bytes in " << ms[ms.size() / 2] << " ms\n";
}
