// Eight clients at once against quorvel --serve, beside exports that run as
// tasks: every data answer is right and every export answers.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "serve_load.hpp"
#include "support/fixture.hpp"

namespace fs = std::filesystem;
using namespace qv::app::testing;
using qv::Json;

namespace {

TEST(ServeLoad, DataCommandsAnswerRightBesideRunningExports) {
    TempDir dir;
    const fs::path free_pack = dir.path() / "free-2026.sqlite";
    write_bytes(free_pack, qv::testing::sqlite_image(kSamplePackSql));
    const fs::path home = dir.path() / "home";
    ServeChild serve(dir.path() / "data", free_pack,
                     {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / ".config").string()}});

    LoadOptions options;
    options.commands = 1000;
    options.clients = 8;
    options.plans = 2;
    options.guide_skus = {"guide:state:TX", "guide:county:48001"};
    const LoadReport r = run_load(serve, free_pack, options);

    EXPECT_EQ(r.commands_ok, 1000);
    EXPECT_EQ(r.wrong_count, 0);
    for (const auto& w : r.wrong) ADD_FAILURE() << w;
    ASSERT_EQ(r.exports.size(), 4u);
    for (const auto& e : r.exports) {
        SCOPED_TRACE(e.what);
        if (e.what.starts_with("export_plan")) {
            EXPECT_TRUE(e.ok) << e.answer;
        } else {
            // Whether the guide typesets depends on the templates built in;
            // either way it answers: a PDF, or the guide service's message.
            const Json a = Json::parse(e.answer, nullptr, false);
            EXPECT_TRUE(e.ok || (a.contains("error") && a["error"].is_string())) << e.answer;
        }
    }
    // The server keeps serving afterwards.
    EXPECT_EQ(serve.call("get_county", {{"fips", "48001"}})["name"], "Anderson");
}

}  // namespace
