/*
 * Checks the built-in fonts, Typst kit and system pictures, first by looking them up in the binary
 * and then by typesetting small documents that use them. The fixture calls use_build_sidecar
 * before each test body, so it comes ahead of any rendering. Rendered results are judged by page
 * raster, font list, extracted text or error message, not by the bytes of the PDF.
 */
#include <gtest/gtest.h>

#include "qv/guides/resources.hpp"
#include "qv/guides/typst_render.hpp"
#include "render_support.hpp"

using namespace qv::guides;
using namespace qv::guides::testing;

class Brand : public ::testing::Test {
protected:
    void SetUp() override { use_build_sidecar(); }
};

TEST_F(Brand, EightFontsAndTheKitAreCompiledIn) {
    EXPECT_EQ(embedded_fonts().size(), 8u);
    std::string_view atlas = atlas_source();
    // The match includes the carriage return, so the kit must be embedded with its CRLF line ends
    // unchanged.
    EXPECT_NE(atlas.find("#let paper = rgb(\"#EFE9DC\")\r\n"), std::string_view::npos);
    EXPECT_EQ(atlas.find("#set "), std::string_view::npos);
    EXPECT_EQ(atlas.find("#show"), std::string_view::npos);
    for (const char* name : {"paper.jpg", "mark.svg", "mark-cream.svg"}) {
        EXPECT_TRUE(embedded_resource(name).has_value()) << name;
    }
}

TEST_F(Brand, ImportingTheKitChangesNothing) {
    auto plain = render_typst_pdf("Hello, plain page.", {});
    auto imported = render_typst_pdf("#import \"atlas.typ\": *\nHello, plain page.", {});
    ASSERT_TRUE(plain && imported);
    // The export's identifier differs per second; compare what is on the page.
    TempDir dir;
    auto a = write_pdf(dir, *plain, "a.pdf"), b = write_pdf(dir, *imported, "b.pdf");
    std::string pa = run("pdftoppm -r 40 -gray '" + a.string() + "'");
    std::string pb = run("pdftoppm -r 40 -gray '" + b.string() + "'");
    // Two failed conversions would both give empty output and compare equal, so a minimum size is
    // demanded first.
    ASSERT_GT(pa.size(), 1000u);
    // A plain boolean comparison keeps a failure from printing both binary rasters.
    EXPECT_TRUE(pa == pb);
    EXPECT_EQ(pdf_fonts(*plain), pdf_fonts(*imported));
}

TEST_F(Brand, EveryElementTypesets) {
    auto pdf = render_typst_pdf(R"(#import "atlas.typ": *
#set page(background: paper-bg)
#set text(font: serif)
#ticker("01", "why leave")
#kicker("The land")
#caps("caps label")
#plate("plate")
#stat-card("7.4", "score", note: "from the pack")
#stat-card(12, "counties")
#badge("A")
#caption("A map", source: "source: us-atlas")
#source("a source line")
#quote-card("Land of our own", "A reader")
#highlight-gold[gold] #mark() #mark(cream: true)
#wordmark() #box(fill: forest, inset: 4pt, wordmark(fill: cream))
#text(fill: hair)[hair] #text(fill: plate-ink)[p] #text(fill: shadow-edge)[s]
#text(font: mono)[mono] #text(font: cond, stretch: 75%)[cond]
)",
                                {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    EXPECT_EQ(pdf->pages, 1u);
    // Tracking spreads the caps, so compare without spaces.
    std::string text;
    // The capitals in the expected strings are part of the check: "The land" must come out as
    // THELAND, while the note "from the pack" keeps its lower case.
    for (char c : pdf_text(*pdf)) {
        if (c != ' ' && c != '\n') text += c;
    }
    for (const char* s : {"WHYLEAVE", "THELAND", "CAPSLABEL", "PLATE", "7.4", "SCORE", "fromthepack", "COUNTIES",
                          "AMAP", "source:us-atlas", "“Landofourown”", "AREADER", "QUOR/VEL"}) {
        EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    }
}

TEST_F(Brand, EveryModelHasItsPicture) {
    auto files = fixed_files();
    std::size_t pictures = 0;
    for (std::string_view model : SYSTEM_MODELS) {
        auto png = embedded_resource("systems/" + std::string(model) + ".png");
        ASSERT_TRUE(png.has_value()) << model;
        // The PNG signature takes 8 bytes and the IHDR chunk 25, 33 in all, so the header offsets
        // read below, up to 25, exist.
        ASSERT_GT(png->size(), 33u);
        // PNG stores numbers with the high byte first: the bytes 0, 0, 1, 224 give 1 x 256 + 224 =
        // 480.
        auto be32 = [&](std::size_t at) {
            return (*png)[at] << 24 | (*png)[at + 1] << 16 | (*png)[at + 2] << 8 | (*png)[at + 3];
        };
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png->data()) + 1, 3), "PNG") << model;
        EXPECT_EQ(be32(16), 480) << model;  // width
        EXPECT_EQ(be32(20), 480) << model;  // height
        EXPECT_EQ((*png)[24], 8) << model;  // bits per channel
        EXPECT_EQ((*png)[25], 6) << model;  // RGBA
        ++pictures;
    }
    EXPECT_EQ(pictures, 34u);
    // The fixed files are the pictures and four more entries, so a new fixed file or model means
    // changing these counts.
    EXPECT_EQ(files.size(), 4u + 34u);

    // Templates find pictures by model; any other model is not in the world.
    auto ok = render_typst_pdf("#image(\"systems/rampump.png\", width: 2cm)", {});
    EXPECT_TRUE(ok.has_value()) << (ok ? "" : ok.error().message);
    // A missing picture must fail the whole rendering with a message, not leave a gap on the page.
    auto missing = render_typst_pdf("#image(\"systems/tractor.png\", width: 2cm)", {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message.find("file not found"), std::string::npos) << missing.error().message;
}
