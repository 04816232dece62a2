// The window fitted to a 1366 x 768 screen (run on such an Xvfb screen).
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "qv/app/desktop.hpp"
#include "qv/app/runtime.hpp"
#include "qv/shell/plugins.hpp"
#include "ui_assets.hpp"
#include "window_support.hpp"

using qv::Json;

// One script asks for the monitor, the inner size and the outer position together, so its single
// reply holds all three answers in that order. The declaration order matters: the app keeps a
// pointer to the runtime and works in the temporary directory, and since locals are destroyed in
// reverse, both outlive it.
TEST(WindowFitOnScreen, ASmallScreenGetsAFittedCentredWindow) {
    qv::app::testing::TempDir dir;
    qv::app::Runtime runtime{1, 1};
    qv::shell::App app({&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(),
                        &qv::generated::ui_assets()},
                       qv::app::dispatch_command, &runtime);
    app.add_plugin(qv::shell::make_app_plugin());
    app.add_plugin(qv::shell::make_event_plugin());
    app.add_plugin(std::make_unique<qv::shell::DeepLinkPlugin>());
    auto r = qv::shell::testing::run_in_page(
        app,
        {"return [await __QUORVEL__.invoke('plugin:window|current_monitor'),"
         " await __QUORVEL__.invoke('plugin:window|inner_size'),"
         " await __QUORVEL__.invoke('plugin:window|outer_position')];"},
        nullptr, [&](qv::shell::App& a) { return qv::app::setup_app(a, {dir.path() / "data", std::nullopt, {}, {}}); });
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0].contains("ok")) << r[0].dump();
    const Json& monitor = r[0]["ok"][0];
    // The expected numbers below hold only for this screen, so another size stops the test here.
    ASSERT_EQ(monitor["size"], (Json{{"width", 1366}, {"height", 768}})) << "run this on a 1366x768 screen";
    EXPECT_EQ(r[0]["ok"][1], (Json{{"width", 1284}, {"height", 700}}));
    // Centred means half the leftover space on each side: (1366 - 1284) / 2 = 41 and (768 - 700) /
    // 2 = 34.
    EXPECT_EQ(r[0]["ok"][2], (Json{{"x", 41}, {"y", 34}}));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
