#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "qv/guides/resources.hpp"
#include "qv/guides/typst_render.hpp"
#include "render_support.hpp"

using namespace qv::guides;
using namespace qv::guides::testing;

namespace {

// The running typesetting helper: our child whose command line runs
// sidecar.mjs (one that has died and waits to be reaped has none). 0: none.
pid_t helper_pid() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid = 0; children >> pid;) {
            std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
            for (std::string arg; std::getline(cmdline, arg, '\0');) {
                if (arg.ends_with("/sidecar.mjs")) return pid;
            }
        }
    }
    return 0;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        use_build_sidecar();
        ::unsetenv("QV_GUIDE_DUMP");
    }
};

std::string font_names(const std::string& pdffonts) {
    // The name column of every row after the two header lines.
    std::istringstream in(pdffonts);
    std::string line, names;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i >= 2) names += line.substr(0, line.find(' ')) + "\n";
    }
    return names;
}

bool only_embedded_faces(const std::string& pdffonts, std::string* offender) {
    std::istringstream in(font_names(pdffonts));
    std::string name;
    while (in >> name) {
        auto plus = name.find('+');
        std::string face = plus == std::string::npos ? name : name.substr(plus + 1);
        if (!face.starts_with("SourceSerif4") && !face.starts_with("IBMPlexSans") && !face.starts_with("IBMPlexMono") &&
            !face.starts_with("Caveat")) {
            *offender = name;
            return false;
        }
    }
    return true;
}

std::string utc_date() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace

