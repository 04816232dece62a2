/*
 * Pins the compiled configuration and permission set to exact expected values, then probes the
 * checks on plugin commands, addresses and file paths with inputs to accept and inputs to refuse.
 * Command names go through the parser and then the set, while addresses and paths go straight to
 * the set, whose refusals must carry a message repeating the input. The path tests build a real
 * directory tree for each test, so that symlinks and parent steps lead to files that exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qv/shell/config.hpp"
#include "qv/shell/permissions.hpp"

namespace fs = std::filesystem;
using qv::shell::PermissionSet;

namespace {

// A name that does not parse counts as not admitted, so false does not tell which of the two
// stages refused it.
bool admitted(std::string_view window, std::string_view name) {
    auto cmd = qv::shell::parse_plugin_command(name);
    return cmd && PermissionSet::compiled().admits(window, *cmd);
}

TEST(Config, TheCompiledConfiguration) {
    const auto& c = qv::shell::compiled_config();
    EXPECT_EQ(c.identifier, "com.quorvel.desktop");
    EXPECT_EQ(c.product_name, "Quorvel");
    EXPECT_EQ(c.version, "0.1.8");
    ASSERT_EQ(c.windows.size(), 1u);
    const auto* w = c.window("main");
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->url, "index.html");
    EXPECT_EQ(w->title, "Quorvel");
    EXPECT_EQ((std::pair{w->width, w->height}), (std::pair{1380, 880}));
    EXPECT_EQ((std::pair{w->min_width, w->min_height}), (std::pair{1100, 700}));
    // The policy is compared as one string, so the order of directives and of the sources inside
    // them counts too.
    EXPECT_EQ(qv::shell::csp_text(c.csp),
              "default-src 'self'; img-src 'self' data: blob: https:; media-src 'self' blob: data:; "
              "style-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src 'self' ipc: blob: data: https:; "
              "script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:");
    EXPECT_EQ(c.plugins["deep-link"]["desktop"]["schemes"], qv::Json::array({"quorvel"}));
    EXPECT_EQ(c.plugins["updater"]["windows"]["installMode"], "passive");
}

TEST(Permissions, PluginCommandNames) {
    auto ok = qv::shell::parse_plugin_command("plugin:deep-link|get_current");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->plugin, "deep-link");
    EXPECT_EQ(ok->command, "get_current");
    // Each name breaks the form in its own way: no prefix, nothing after the prefix, no bar, an
    // empty plugin, an empty command, and a capital in the prefix.
    for (auto bad : {"library_status", "plugin:", "plugin:app", "plugin:|version", "plugin:app|", "Plugin:app|version"}) {
        EXPECT_FALSE(qv::shell::parse_plugin_command(bad)) << bad;
    }
}

TEST(Permissions, QueriesAndTheUsedCommandsAreAdmittedAndNothingThatChangesAWindow) {
    for (auto name : {"plugin:app|version", "plugin:app|name", "plugin:window|title", "plugin:window|theme",
                      "plugin:window|current_monitor", "plugin:window|scale_factor", "plugin:webview|webview_size",
                      "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:opener|open_url",
                      "plugin:opener|open_path", "plugin:opener|reveal_item_in_dir", "plugin:process|restart",
                      "plugin:event|listen", "plugin:event|emit_to", "plugin:updater|download_and_install",
                      "plugin:deep-link|get_current"}) {
        EXPECT_TRUE(admitted("main", name)) << name;
    }
    // The last name differs from the admitted plugin:window|title only by its capital, so case
    // matters.
    for (auto name : {"plugin:window|set_size", "plugin:window|set_position", "plugin:window|start_dragging",
                      "plugin:window|close", "plugin:window|hide", "plugin:window|internal_toggle_maximize",
                      "plugin:webview|internal_toggle_devtools", "plugin:process|exit", "plugin:shell|execute",
                      "plugin:fs|read_file", "plugin:window|Title"}) {
        EXPECT_FALSE(admitted("main", name)) << name;
    }
    // Each entry is for the one window only.
    EXPECT_FALSE(admitted("other", "plugin:app|version"));
    // The platform's 104 less the two toggles.
    EXPECT_EQ(PermissionSet::compiled().entries().size(), 102u);
}

TEST(Permissions, OpenUrlOnlyWithinItsFourPatterns) {
    const auto& set = PermissionSet::compiled();
    for (auto url : {"https://example.org/a?b=c", "http://example.org", "mailto:someone@example.org",
                     "tel:+15551234567", "HTTPS://example.org/"}) {
        EXPECT_TRUE(set.check_url(url)) << url;
    }
    for (auto url : {"file:///etc/passwd", "ftp://example.org/x", "javascript:alert(1)", "http:example.org",
                     "https ://x", "https://exa mple.org", "data:text/html,x", "qv://localhost/index.html",
                     "", "//example.org"}) {
        auto r = set.check_url(url);
        ASSERT_FALSE(r) << url;
        EXPECT_EQ(r.error().message, "not allowed to open the address " + std::string(url));
    }
}

TEST(Permissions, GlobStarMatchesAnyRest) {
    EXPECT_TRUE(qv::shell::glob_match("https://*", "https://"));
    // The second star has to run over a "b" of its own: the first takes "-", the second "-b-".
    EXPECT_TRUE(qv::shell::glob_match("a*b*c", "a-b-b-c"));
    EXPECT_FALSE(qv::shell::glob_match("a*b*c", "a-b-b-"));
    EXPECT_FALSE(qv::shell::glob_match("tel:*", "tele:1"));
}

class OpenPath : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart, and the first removal clears a tree left behind by
    // a run that ended before its teardown.
    void SetUp() override {
        root = fs::temp_directory_path() / ("qv-openpath-" + std::to_string(::getpid()));
        fs::remove_all(root);
        data = root / "com.quorvel.desktop";
        fs::create_directories(data / "guides" / "systems" / "deep");
        fs::create_directories(root / "elsewhere");
        for (auto p : {data / "guides" / "a.pdf", data / "guides" / "systems" / "deep" / "b.pdf", data / "c.pdf",
                       root / "elsewhere" / "a.pdf"}) {
            std::ofstream(p) << "%PDF";
        }
        // The link lies inside the guides folder but leads out of it, and link/a.pdf names an
        // existing file, so a refusal cannot be put down to a missing one.
        fs::create_symlink(root / "elsewhere", data / "guides" / "link");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, data;
};

TEST_F(OpenPath, OnlyFilesUnderTheGuidesFolderAtAnyDepth) {
    const auto& set = PermissionSet::compiled();
    EXPECT_TRUE(set.check_path(data / "guides" / "a.pdf", data));
    EXPECT_TRUE(set.check_path(data / "guides" / "systems" / "deep" / "b.pdf", data));
    // Both the ".." path and the link begin with the guides folder as text but end outside it, and
    // "guidesx" shares only the first letters of its name.
    for (const auto& p : {data / "c.pdf", root / "elsewhere" / "a.pdf", data / "guides",
                          data / "guides" / ".." / "c.pdf", data / "guides" / "link" / "a.pdf",
                          fs::path("guides/a.pdf"), data / "guidesx" / "a.pdf"}) {
        auto r = set.check_path(p, data);
        ASSERT_FALSE(r) << p;
        // The message holds the path as it was given, with any ".." still in it.
        EXPECT_EQ(r.error().message, "not allowed to open the path " + p.string());
    }
}

}  // namespace
