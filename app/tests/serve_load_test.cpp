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
    // The shipped free pack, so the guides typeset from real rows.
    const fs::path free_pack = QV_FREE_PACK;
    const fs::path home = dir.path() / "home";
    ServeChild serve(dir.path() / "data", free_pack,
                     {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / ".config").string()}});

    LoadOptions options;
    options.commands = 1000;
    options.clients = 8;
    options.plans = 2;
    options.guide_skus = {"guide:state:DE", "guide:county:48001"};
    const LoadReport r = run_load(serve, free_pack, options);

    EXPECT_EQ(r.commands_ok, 1000);
    EXPECT_EQ(r.wrong_count, 0);
    for (const auto& w : r.wrong) ADD_FAILURE() << w;
    ASSERT_EQ(r.exports.size(), 4u);
    for (const auto& e : r.exports) EXPECT_TRUE(e.ok) << e.what << ": " << e.answer;
    // The server keeps serving afterwards.
    EXPECT_EQ(serve.call("get_county", {{"fips", "48001"}})["name"], "Anderson");
}

}  // namespace
