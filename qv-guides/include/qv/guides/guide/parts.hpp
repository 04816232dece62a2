#pragma once
// A large state guide typeset by several engines at once: its county sections
// in parts, each part on its own engine, joined into the PDF one engine would
// have made.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/guide/builder.hpp"
#include "qv/guides/typst_render.hpp"

namespace qv::guides {

struct GuideParts {
    std::size_t min_counties = 0;  // a state guide with at least this many counties is split; 0: never
    std::size_t engines = 0;       // engines to use; 0: one per core
    std::size_t max_engines = 6;   // the cap on engines, whatever the cores
    std::size_t lead = 6;          // sections a part typesets ahead of its own, to line up with the part before
};
void set_guide_parts(GuideParts parts);
GuideParts guide_parts();

// How many engines a state guide of this many counties gets (1: one engine).
std::size_t part_engines(std::size_t n_counties);

// The county sections [from, to) each of `engines` parts typesets: the first
// part (the frame) from the first county, each other part its own run and a
// lead-in of at least `lead` sections of the run before.
std::vector<std::pair<std::size_t, std::size_t>> part_runs(std::size_t n_counties, std::size_t engines, std::size_t lead);

// Starts the engines beyond the first that a large state guide would use, each
// with its warm-up page (as warm_typst_engine does for the first). False when
// parts are off or every engine was running.
Result<bool> warm_part_engines();

// Has each of those engines typeset a guide (a county guide, as the first
// engine's warm-up does), so that the engine's code on a guide's paths is
// compiled before a user waits on it.
Result<void> warm_part_engines(GuideFiles guide, std::string_view main);

// Typesets the guide world in parts on `engines` engines. Nothing when the
// parts cannot be lined up with the one-engine layout: the caller typesets it
// on one engine. An engine's failure is the export's error.
Result<std::optional<RenderedPdf>> typeset_in_parts(std::string_view main, const std::vector<VirtualFile>& files,
                                                    std::size_t n_counties, std::size_t engines);

// What the last typeset_in_parts did, for the benchmark and the tests.
struct GuidePartsReport {
    std::size_t engines = 0;
    std::size_t retypeset = 0;  // parts typeset again from a county that opens a page
    bool joined = false;        // false: it fell back to one engine
    std::string why;            // why it fell back
    // Where the time went: every part at once, lining them up (with the parts
    // typeset again), every part again with its page numbers, the join.
    double first_ms = 0, line_up_ms = 0, numbered_ms = 0, join_ms = 0;
    std::vector<double> part_ms;  // each part's engine time on the first run
};
GuidePartsReport last_guide_parts_report();

}  // namespace qv::guides
