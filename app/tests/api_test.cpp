#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_fixture.hpp"
#include "fake_server.hpp"
#include "qv/app/api.hpp"

using namespace qv::app;
using namespace qv::app::testing;
namespace fs = std::filesystem;
using qv::Json;

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SystemsGuide : public ::testing::Test {
protected:
    FakeServer server;
    ScopedEnv api{"QUORVEL_API", server.base()};
    TestApp app;
    fs::path cache(const std::string& slug) { return app.data_dir / "guides" / (slug + ".pdf"); }
    std::string guide(const std::string& slug) { return text(app.call("systems_guide", {{"slug", slug}})); }
};

TEST_F(SystemsGuide, DownloadsOnceThenAnswersFromTheCache) {
    server.answer("/api/v1/systems_guides/solar-power/download", {200, "OK", "%PDF-1.7 a guide"});
    const std::string answer = Json{{"path", cache("solar-power").string()}}.dump();
    EXPECT_EQ(guide("solar-power"), answer);
    EXPECT_EQ(read_bytes(cache("solar-power")), qv::Bytes(std::string_view("%PDF-1.7 a guide").begin(),
                                                         std::string_view("%PDF-1.7 a guide").end()));
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].user_agent, "QuorvelDesktop/0.1.0");

    // The network is not asked again, even when it is gone.
    ScopedEnv offline("QUORVEL_API", "http://127.0.0.1:1");
    EXPECT_EQ(guide("solar-power"), answer);
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(SystemsGuide, BadSlugsTouchNeitherNetworkNorDisk) {
    for (const char* slug : {"", "Solar", "solar power", "a/b", "a.b", "..", "é"}) {
        EXPECT_EQ(guide(slug), "error: invalid guide") << slug;
    }
    EXPECT_TRUE(server.seen().empty());
    EXPECT_FALSE(fs::exists(app.data_dir / "guides"));
}

TEST_F(SystemsGuide, FailedDownloadsLeaveNoCacheFile) {
    server.answer("/api/v1/systems_guides/html/download", {200, "OK", "<html>hello</html>"});
    server.answer("/api/v1/systems_guides/short/download", {200, "OK", "%PD"});
    server.answer("/api/v1/systems_guides/down/download", {503, "Service Unavailable", "%PDF"});
    server.answer("/api/v1/systems_guides/odd/download", {299, "Whatever", "x"});
    server.answer("/api/v1/systems_guides/strange/download", {599, "Strange", "x"});
    const std::pair<const char*, const char*> cases[] = {
        {"html", "error: The guide download was not a PDF"},
        {"short", "error: The guide download was not a PDF"},
        {"missing", "error: download failed (HTTP 404 Not Found)"},
        {"down", "error: download failed (HTTP 503 Service Unavailable)"},
        {"strange", "error: download failed (HTTP 599 <unknown status code>)"},
    };
    for (const auto& [slug, reply] : cases) {
        EXPECT_EQ(guide(slug), reply) << slug;
        EXPECT_FALSE(fs::exists(cache(slug))) << slug;
    }
    EXPECT_EQ(server.seen().size(), 5u);
    EXPECT_EQ(server.seen()[2].target, "/api/v1/systems_guides/missing/download");
}

TEST_F(SystemsGuide, UnreachableServiceAnswersTheClientsMessage) {
    ScopedEnv offline("QUORVEL_API", "http://127.0.0.1:1");
    const std::string reply = guide("solar-power");
    EXPECT_TRUE(reply.starts_with("error: ")) << reply;
    EXPECT_NE(reply.find("127.0.0.1"), std::string::npos) << reply;
    EXPECT_FALSE(fs::exists(cache("solar-power")));
}

}  // namespace

TEST(LoopbackHttpOrigin, OnlyAPlainHttpServiceOnThisMachineIsNamed) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"http://127.0.0.1:8787/", "http://127.0.0.1:8787"},
        {"http://localhost:9000/base?x#y", "http://localhost:9000"},
        {"http://[::1]:8787", "http://[::1]:8787"},
        {"http://127.0.0.1", "http://127.0.0.1"},
        {"https://127.0.0.1:8787", std::nullopt},     // HTTPS is admitted already
        {"https://api.quorvel.com", std::nullopt},
        {"http://api.quorvel.com", std::nullopt},     // plain HTTP elsewhere never is
        {"http://127.0.0.1.evil.example:80", std::nullopt},
        {"http://localhost:", std::nullopt},
        {"http://localhost:80x", std::nullopt},
        {"http://127.0.0.1:99999", std::nullopt},
        {"http://[::1]x:80", std::nullopt},
        {"http://127.0.0.1:80 'unsafe-inline'", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [address, origin] : cases) EXPECT_EQ(loopback_http_origin(address), origin) << address;
}
