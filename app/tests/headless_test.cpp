#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <vector>

#include "app_fixture.hpp"
#include "qv/app/headless.hpp"
#include "qv/app/startup.hpp"
#include "support/fixture.hpp"

namespace fs = std::filesystem;
using namespace qv::app;
using namespace qv::app::testing;

namespace {

struct Outcome {
    int status = -1;
    std::vector<std::string> lines;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Outcome run_quorvel(const TempDir& dir, const std::string& args, const std::vector<std::string>& input,
                    const std::string& env = "") {
    const fs::path in = dir.path() / "in.jsonl", out = dir.path() / "out.jsonl", err = dir.path() / "err.txt";
    {
        std::ofstream f(in);
        for (const auto& line : input) f << line << '\n';
    }
    const std::string cmd = env + std::string(QUORVEL_PATH) + " " + args + " < " + in.string() + " > " + out.string() +
                            " 2> " + err.string();
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);) r.lines.push_back(line);
    r.err = slurp(err);
    return r;
}

// What the same line gets from the command table in this process.
std::string in_process(TestApp& app, const std::string& line) {
    auto request = parse_request_line(line);
    if (!request) return reply_line(CommandReply::error(request.error().message));
    std::promise<CommandReply> answer;
    const std::string name = request->name;
    if (!dispatch_command(app.context(), std::move(*request), [&](CommandReply r) { answer.set_value(std::move(r)); })) {
        return reply_line(CommandReply::error("Command " + name + " not found"));
    }
    return reply_line(answer.get_future().get());
}

}  // namespace

