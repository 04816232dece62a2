#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "assetpack.hpp"
#include "qv/file.hpp"
#include "qv/shell/assets.hpp"
#include "test_assets.hpp"

namespace fs = std::filesystem;
using qv::shell::Assets;
using qv::shell::HttpAnswer;

namespace {

const fs::path kDist = fs::path(QV_SHELL_FIXTURES) / "ui" / "dist";

std::string text(const qv::Bytes& b) { return {b.begin(), b.end()}; }

std::string header(const HttpAnswer& a, std::string_view name) {
    for (const auto& [k, v] : a.headers) {
        if (k == name) return v;
    }
    return {};
}

qv::shell::PageOptions base_page() { return {qv::shell::compiled_config().csp, {}}; }

TEST(Assets, EveryFileOfTheFolderIsServedAsItIs) {
    Assets assets(qv::generated::test_assets());
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(kDist)) {
        if (!e.is_regular_file()) continue;
        ++files;
        std::string key = "/" + fs::relative(e.path(), kDist).generic_string();
        const auto* entry = assets.find(key);
        ASSERT_NE(entry, nullptr) << key;
        auto bytes = assets.bytes(*entry);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, *qv::read_file(e.path())) << key;
    }
    EXPECT_EQ(assets.size(), files);
}

TEST(Assets, LookupOrderFallsBackToTheDesktopPage) {
    Assets assets(qv::generated::test_assets());
    struct Case {
        std::string target, key;
    } cases[] = {
        {"/index.html", "/index.html"},
        {"/index.html?x=1#/plan", "/index.html"},
        {"/mobile", "/mobile.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/index.html"},  // "/guide//index.html" is not a key
        {"/plan", "/index.html"},
        {"/", "/index.html"},
        {"/assets/missing-zz.js", "/index.html"},
        {"/img/a%20b.json", "/img/a b.json"},
        {"/assets/app-1a2b.js?v=3", "/assets/app-1a2b.js"},
    };
    for (const auto& c : cases) {
        const auto* e = assets.resolve(qv::shell::request_path(c.target));
        ASSERT_NE(e, nullptr) << c.target;
        EXPECT_EQ(e->key, c.key) << c.target;
    }
}

TEST(Assets, AnswersCarryTheTypeOfTheirFile) {
    Assets assets(qv::generated::test_assets());
    struct Case {
        std::string target, mime, content_type;
    } cases[] = {
        {"/assets/app-1a2b.js", "text/javascript", "text/javascript; charset=utf-8"},
        {"/assets/app.css", "text/css", "text/css; charset=utf-8"},
        {"/img/noise.webp", "image/webp", "image/webp"},
        {"/img/a%20b.json", "application/json", "application/json; charset=utf-8"},
        // A missing module answers the page, so it fails to parse rather than to fetch.
        {"/assets/missing.js", "text/html", "text/html; charset=utf-8"},
    };
    for (const auto& c : cases) {
        auto a = assets.answer(c.target, base_page());
        EXPECT_EQ(a.status, 200) << c.target;
        EXPECT_EQ(a.mime, c.mime) << c.target;
        EXPECT_EQ(header(a, "Content-Type"), c.content_type) << c.target;
        EXPECT_EQ(header(a, "Content-Security-Policy").empty(), c.mime != "text/html") << c.target;
    }
    EXPECT_EQ(qv::shell::mime_for("/models/house.glb"), "model/gltf-binary");
    EXPECT_EQ(qv::shell::mime_for("/assets/laz-perf.wasm"), "application/wasm");
    EXPECT_EQ(qv::shell::mime_for("/assets/inter.woff2"), "font/woff2");
    EXPECT_EQ(qv::shell::mime_for("/README"), "application/octet-stream");
}

TEST(Assets, PagesGetThePolicyWithScriptHashes) {
    Assets assets(qv::generated::test_assets());
    auto a = assets.answer("/index.html", base_page());
    std::string csp = header(a, "Content-Security-Policy");
    auto hash = [](std::string_view s) { return qv::assets::csp_sha256_source(qv::as_bytes(s)); };
    std::string script_src = "script-src 'self' 'wasm-unsafe-eval' " +
                             hash("export const answer = 42;\n") + " " +
                             hash("document.documentElement.dataset.bridge = typeof window.__QUORVEL__;") + " " + hash("window.early = []; window.__QUORVEL__.listen(\"early\", (e) => window.early.push(e.payload));");
    EXPECT_EQ(csp,
              "default-src 'self'; img-src 'self' data: blob: https:; media-src 'self' blob: data:; "
              "style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
              "connect-src 'self' ipc: blob: data: https:; " + script_src + "; worker-src 'self' blob:");
    EXPECT_EQ(text(a.body), text(*qv::read_file(kDist / "index.html")));
}

TEST(Assets, TheStyleNoncePlaceholderGetsAFreshNoncePerAnswer) {
    Assets assets(qv::generated::test_assets());
    std::string nonces[2];
    for (auto& nonce : nonces) {
        auto a = assets.answer("/mobile.html", base_page());
        std::string body = text(a.body);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(body, m, std::regex("nonce=\"([A-Za-z0-9+/=]{24})\"")));
        nonce = m[1];
        EXPECT_EQ(body.find("__QV_STYLE_NONCE__"), std::string::npos);
        EXPECT_NE(header(a, "Content-Security-Policy").find("style-src 'self' 'unsafe-inline' 'nonce-" + nonce + "';"),
                  std::string::npos);
    }
    EXPECT_NE(nonces[0], nonces[1]);
    // A page without the placeholder gets no nonce.
    EXPECT_EQ(header(assets.answer("/index.html", base_page()), "Content-Security-Policy").find("nonce-"),
              std::string::npos);
}

TEST(Assets, AFirstScriptGoesRightAfterTheHeadTag) {
    Assets assets(qv::generated::test_assets());
    auto page = base_page();
    page.first_script_src = "/__serve/bridge.js";
    std::string body = text(assets.answer("/index.html", page).body);
    EXPECT_NE(body.find("<head><script src=\"/__serve/bridge.js\"></script><meta charset"), std::string::npos);
    EXPECT_EQ(text(assets.answer("/assets/app.css", page).body), "body { color: #222; }\n");
}

TEST(Assets, ADamagedEntryAnswersTheShellsError) {
    const auto& good = qv::generated::test_assets();
    std::vector<qv::shell::AssetEntry> entries(good.entries.begin(), good.entries.end());
    for (auto& e : entries) {
        if (e.key == "/assets/app.css") e.offset += 1;  // points into the middle of a stream
    }
    qv::shell::AssetTable broken{entries, good.blob, good.inline_hashes, good.script_hashes};
    auto a = Assets(broken).answer("/assets/app.css", base_page());
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(text(a.body), "asset /assets/app.css is damaged");
}

}  // namespace
