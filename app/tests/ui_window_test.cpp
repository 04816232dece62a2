// The interface itself in the real window on Xvfb: the top bar's pack pill,
// the theme across a restart and the Library's install from a picked file.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "qv/app/desktop.hpp"
#include "qv/app/runtime.hpp"
#include "support/fixture.hpp"
#include "ui_assets.hpp"
#include "window_support.hpp"

namespace fs = std::filesystem;
using qv::Json;

namespace {

// Waits in the page until the expression is truthy (or five seconds pass).
std::string wait_for(const std::string& expr) {
    return "for (let i = 0; i < 100 && !(" + expr + "); i++) await new Promise((r) => setTimeout(r, 50));";
}

class InterfaceWindow : public ::testing::Test {
protected:
    std::vector<Json> run(const fs::path& free_pack, const std::vector<std::string>& scripts,
                          std::shared_ptr<qv::shell::ScriptedDialogs> dialogs = nullptr) {
        if (!dialogs) dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
        qv::shell::App app(
            qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); }),
            qv::app::dispatch_command, &runtime);
        qv::app::register_plugins(app, dialogs);
        auto setup = [&](qv::shell::App& a) { return qv::app::setup_app(a, {dir.path() / "data", free_pack, {}, {}}); };
        return qv::shell::testing::run_in_page(app, scripts, nullptr, setup);
    }
    fs::path free_pack() {
        fs::path p = dir.path() / "free-2026.sqlite";
        qv::app::testing::write_bytes(p, qv::testing::sqlite_image(qv::app::testing::kSamplePackSql));
        return p;
    }

    qv::app::testing::TempDir dir;
    qv::app::Runtime runtime{2, 2};
};

const std::string kPill = wait_for("document.querySelector('.pack-pill .pill-label')?.textContent") +
                          " const p = document.querySelector('.pack-pill'); return [p.textContent, p.title];";

TEST_F(InterfaceWindow, ThePackPillNamesTheFreePackOrItsAbsence) {
    EXPECT_EQ(run(free_pack(), {kPill}),
              (std::vector<Json>{Json{{"ok", {"Free 2026 data", "Population, income, poverty, unemployment, rainfall and the 2020 vote are each county's own; other figures come with a data pack."}}}}));
    EXPECT_EQ(run(dir.path() / "no-such.sqlite", {kPill}),
              (std::vector<Json>{Json{{"ok", {"No pack installed", ""}}}}));
}

TEST_F(InterfaceWindow, TheThemeSwitchSurvivesARestart) {
    const fs::path free = free_pack();
    auto first = run(free, {wait_for("document.querySelector('.theme-switch')") +
                            " document.querySelector('.theme-switch').click();"
                            " return [document.documentElement.dataset.theme, localStorage.getItem('quorvel.theme.v2')];"});
    EXPECT_EQ(first, (std::vector<Json>{Json{{"ok", {"dark", "\"dark\""}}}}));
    auto second = run(free, {wait_for("document.querySelector('.theme-switch')") +
                             " const s = document.querySelector('.theme-switch');"
                             " return [document.documentElement.dataset.theme, s.textContent, s.getAttribute('aria-checked')];"});
    EXPECT_EQ(second, (std::vector<Json>{Json{{"ok", {"dark", "Dark", "true"}}}}));
}

TEST_F(InterfaceWindow, TheLibraryInstallsAPackFilePickedWithTheDialog) {
    const fs::path picked = dir.path() / "downloads" / "us-2026.qvpack";
    fs::create_directories(picked.parent_path());
    qv::app::testing::write_bytes(picked,
                                  qv::testing::make_pack(qv::testing::sqlite_image(qv::app::testing::kSamplePackSql)));
    auto dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
    dialogs->push(picked.string());
    auto r = run(free_pack(),
                 {"location.hash = '#/library'; " + wait_for("document.querySelector('.pack-card')") +
                      " const b = [...document.querySelectorAll('button')].find((x) => x.textContent === 'Install from file…');"
                      " b.click(); " +
                      wait_for("document.querySelector('.toast-ok')") + wait_for("document.querySelector('.pack-card.active')") +
                      " return [document.querySelector('.toast-ok')?.textContent,"
                      " document.querySelector('.pack-pill').textContent,"
                      " document.querySelector('.pack-card.active .pack-status')?.textContent];"},
                 dialogs);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0].contains("ok")) << r[0].dump();
    const Json& got = r[0]["ok"];
    ASSERT_TRUE(got[0].is_string()) << got.dump();
    EXPECT_TRUE(got[0].get<std::string>().starts_with("2026 pack installed: ")) << got.dump();
    EXPECT_EQ(got[1], "2026 pack");
    EXPECT_EQ(got[2], "Activeus-2026");
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "packs" / "us-2026.qvpack"));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto home = fs::temp_directory_path() / ("qv-ui-window-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    int rc = RUN_ALL_TESTS();
    fs::remove_all(home);
    return rc;
}
