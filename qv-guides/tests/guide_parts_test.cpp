// A state guide typeset in parts by several engines and joined is the guide
// one engine makes: the same pages, page for page, and every bookmark and
// link of the ranking lands on the same page.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "qv/guides/guide/builder.hpp"
#include "qv/guides/guide/parts.hpp"
#include "qv/sqlite.hpp"
#include "render_support.hpp"

using namespace qv::guides;
using namespace qv::guides::testing;

namespace {

qv::Db free_pack() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QV_FREE_PACK, &db, SQLITE_OPEN_READONLY, nullptr);
    return qv::Db(db);
}

// What a reader follows: each bookmark (title and page, nested) and each
// link annotation to a place in the document (its page and the page it leads to).
struct Targets {
    std::vector<std::string> bookmarks;
    std::vector<std::string> links;
    std::string title, lang;
};

Targets targets_of(const RenderedPdf& pdf) {
    QPDF q;
    q.processMemoryFile("guide", reinterpret_cast<const char*>(pdf.bytes.data()), pdf.bytes.size());
    std::map<QPDFObjGen, int> page_no;
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) page_no[pages[i].getObjectHandle().getObjGen()] = static_cast<int>(i + 1);
    std::map<std::string, QPDFObjectHandle> named;
    auto root = q.getRoot();
    if (auto names = root.getKey("/Names"); names.isDictionary()) {
        auto list = names.getKey("/Dests").getKey("/Names");
        for (int i = 0; list.isArray() && i + 1 < list.getArrayNItems(); i += 2)
            named[list.getArrayItem(i).getUTF8Value()] = list.getArrayItem(i + 1);
    }
    auto page_of = [&](QPDFObjectHandle dest) -> int {
        if (dest.isString()) dest = named[dest.getUTF8Value()];
        if (!dest.isArray() || dest.getArrayNItems() < 1) return 0;
        auto it = page_no.find(dest.getArrayItem(0).getObjGen());
        return it == page_no.end() ? -1 : it->second;
    };
    Targets t;
    std::vector<std::pair<QPDFObjectHandle, int>> stack;
    auto push_kids = [&](QPDFObjectHandle parent, int depth) {
        std::vector<QPDFObjectHandle> kids;
        for (auto k = parent.getKey("/First"); k.isDictionary(); k = k.getKey("/Next")) kids.push_back(k);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, depth);
    };
    push_kids(root.getKey("/Outlines"), 0);
    while (!stack.empty()) {
        auto [item, depth] = stack.back();
        stack.pop_back();
        t.bookmarks.push_back(std::string(depth * 2, ' ') + item.getKey("/Title").getUTF8Value() + " -> " +
                              std::to_string(page_of(item.getKey("/Dest"))) + " count " +
                              (item.hasKey("/Count") ? std::to_string(item.getKey("/Count").getIntValue()) : "-"));
        push_kids(item, depth + 1);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (auto& annot : pages[i].getAnnotations("/Link")) {
            auto h = annot.getObjectHandle();
            if (!h.hasKey("/Dest")) continue;
            t.links.push_back(std::to_string(i + 1) + " -> " + std::to_string(page_of(h.getKey("/Dest"))));
        }
    }
    t.title = q.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value();
    t.lang = root.getKey("/Lang").isString() ? root.getKey("/Lang").getUTF8Value() : "";
    return t;
}

std::string page_text(const std::filesystem::path& pdf, std::size_t page) {
    return run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string() +
               "' - 2>/dev/null");
}

struct PartsOff {
    ~PartsOff() { set_guide_parts({}); }
};

}  // namespace

