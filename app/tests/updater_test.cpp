/*
 * Runs the updater against releases signed with the real minisign tool and served from a local
 * server, and checks both its replies and the files it leaves behind. The fixture's tests follow
 * one path: publish() sets the manifest and the archive, plugin() builds an updater pointed at
 * them, and call() sends "check" and then "download_and_install". The order matters, because
 * installing is refused unless a check has found an update. Version comparison and the reading of
 * keys and signatures are tested directly, without a server. The minisign and tar programs must be
 * installed.
 */
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "fake_server.hpp"
#include "qv/app/desktop.hpp"
#include "qv/app/minisign.hpp"
#include "qv/app/runtime.hpp"
#include "qv/app/updater.hpp"
#include "qv/base64.hpp"
#include "qv/file.hpp"
#include "ui_assets.hpp"

namespace fs = std::filesystem;
using namespace qv::app;
using namespace qv::app::testing;
using qv::Json;

namespace {

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before a shell command reads it.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Waits for the command to end, and 0 means it succeeded. Callers put paths in without quotes, so
// the temporary folders must have no spaces in their names.
int sh(const std::string& command) { return std::system(command.c_str()); }

TEST(Versions, OnlyALaterVersionIsNewer) {
    // Parts compare as numbers: 0.10.0 beats 0.9.0 because 10 > 9, though as text it would sort
    // lower. A leading v is ignored, and a pre-release comes before its release. Text without
    // three parts, such as "1.0" or "latest", is never newer.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"0.2.0", "0.1.0", true},        {"v1.0.0", "0.9.9", true},   {"0.1.0", "0.1.0", false},
        {"0.1.0", "0.2.0", false},       {"0.10.0", "0.9.0", true},   {"1.0.0", "1.0.0-beta.1", true},
        {"1.0.0-beta.1", "1.0.0", false}, {"1.0", "0.1.0", false},    {"latest", "0.1.0", false},
    };
    for (const auto& [candidate, current, newer] : cases) {
        EXPECT_EQ(version_newer(candidate, current), newer) << candidate << " vs " << current;
    }
}