TEST(Headless, AnswersAsTheCommandTableDoes) {
    TestApp app;
    app.install(2026, kSamplePackSql);
    const fs::path free = app.dir.path() / "free.sqlite";
    write_bytes(free, qv::testing::sqlite_image("CREATE TABLE states(fips, abbr, name);"));
    open_startup_pack(*app.state);

    const std::vector<std::string> requests = {
        R"({"cmd": "library_status"})",
        R"({"cmd": "get_county", "args": {"fips": "48001"}})",
        R"({"cmd": "get_county", "args": {"fips": 6037}})",
        R"({"cmd": "get_county", "args": {}})",
        R"({"cmd": "get_county", "body_b64": "AQID", "headers": {"x-path": "/tmp/x"}})",
        R"({"cmd": "Get_County", "args": {"fips": "48001"}})",
        R"({"cmd": "search", "args": {"q": "san", "extra": 1}})",
        R"({"cmd": "get_state", "args": {"abbr": "tx"}})",
        R"({"cmd": "open_pack", "args": {"year": 2025}})",
        R"({"cmd": "open_pack", "args": {"year": 70000}})",
        R"({"cmd": "county_metrics", "args": {"metric": "Score_overall"}})",
        R"({"cmd": "county_categories", "args": {"field": "politics"}})",
        R"(this is not json)",
        R"(["cmd", "library_status"])",
        "",
        R"({"cmd": "zdop_stages"})",
        R"({"cmd": "county_categories", "args": {"field": "Lean"}})",
        R"({"cmd": "import_pack_file", "args": {"packPath": ")" + (app.dir.path() / "in.jsonl").string() + R"("}})",
    };
    const Outcome run = run_quorvel(app.dir, "--headless --data-dir " + app.data_dir.string() + " --free-pack " + free.string(),
                                requests);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> want;
    for (const auto& line : requests) {
        if (!line.empty()) want.push_back(in_process(app, line));
    }
    EXPECT_EQ(run.lines, want);

    ASSERT_EQ(run.lines.size(), 17u);
    EXPECT_EQ(run.lines[2],
              R"({"error":"invalid args `fips` for command `get_county`: invalid type: integer `6037`, expected a string"})");
    EXPECT_EQ(run.lines[3], R"({"error":"command get_county missing required key fips"})");
    EXPECT_EQ(run.lines[4], R"({"error":"command get_county missing required key fips"})");
    EXPECT_EQ(run.lines[5], R"({"error":"Command Get_County not found"})");
    EXPECT_EQ(run.lines[7], R"({"error":"not found"})");
    EXPECT_EQ(run.lines[8], R"({"error":"The pack isn't downloaded yet"})");
    EXPECT_EQ(run.lines[10], R"({"error":"unknown metric Score_overall"})");
    EXPECT_EQ(run.lines[12].rfind(R"({"error":"invalid request: )", 0), 0u) << run.lines[12];
    EXPECT_EQ(run.lines[14], R"({"ok":[{"stage":1,"title":"Plan"},{"stage":2,"title":"Save"}]})");
    EXPECT_EQ(run.lines[15], R"({"error":"unknown field Lean"})");
    EXPECT_EQ(run.lines[16], R"({"error":"not a Quorvel data pack"})");
}

TEST(Headless, StartsWithTheFreePackOrNone) {
    TempDir dir;
    const fs::path free = dir.path() / "free.sqlite";
    write_bytes(free, qv::testing::sqlite_image(
                          "CREATE TABLE meta(key, value); INSERT INTO meta VALUES('year', '2025');"
                          "CREATE TABLE states(fips, abbr, name); INSERT INTO states VALUES('01', 'FR', 'Free');"));
    const std::vector<std::string> requests = {R"({"cmd": "list_states"})", R"({"cmd": "search", "args": {"q": " "}})"};

    const Outcome with_free = run_quorvel(dir, "--headless --data-dir " + (dir.path() / "d1").string() + " --free-pack " +
                                               free.string(), requests);
    EXPECT_EQ(with_free.err, "");
    EXPECT_EQ(with_free.lines,
              (std::vector<std::string>{R"({"ok":[{"abbr":"FR","fips":"01","name":"Free"}]})", R"({"ok":[]})"}));

    const Outcome without = run_quorvel(dir, "--headless --data-dir " + (dir.path() / "d2").string() + " --free-pack " +
                                             (dir.path() / "absent.sqlite").string(), requests);
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(without.err, "free pack unavailable: no free pack bundled\n");
    EXPECT_EQ(without.lines, (std::vector<std::string>{R"({"error":"No data pack is open"})", R"({"ok":[]})"}));
    EXPECT_TRUE(fs::is_directory(dir.path() / "d2"));

    // A free pack that cannot be read names the file and the reason.
    const Outcome unreadable = run_quorvel(dir, "--headless --data-dir " + (dir.path() / "d3").string() + " --free-pack " +
                                                dir.path().string(), {});
    EXPECT_EQ(unreadable.err, "free pack unavailable: read " + dir.path().string() + ": Is a directory\n");
}

TEST(Headless, CommandLine) {
    TempDir dir;
    // Without --headless and without a display the program says why it stops.
    const std::string windowed = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + dir.path().string() + " " +
                                 std::string(QUORVEL_PATH) +
                                 " < /dev/null > /dev/null 2> " + (dir.path() / "windowed.txt").string();
    const int raw = std::system(windowed.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0);
    EXPECT_NE(slurp(dir.path() / "windowed.txt"), "");

    // Help and version print and end without a display, whatever else is given.
    for (const std::string args : {"--help", "--serve 0 --help", "--headless -h"}) {
        const Outcome help = run_quorvel(dir, args, {}, "env -u DISPLAY -u WAYLAND_DISPLAY ");
        EXPECT_EQ(help.status, 0) << args << ": " << help.err;
        std::string text;
        for (const auto& line : help.lines) text += line + "\n";
        for (const char* mode : {"quorvel [quorvel://ADDRESS]", "--headless", "--serve PORT", "--data-dir DIR",
                                 "--free-pack FILE", "--version"}) {
            EXPECT_NE(text.find(mode), std::string::npos) << args << " lacks " << mode;
        }
    }
    const Outcome version = run_quorvel(dir, "--version", {}, "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(version.status, 0);
    ASSERT_EQ(version.lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(version.lines[0], std::regex(R"(quorvel [0-9]+\.[0-9]+\.[0-9]+)"))) << version.lines[0];

    const Outcome bad = run_quorvel(dir, "--headless --bogus", {});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option --bogus"), std::string::npos) << bad.err;

    // The data folder defaults to XDG_DATA_HOME.
    const std::string env = "XDG_DATA_HOME=" + (dir.path() / "xdg").string() + " ";
    const std::string cmd = env + QUORVEL_PATH + " --headless --free-pack /nonexistent < /dev/null > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "xdg" / "com.quorvel.desktop"));
}

TEST(Headless, RequestLines) {
    auto raw = parse_request_line(R"({"cmd": "save_bytes", "body_b64": "aGk/Pz8=", "headers": {"x-path": "/tmp/a b"}})");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->name, "save_bytes");
    EXPECT_EQ(std::get<qv::Bytes>(raw->body), (qv::Bytes{'h', 'i', '?', '?', '?'}));
    EXPECT_EQ(raw->headers, (std::vector<std::pair<std::string, std::string>>{{"x-path", "/tmp/a b"}}));

    auto named = parse_request_line(R"({"cmd": "search"})");
    ASSERT_TRUE(named);
    EXPECT_EQ(std::get<qv::Json>(named->body), qv::Json::object());

    for (const char* bad : {R"({"args": {}})", R"({"cmd": 5})", R"("search")", R"({"cmd": "x", "body_b64": "abc"})",
                            R"({"cmd": "x", "body_b64": "ab=c"})", R"({"cmd": "x", "body_b64": "YQ==YQ=="})",
                            R"({"cmd": "x", "body_b64": "", "args": {}})", R"({"cmd": "x", "headers": {"a": 1}})",
                            "{\"cmd\": \"x\"} trailing"}) {
        auto r = parse_request_line(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message.rfind("invalid request: ", 0), 0u) << bad;
    }

    // Raw replies travel as base64; every length round-trips.
    qv::Bytes bytes;
    for (int n = 0; n < 8; ++n) {
        auto line = qv::Json::parse(reply_line(CommandReply{true, nullptr, bytes}));
        auto back = parse_request_line(R"({"cmd": "x", "body_b64": )" + line["ok_b64"].dump() + "}");
        ASSERT_TRUE(back);
        EXPECT_EQ(std::get<qv::Bytes>(back->body), bytes);
        bytes.push_back(static_cast<unsigned char>(0xF0 + n));
    }
    EXPECT_EQ(reply_line(CommandReply{true, nullptr, qv::Bytes{0xFF, 0x00}}), R"({"ok_b64":"/wA="})");
    EXPECT_EQ(reply_line(CommandReply::error("read /tmp/\xff")), "{\"error\":\"read /tmp/\xEF\xBF\xBD\"}");
}