TEST(GuideParts, JoinedGuideIsTheOneEngineGuide) {
    use_build_sidecar();
    auto db = free_pack();
    ASSERT_TRUE(db);
    PartsOff off;
    // Wyoming, 23 counties: quick, and its sections run two to a page.
    const char* sku = "guide:state:WY";
    set_guide_parts({});
    auto files = build_guide_files(db.get(), sku);
    ASSERT_TRUE(files) << files.error().message;
    ASSERT_EQ(files->counties, 23u);
    auto main = edition_template(files->edition);
    ASSERT_TRUE(main);
    // The same guide with room left under the county chapter's opening, so
    // that its first page holds one section and the odd sections open the
    // pages: the parts (starting at sections 2 and 10) start out of step, and
    // are typeset again from a section that opens a page.
    std::string shifted(*main);
    const std::string opener = "chapter(Cap(area-word) + \" by \" + area-word,";
    const auto at = shifted.find(opener);
    ASSERT_NE(at, std::string::npos);
    const auto line_end = shifted.find('\n', at);
    shifted.insert(line_end, "\n  v(3.6in)");

    struct Case {
        std::string name;
        std::string_view main;
        bool out_of_step;
    };
    for (const Case& c : {Case{"as built", *main, false}, Case{"one section on the chapter's page", shifted, true}}) {
        SCOPED_TRACE(c.name);
        set_guide_parts({});
        auto single = typeset_guide(*files, c.main);
        ASSERT_TRUE(single) << single.error().message;

        set_guide_parts({.min_counties = 2, .engines = 3, .max_engines = 3, .lead = 2});
        ASSERT_EQ(part_engines(files->counties), 3u);
        auto joined = typeset_guide(*files, c.main);
        ASSERT_TRUE(joined) << joined.error().message;
        const auto report = last_guide_parts_report();
        EXPECT_EQ(report.engines, 3u);
        ASSERT_TRUE(report.joined) << report.why;
        // Started at even sections, the parts are in step with the guide as
        // built at once.
        if (c.out_of_step) EXPECT_GT(report.retypeset, 0u);
        else EXPECT_EQ(report.retypeset, 0u);

        ASSERT_EQ(joined->pages, single->pages);
        TempDir dir;
        const auto a = write_pdf(dir, *single, "single.pdf");
        const auto b = write_pdf(dir, *joined, "joined.pdf");
        EXPECT_NE(run("qpdf --check '" + b.string() + "' 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
        for (std::size_t p = 1; p <= single->pages; ++p) EXPECT_EQ(page_text(b, p), page_text(a, p)) << "page " << p;

        const Targets want = targets_of(*single), got = targets_of(*joined);
        EXPECT_EQ(got.bookmarks, want.bookmarks);
        EXPECT_EQ(got.links, want.links);
        EXPECT_GE(want.links.size(), 23u);  // every county's ranking link, besides the contents
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.lang, want.lang);
    }
}

// The runs of county sections: the frame keeps few, the other parts share the
// rest and each starts its lead-in at an even section, at least `lead` early.
TEST(GuideParts, PartRuns) {
    using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(part_runs(23, 3, 2), (Runs{{0, 4}, {2, 13}, {10, 23}}));
    EXPECT_EQ(part_runs(254, 6, 6), (Runs{{0, 12}, {6, 60}, {54, 108}, {102, 157}, {150, 205}, {198, 254}}));
    // Two engines: the frame's pages around the sections weigh less than half
    // of them, so it takes sections up to an even share.
    const auto two = part_runs(254, 2, 6);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GT(two[0].second, 12u);
    EXPECT_LT(two[0].second, 127u);
    EXPECT_EQ(two[1].first % 2, 0u);
    EXPECT_LE(two[1].first + 6, two[0].second);
    EXPECT_EQ(part_runs(10, 1, 6), (Runs{{0, 10}}));
}

// A state below the threshold keeps the one engine; so do few counties for the lead-in.
TEST(GuideParts, SmallGuidesKeepOneEngine) {
    PartsOff off;
    set_guide_parts({.min_counties = 30, .engines = 4, .max_engines = 4, .lead = 3});
    EXPECT_EQ(part_engines(24), 1u);
    EXPECT_EQ(part_engines(254), 4u);
    // Each part owns more sections than the next one's lead-in.
    EXPECT_EQ(part_engines(30), 4u);
    set_guide_parts({.min_counties = 30, .engines = 8, .max_engines = 8, .lead = 16});
    EXPECT_EQ(part_engines(254), 7u);
    EXPECT_EQ(part_engines(40), 1u);
    set_guide_parts({});
    EXPECT_EQ(part_engines(254), 1u);
}

// An engine that fails fails the guide with the engine's own text, as one
// engine would: never a PDF with parts missing.
TEST(GuideParts, AnEngineErrorIsTheGuidesError) {
    use_build_sidecar();
    auto db = free_pack();
    ASSERT_TRUE(db);
    PartsOff off;
    auto files = build_guide_files(db.get(), "guide:state:WY");
    ASSERT_TRUE(files) << files.error().message;
    auto main = edition_template(files->edition);
    ASSERT_TRUE(main);
    // Section 15 fails to typeset: only the last part holds it.
    std::string failing(*main);
    const std::string call = "if in-part(i) { county-section(e.full, e.county, i, e.fits) }";
    const auto at = failing.find(call);
    ASSERT_NE(at, std::string::npos);
    failing.replace(at, call.size(), "if in-part(i) { if i == 15 { panic(\"no section 15\") }; county-section(e.full, e.county, i, e.fits) }");

    auto single = typeset_guide(*files, failing);
    ASSERT_FALSE(single);
    set_guide_parts({.min_counties = 2, .engines = 3, .max_engines = 3, .lead = 2});
    auto parts = typeset_guide(*files, failing);
    ASSERT_FALSE(parts);
    // The same diagnostic; only the engine's number for the source place differs between worlds.
    auto unplaced = [](std::string text) { return std::regex_replace(text, std::regex("Span\\(\\d+\\)"), "Span()"); };
    EXPECT_EQ(unplaced(parts.error().message), unplaced(single.error().message));
    EXPECT_NE(single.error().message.find("no section 15"), std::string::npos) << single.error().message;
}