// A key pair and a signed release made with minisign, served from loopback.
class SignedUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path d = dir.path();
        // -W makes a key without a password, so neither this command nor the signing below stops
        // to ask for one.
        ASSERT_EQ(sh("minisign -G -W -p " + (d / "key.pub").string() + " -s " + (d / "key.sec").string() +
                     " >/dev/null 2>&1"),
                  0);
        put(d / "release/quorvel", "#!/bin/sh\necho new\n");
        put(d / "release/resources/free-2026.sqlite", "new pack");
        // With -C and "." the entries sit at the top of the archive, with no enclosing folder. It
        // has to be packed before it is signed, since the signature covers these exact bytes.
        ASSERT_EQ(sh("tar -czf " + (d / "release.tar.gz").string() + " -C " + (d / "release").string() + " ."), 0);
        ASSERT_EQ(sh("minisign -S -s " + (d / "key.sec").string() + " -m " + (d / "release.tar.gz").string() +
                     " -t 'quorvel 9.0.0' >/dev/null 2>&1"),
                  0);
        archive = slurp(d / "release.tar.gz");
        // The manifest carries the whole signature file in base64, comment lines included, not
        // just the signature inside it.
        signature = qv::base64_encode(qv::as_bytes(slurp(d / "release.tar.gz.minisig")));
        put(install / "quorvel", "old program");
        put(install / "resources/free-2026.sqlite", "old pack");

        app = std::make_unique<qv::shell::App>(
            qv::shell::Context{&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(),
                               &qv::generated::ui_assets()},
            dispatch_command, &runtime);
        // Events are kept in the order they arrive, so a test can look at the first, the last and
        // those between.
        app->events().listen("updater:progress", [this](const Json& p) { progress.push_back(p); });
    }

    // Body and signature are separate arguments so that a test can pair an archive with a
    // signature that does not belong to it. Publishing again replaces both answers. The only
    // platform offered is linux-x86_64.
    void publish(const std::string& version, const std::string& body, const std::string& sig) {
        server.answer("/release.tar.gz", {200, "OK", body});
        Json manifest = {{"version", version},
                         {"notes", "Faster maps"},
                         {"platforms", {{"linux-x86_64", {{"url", server.base() + "/release.tar.gz"},
                                                          {"signature", sig}}}}}};
        server.answer("/latest.json", {200, "OK", manifest.dump()});
    }

    std::unique_ptr<qv::shell::Plugin> plugin(const std::string& current = "0.1.0") {
        UpdaterSettings s;
        s.endpoint = server.base() + "/latest.json";
        s.pubkey = qv::base64_encode(qv::as_bytes(slurp(dir.path() / "key.pub")));
        s.current_version = current;
        s.install_dir = install;
        auto p = make_updater_plugin(s);
        EXPECT_TRUE(p) << p.error().describe();
        return std::move(*p);
    }

    // One plugin call, with the main loop turning until it answers.
    CommandReply call(qv::shell::Plugin& p, const std::string& command) {
        std::promise<CommandReply> answer;
        auto got = answer.get_future();
        qv::shell::PluginCall c{"updater", command, Json::object(), "main", "main", "doc"};
        EXPECT_TRUE(p.call(*app, c, [&](CommandReply r) { answer.set_value(std::move(r)); }));
        // The wait is short and the loop turn does not block, so work that the plugin posts to
        // this thread gets done while the answer is pending.
        while (got.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            g_main_context_iteration(nullptr, FALSE);
        }
        // Runs whatever is still queued, so progress events are in the list before the test reads
        // it.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return got.get();
    }

    // Nothing changed means both old files are intact and no staging folder or backup lies beside
    // the install folder.
    bool untouched() {
        return slurp(install / "quorvel") == "old program" &&
               slurp(install / "resources/free-2026.sqlite") == "old pack" && leftovers() == 1;
    }
    std::size_t leftovers() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(install.parent_path())) ++n;
        return n;
    }

    TempDir dir;
    // Kept apart from dir, whose keys and archives would otherwise be counted by leftovers(). Here
    // the install folder is the only entry, so the count is 1.
    TempDir root;
    fs::path install = root.path() / "quorvel";
    FakeServer server;
    Runtime runtime{1, 1};
    // Declared after the runtime it points to, so it is destroyed first.
    std::unique_ptr<qv::shell::App> app;
    std::vector<Json> progress;
    std::string archive, signature;
};

TEST_F(SignedUpdate, ASignedReleaseInstallsWithProgress) {
    publish("9.0.0", archive, signature);
    auto p = plugin();
    EXPECT_EQ(text(call(*p, "check")), R"({"body":"Faster maps","version":"9.0.0"})");
    EXPECT_EQ(text(call(*p, "download_and_install")), "null");
    EXPECT_EQ(slurp(install / "quorvel"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(slurp(install / "resources/free-2026.sqlite"), "new pack");
    EXPECT_EQ(leftovers(), 1u) << "the old version and the staging folder are gone";

    // Started, at least one Progress, and Finished.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), (Json{{"event", "Started"}, {"data", {{"contentLength", archive.size()}}}}));
    EXPECT_EQ(progress.back(), (Json{{"event", "Finished"}, {"data", Json::object()}}));
    std::size_t total = 0;
    // Skips the first and last events. The chunk lengths between them must add up to the archive's
    // size, so no bytes go unreported or are counted twice.
    for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i]["event"], "Progress");
        total += progress[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(total, archive.size());
}

TEST_F(SignedUpdate, NoNewerVersionAnswersNull) {
    publish("9.0.0", archive, signature);
    // The running version equals the published one, and equal is not newer.
    auto p = plugin("9.0.0");
    EXPECT_EQ(text(call(*p, "check")), "null");
    EXPECT_EQ(text(call(*p, "download_and_install")), "error: no update to install: check for one first");
    EXPECT_TRUE(untouched());
}

TEST_F(SignedUpdate, TamperedOrUnsignedReleasesAreRefusedAndNothingChanges) {
    std::string tampered = archive;
    // Flips one bit in the middle, so the length stays the same and only the signature can reveal
    // the change.
    tampered[tampered.size() / 2] ^= 0x01;
    // Signs the genuine archive with a second key. -x sends the result to its own file, so the
    // release's real signature is not overwritten.
    const std::string other_key_sig = [&] {
        const fs::path d = dir.path();
        sh("minisign -G -W -p " + (d / "other.pub").string() + " -s " + (d / "other.sec").string() + " >/dev/null 2>&1");
        sh("minisign -S -s " + (d / "other.sec").string() + " -x " + (d / "other.minisig").string() + " -m " +
           (d / "release.tar.gz").string() + " >/dev/null 2>&1");
        return qv::base64_encode(qv::as_bytes(slurp(d / "other.minisig")));
    }();
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {tampered, signature, "error: the release signature does not match: the download was altered or not signed"},
        {archive, "", "error: the release signature is not a minisign signature"},
        {archive, other_key_sig, "error: the release was signed with another key"},
    };
    for (const auto& [body, sig, message] : cases) {
        publish("9.0.0", body, sig);
        auto p = plugin();
        // The check succeeds even for these releases, because the signature is only judged once
        // the archive is downloaded.
        ASSERT_TRUE(call(*p, "check").ok);
        const auto reply = call(*p, "download_and_install");
        EXPECT_EQ(text(reply), message);
        EXPECT_TRUE(untouched());
        for (const auto& e : progress) EXPECT_NE(e["event"], "Finished");
        // Clears the events so the next case is judged on its own.
        progress.clear();
    }
}