TEST_F(Render, OnePageWithOnlyTheEmbeddedFaces) {
    // An unknown family warns; the warning is dropped and the text falls back
    // among the eight faces.
    auto pdf = render_typst_pdf(
        "#set text(font: \"Helvetica\")\nUnknown family.\n\n"
        "#text(font: \"Source Serif 4\")[Serif] #text(font: \"IBM Plex Sans\")[Cond] #raw(\"mono\")\n",
        {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    EXPECT_EQ(pdf->pages, 1u);
    ASSERT_GE(pdf->bytes.size(), 5u);
    EXPECT_EQ(std::string(pdf->bytes.begin(), pdf->bytes.begin() + 5), "%PDF-");
    std::string fonts = pdf_fonts(*pdf), offender;
    EXPECT_TRUE(only_embedded_faces(fonts, &offender)) << offender << "\n" << fonts;
    EXPECT_NE(fonts.find("emb"), std::string::npos);
}

TEST_F(Render, EveryEmbeddedFaceIsSelectable) {
    auto pdf = render_typst_pdf(
        "#text(font: \"Source Serif 4\")[roman] #text(font: \"Source Serif 4\", style: \"italic\")[italic]\n"
        "#text(font: \"IBM Plex Sans\", weight: 500)[m] #text(font: \"IBM Plex Sans\", weight: 600)[s] "
        "#text(font: \"IBM Plex Sans\", weight: 700)[b]\n"
        "#text(font: \"IBM Plex Mono\")[r] #text(font: \"IBM Plex Mono\", weight: 500)[m] #text(font: \"Caveat\")[hand]\n",
        {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    std::string names = font_names(pdf_fonts(*pdf));
    for (const char* face : {"SourceSerif4-Regular", "SourceSerif4-Italic", "IBMPlexSansCond-Medium",
                             "IBMPlexSansCond-SemiBold", "IBMPlexSansCond-Bold", "IBMPlexMono-Regular", "IBMPlexMono-Medium",
                             "Caveat-Regular"}) {
        EXPECT_NE(names.find(face), std::string::npos) << face << " in\n" << names;
    }
}

TEST_F(Render, PageCountComesFromTheDocument) {
    auto pdf = render_typst_pdf("one #pagebreak() two #pagebreak() three", {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    EXPECT_EQ(pdf->pages, 3u);
}

TEST_F(Render, NoInputsAndTheUtcDate) {
    // A zone fourteen hours ahead: its date differs from UTC for ten hours a day.
    ::setenv("TZ", "Etc/GMT-14", 1);
    auto pdf = render_typst_pdf("inputs #repr(sys.inputs) date #datetime.today().display()", {});
    ::unsetenv("TZ");
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    std::string text = pdf_text(*pdf);
    EXPECT_NE(text.find("inputs (:)"), std::string::npos) << text;
    EXPECT_NE(text.find("date " + utc_date()), std::string::npos) << text;
}

TEST_F(Render, NothingOutsideTheWorldIsReachable) {
    struct Case {
        const char* source;
        const char* diagnostic;
    };
    for (const Case& c : {Case{"#import \"x.typ\"\nHi", "file not found (searched at x.typ)"},
                          Case{"#read(\"data.json\")", "file not found (searched at data.json)"},
                          Case{"#image(\"/etc/hostname\")", "file not found (searched at etc/hostname)"},
                          Case{"#read(\"../../../../etc/hostname\")", "file not found"},
                          Case{"#import \"@preview/cetz:0.2.0\": *", "package not found (searched for @preview/cetz:0.2.0)"},
                          Case{"#include \"chapter.typ\"", "file not found"}}) {
        auto pdf = render_typst_pdf(c.source, {text_file("other.json", "{}")});
        ASSERT_FALSE(pdf.has_value()) << c.source;
        const std::string& msg = pdf.error().message;
        EXPECT_TRUE(msg.starts_with("typesetting failed: [SourceDiagnostic { severity: Error")) << msg;
        EXPECT_NE(msg.find(c.diagnostic), std::string::npos) << c.source << "\n" << msg;
    }
}

TEST_F(Render, SourceErrorsAreReportedInTheEnginesNotation) {
    auto pdf = render_typst_pdf("#let x = (1 +\n", {});
    ASSERT_FALSE(pdf.has_value());
    EXPECT_TRUE(pdf.error().message.starts_with("typesetting failed: [SourceDiagnostic { severity: Error"))
        << pdf.error().message;
}

TEST_F(Render, CallerFilesAndFixedFilesTakePrecedenceInOrder) {
    auto paper = embedded_resource("paper.jpg");
    ASSERT_TRUE(paper.has_value());
    auto pdf = render_typst_pdf(
        "#import \"atlas.typ\": paper\n"
        "data #json(\"data.json\").v, maps #read(\"maps/a.svg\"), "
        "paper #read(\"paper.jpg\", encoding: none).len(), kit #repr(paper)",
        {text_file("data.json", "{\"v\": \"first\"}"), text_file("maps/a.svg", "svg"),
         text_file("data.json", "{\"v\": \"second\"}"), text_file("paper.jpg", "not the paper"),
         text_file("atlas.typ", "#let paper = 1")});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    std::string text = pdf_text(*pdf);
    EXPECT_NE(text.find("data second, maps svg, paper " + std::to_string(paper->size())), std::string::npos) << text;
    EXPECT_NE(text.find("kit rgb(\"#efe9dc\")"), std::string::npos) << text;
}

TEST_F(Render, RefusesNamesThatLeaveTheWorld) {
    TempDir dump;
    ::setenv("QV_GUIDE_DUMP", (dump.path / "d").c_str(), 1);
    for (const char* name : {"/etc/passwd", "../x.json", "maps/../../x", "a\\b.json", "maps//a.svg", "maps/", ""}) {
        auto pdf = render_typst_pdf("x", {text_file(name, "{}")});
        ASSERT_FALSE(pdf.has_value()) << name;
        EXPECT_EQ(pdf.error().message, std::string("typesetting failed: invalid file name \"") + name + "\"");
    }
    EXPECT_FALSE(std::filesystem::exists(dump.path / "d"));
}

TEST_F(Render, DumpWritesTheWholeWorldFirst) {
    TempDir dump;
    auto folder = dump.path / "new" / "dump";
    ::setenv("QV_GUIDE_DUMP", folder.c_str(), 1);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "main.typ") << "stale";
    // The template fails, yet the dump is complete.
    auto pdf = render_typst_pdf("#json(\"data.json\").missing",
                                {text_file("data.json", "{\"a\": 1}"), text_file("maps/cover.svg", "<svg/>"),
                                 text_file("data.json", "{\"b\": 2}")});
    ASSERT_FALSE(pdf.has_value());
    EXPECT_TRUE(pdf.error().message.starts_with("typesetting failed: ")) << pdf.error().message;
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(slurp(folder / "data.json"), "{\"b\": 2}");
    EXPECT_EQ(slurp(folder / "maps" / "cover.svg"), "<svg/>");
    EXPECT_EQ(slurp(folder / "main.typ"), "#json(\"data.json\").missing");
    EXPECT_EQ(slurp(folder / "atlas.typ"), std::string(atlas_source()));
    for (const EmbeddedFile& f : fixed_files()) {
        EXPECT_EQ(std::filesystem::file_size(folder / std::string(f.name)), f.bytes.size()) << f.name;
    }
}

TEST_F(Render, DumpFailureEndsTheCallWithTheSystemsText) {
    TempDir dump;
    std::ofstream(dump.path / "file") << "x";
    ::setenv("QV_GUIDE_DUMP", (dump.path / "file" / "sub").c_str(), 1);
    auto pdf = render_typst_pdf("x", {});
    ASSERT_FALSE(pdf.has_value());
    EXPECT_EQ(pdf.error().message, "Not a directory");

    // Empty, or not valid Unicode: no dump at all.
    ::setenv("QV_GUIDE_DUMP", "", 1);
    EXPECT_TRUE(render_typst_pdf("x", {}).has_value());
    auto invalid = dump.path / "\xff\xfe";
    ::setenv("QV_GUIDE_DUMP", invalid.c_str(), 1);
    EXPECT_TRUE(render_typst_pdf("x", {}).has_value());
    EXPECT_FALSE(std::filesystem::exists(invalid));
}

TEST_F(Render, AHelperThatDiedIsReplaced) {
    ASSERT_TRUE(render_typst_pdf("first", {}).has_value());
    const pid_t helper = helper_pid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    auto pdf = render_typst_pdf("second", {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    EXPECT_NE(pdf_text(*pdf).find("second"), std::string::npos);
}

// A descriptor the program holds without close-on-exec (as a connection
// accepted at that moment is) does not reach a new helper.
TEST_F(Render, AHelperTakesNoDescriptorButItsPipes) {
    char probe[] = "/tmp/qv-inherit-probe-XXXXXX";
    const int fd = ::mkstemp(probe);
    ASSERT_GE(fd, 0);
    const int open_fd = ::dup(fd);  // dup leaves close-on-exec off
    ASSERT_GE(open_fd, 0);
    // A helper an earlier test left running goes, so the one that typesets
    // next starts while the probe is open.
    if (const pid_t earlier = helper_pid(); earlier > 0) {
        ASSERT_EQ(::kill(earlier, SIGKILL), 0);
    }
    auto pdf = render_typst_pdf("probe", {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    const pid_t helper = helper_pid();
    ASSERT_GT(helper, 0);
    const std::string links = run("ls -l /proc/" + std::to_string(helper) + "/fd");
    EXPECT_NE(links.find("socket:"), std::string::npos) << links;
    EXPECT_EQ(links.find(probe), std::string::npos) << links;
    ::close(open_fd);
    ::close(fd);
    ::unlink(probe);
}

// The background start: a helper is started (and its warm-up page typeset)
// only when none is running, and the next document uses it.
TEST_F(Render, WarmUpStartsAHelperOnlyWhenNoneRuns) {
    ASSERT_TRUE(render_typst_pdf("first", {}).has_value());
    const pid_t first = helper_pid();
    ASSERT_GT(first, 0);
    EXPECT_EQ(warm_typst_engine(), false);
    EXPECT_EQ(helper_pid(), first);

    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // Once the killed helper has wholly gone (its threads end after its main
    // one), the warm-up starts another.
    qv::Result<bool> warmed = false;
    for (int i = 0; i < 1000 && warmed && !*warmed; ++i) {
        warmed = warm_typst_engine();
        if (warmed && !*warmed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(warmed.has_value()) << warmed.error().message;
    EXPECT_TRUE(*warmed);
    const pid_t second = helper_pid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    auto pdf = render_typst_pdf("after the warm-up", {});
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message;
    EXPECT_NE(pdf_text(*pdf).find("after the warm-up"), std::string::npos);
    EXPECT_EQ(helper_pid(), second);
}

TEST_F(Render, ThreadsRenderingAtOnceEachGetTheirOwnDocument) {
    std::vector<std::string> texts(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &texts] {
            for (int i = 0; i < 3; ++i) {
                std::string marker = "thread" + std::to_string(t) + "run" + std::to_string(i);
                auto pdf = render_typst_pdf(marker + " #json(\"d.json\").n", {text_file("d.json", "{\"n\": " + std::to_string(t) + "}")});
                texts[t] += pdf ? pdf_text(*pdf) : pdf.error().message;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 3; ++i) {
            std::string expect = "thread" + std::to_string(t) + "run" + std::to_string(i) + " " + std::to_string(t);
            EXPECT_NE(texts[t].find(expect), std::string::npos) << texts[t];
        }
    }
}
