#pragma once
// The guide of one state, or of one county within its state, from the open
// pack: its data document, its pictures and icons, typeset with the
// template of the pack's national edition.
#include <optional>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/edition.hpp"
#include "qv/guides/typst_render.hpp"
#include "qv/sqlite.hpp"

namespace qv::guides {

struct GuideFiles {
    Edition edition = Edition::US;
    std::vector<VirtualFile> files;  // the pictures in order, "data.json" last
    bool county_guide = false;
    std::size_t counties = 0;  // the guide's county sections
};

// Where the time of a build went, for the benchmark.
struct GuideTimings {
    double queries = 0;   // reading the pack and working out values
    double pictures = 0;  // the map, art and icon writers
    double json = 0;      // writing the data document
};

// Everything the template reads. Sets the calling thread's edition; reads
// only. Fails with one message text.
Result<GuideFiles> build_guide_files(sqlite3* db, std::string_view code, GuideTimings* timings = nullptr);

// The compiled-in template of an edition, when there is one.
std::optional<std::string_view> edition_template(Edition edition);

// Vector pictures are embedded anew at every place they are drawn, but a PDF
// picture only once however often it is placed. So the pictures a state guide
// repeats on every county's page (the state under each county's overlay, the
// icons) are typeset first into a sheet of one page each: "pictures.pdf", with
// "pictures.json" naming the page of each picture, which the template places
// instead of the SVG. A county guide gets an empty "pictures.json".
Result<void> add_picture_sheet(GuideFiles& guide);

// Typesets built guide files with `main` (add_picture_sheet, then the render).
Result<RenderedPdf> typeset_guide(GuideFiles guide, std::string_view main);

// Typesets built guide files with their edition's compiled-in template. Needs
// no pack: the caller may release the open-pack lock after building.
Result<RenderedPdf> render_guide(GuideFiles built);

}  // namespace qv::guides