TEST_F(SignedUpdate, AReleaseWithoutTheProgramIsNotInstalled) {
    const fs::path d = dir.path();
    put(d / "empty/readme", "nothing");
    // The archive is signed with the right key, so the refusal can only come from what it holds.
    ASSERT_EQ(sh("tar -czf " + (d / "empty.tar.gz").string() + " -C " + (d / "empty").string() + " . && minisign -S -s " +
                 (d / "key.sec").string() + " -m " + (d / "empty.tar.gz").string() + " >/dev/null 2>&1"),
              0);
    publish("9.0.0", slurp(d / "empty.tar.gz"), qv::base64_encode(qv::as_bytes(slurp(d / "empty.tar.gz.minisig"))));
    auto p = plugin();
    ASSERT_TRUE(call(*p, "check").ok);
    EXPECT_EQ(text(call(*p, "download_and_install")), "error: the release does not hold the program");
    EXPECT_TRUE(untouched());
}

TEST(Minisign, KeysInEveryFormTheConfigurationMayCarry) {
    TempDir dir;
    const fs::path pub = dir.path() / "k.pub";
    ASSERT_EQ(sh("minisign -G -W -p " + pub.string() + " -s " + (dir.path() / "k.sec").string() + " >/dev/null 2>&1"), 0);
    const std::string file = slurp(pub);
    // Cuts out the second line, which is the key without its comment. For "ab\ncd\n" the newlines
    // are at 2 and 5, so it takes 5 - 2 - 1 = 2 characters from position 3: "cd".
    const std::string line = file.substr(file.find('\n') + 1, file.find('\n', file.find('\n') + 1) - file.find('\n') - 1);
    auto a = parse_minisign_key(file);
    auto b = parse_minisign_key(line);
    auto c = parse_minisign_key(qv::base64_encode(qv::as_bytes(file)));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->key, c->key);
    // The legacy format signs the file itself.
    const fs::path signed_file = dir.path() / "f";
    put(signed_file, "release bytes");
    ASSERT_EQ(sh("minisign -S -l -s " + (dir.path() / "k.sec").string() + " -m " + signed_file.string() +
                 " >/dev/null 2>&1"),
              0);
    const std::string legacy = slurp(dir.path() / "f.minisig");
    EXPECT_TRUE(minisign_verify(*a, qv::as_bytes("release bytes"), legacy));
    EXPECT_FALSE(minisign_verify(*a, qv::as_bytes("release bytez"), legacy));
    std::string forged = legacy;
    // The text searched for is 18 characters long, so this changes the first letter of the comment
    // itself. Its leading newline matters, because "untrusted comment: " on the first line
    // contains the same words. The file's bytes still match, so only the check on the comment can
    // fail.
    forged.replace(forged.find("\ntrusted comment: ") + 18, 1, "X");
    EXPECT_EQ(minisign_verify(*a, qv::as_bytes("release bytes"), forged).error().message,
              "the release signature's trusted comment was altered");
    EXPECT_FALSE(parse_minisign_key("not a key"));
    EXPECT_FALSE(parse_minisign_key(""));
}

}  // namespace
