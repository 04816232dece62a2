// Typesetting a 20-page document (text in every embedded face, tables, SVG
// icons) through render_typst_pdf, warm, against the engine's own time for the
// same world as the helper measures it (compile plus PDF export).
//
//   bench-typst-render [--runs 15]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "qv/guides/icons.hpp"
#include "qv/guides/typst_render.hpp"

using Clock = std::chrono::steady_clock;
using namespace qv::guides;

namespace {

std::string document() {
    // The document reads data.json from the virtual files, so the names used below (rows with
    // name, a, b and c, and icons) must match what files() writes.
    std::string s = R"(#import "atlas.typ": *
#set page(paper: "us-letter", background: paper-bg, margin: 48pt)
#set text(font: serif, size: 10pt, fill: ink)
#let data = json("data.json")
)";
    for (int page = 1; page <= 20; ++page) {
        std::string n = std::to_string(page);
        // Pads the chapter number to two digits: page 7 gives "07", page 12 gives "12".
        s += "#ticker(\"" + (page < 10 ? "0" + n : n) + "\", \"Chapter " + n + "\") #h(1fr) #wordmark()\n";
        s += "#kicker(\"Section " + n + "\")\n#text(size: 22pt)[A heading for page " + n + "]\n\n";
        // The page number goes into the figures, so the cards differ from page to page: page 7
        // shows 7.7 and $4,170.
        s += "#grid(columns: (1fr, 1fr, 1fr), gutter: 8pt, stat-card(\"7." + n +
             "\", \"score\", note: \"median\"), stat-card(\"$4,1" + n + "0\", \"per acre\"), badge(\"B\"))\n";
        // Each row becomes four cells. flatten() joins them into one list, which the two dots
        // spread as arguments of the table: 12 rows make 48 cells.
        s += "#table(columns: 4, stroke: hair, ..data.rows.map(r => (r.name, str(r.a), str(r.b), text(font: mono)[#r.c])).flatten())\n";
        s += "#for icon in data.icons { box(image(\"icons/\" + icon + \".svg\", height: 14pt)); h(4pt) }\n\n";
        for (int p = 0; p < 3; ++p) {
            s += "Paragraph " + std::to_string(p) +
                 " of page " + n + ": land, water and rules decide where a homestead can stand. "
                 "_Italic words_ and #text(font: cond, weight: 600)[condensed words] and #text(font: mono)[mono] "
                 "share the line with #text(font: \"Caveat\")[a handwritten note]. ";
            s += "More words to fill the measure and make the paragraph break over several lines.\n\n";
        }
        s += "#quote-card(\"We paid off the land in six years.\", \"A sample reader\")\n";
        // No break after the last page, which would add an empty one.
        if (page < 20) s += "#pagebreak()\n";
    }
    return s;
}

// Builds the files that document() refers to. The JSON is put together by hand, with a comma
// before every entry but the first.
std::vector<VirtualFile> files() {
    std::string json = "{\"rows\": [";
    for (int i = 0; i < 12; ++i) {
        if (i) json += ",";
        json += "{\"name\": \"County " + std::to_string(i) + "\", \"a\": " + std::to_string(i * 3) +
                ", \"b\": " + std::to_string(i * 7 % 11) + ", \"c\": \"" + std::to_string(1000 + i) + "\"}";
    }
    json += "], \"icons\": [";
    std::vector<VirtualFile> out;
    bool first = true;
    // One pass makes both the SVG file and its entry in the JSON list, so the document asks only
    // for icons that are among the files.
    for (const Icon& icon : ICONS) {
        std::string svg = icon_path(icon.name, "#4a5a4e");
        out.push_back({"icons/" + std::string(icon.name) + ".svg", qv::Bytes(svg.begin(), svg.end())});
        json += std::string(first ? "" : ",") + "\"" + std::string(icon.name) + "\"";
        first = false;
    }
    json += "]}";
    // Added last, because the JSON is complete only after the icon loop and the closing brackets.
    out.push_back({"data.json", qv::Bytes(json.begin(), json.end())});
    return out;
}

// Takes a copy, so sorting leaves the caller's samples in run order. The list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    }
    // A non-empty QV_TYPST_SIDECAR takes precedence. The folder fixed at build time is set only
    // when the variable is missing or empty.
    if (const char* env = std::getenv("QV_TYPST_SIDECAR"); !env || !*env) set_typst_sidecar_dir(QV_SIDECAR_DIR);
    std::string main_source = document();
    auto world = files();

    auto t0 = Clock::now();
    RenderTiming timing;
    // This first render also starts the helper, so it is timed apart and kept out of the samples.
    // Its result supplies the page count and PDF size printed at the end.
    auto first = render_typst_pdf(main_source, world, timing);
    double cold = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!first) {
        std::cerr << "bench-typst-render: " << first.error().message << "\n";
        return 1;
    }
    std::vector<double> ours, engine, world_ms, after_ms;
    // Each run adds one value to all four lists. timing is shared by all calls, so its fields are
    // copied out before the next render.
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        auto pdf = render_typst_pdf(main_source, world, timing);
        ours.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        engine.push_back(timing.engine_seconds);
        world_ms.push_back(timing.helper_world_seconds);
        after_ms.push_back(timing.helper_after_seconds);
        if (!pdf) {
            std::cerr << "bench-typst-render: " << pdf.error().message << "\n";
            return 1;
        }
    }
    // The times are in seconds and are printed times 1000. Transport is what is left over: 120 ms
    // in all, less 100 for the engine, 5 for mounting and 3 after it, leaves 12 ms, and the ratio
    // is 1.20. The medians are taken separately and may come from different runs, so the rest is
    // an estimate.
    double o = median(ours), e = median(engine);
    std::cout << std::fixed << std::setprecision(1) << "pages: " << first->pages << ", pdf: " << first->bytes.size() / 1024
              << " KiB, runs: " << runs << "\n"
              << "first render (helper start included): " << cold * 1000 << " ms\n"
              << "warm, median, through render_typst_pdf: " << o * 1000 << " ms\n"
              << "warm, median, engine alone (compile + export): " << e * 1000 << " ms\n"
              << "  of which the helper mounting files: " << median(world_ms) * 1000 << " ms, after the engine: "
              << median(after_ms) * 1000 << " ms, the rest (transport): "
              << (o - e - median(world_ms) - median(after_ms)) * 1000 << " ms\n"
              << std::setprecision(2) << "ratio: " << o / e << " (target at most 1.30)\n";
    return 0;
}
