#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "qv/app/app_handle.hpp"
#include "qv/app/command.hpp"
#include "qv/app/files.hpp"

using namespace qv::app;
using namespace qv::app::testing;
namespace fs = std::filesystem;
using qv::Bytes;
using qv::Json;

namespace {

class FakeDesktop : public AppHandle {
public:
    fs::path data, documents;
    std::vector<fs::path> opened;
    std::optional<std::string> open_error;

    fs::path app_data_dir() const override { return data; }
    fs::path documents_dir() const override { return documents; }
    qv::Result<void> open_with_default_app(const fs::path& file) override {
        if (open_error) return qv::fail(*open_error);
        opened.push_back(file);
        return {};
    }
    void emit(std::string_view, const Json&) override {}
};

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

class FileCommands : public ::testing::Test {
protected:
    TestApp app;
    FakeDesktop desktop;

    void SetUp() override {
        desktop.data = app.data_dir;
        desktop.documents = app.dir.path() / "Documents";
    }

    CommandReply run(CommandRequest request) {
        std::promise<CommandReply> answer;
        auto got = answer.get_future();
        const CommandContext ctx{*app.state, app.runtime, &desktop};
        EXPECT_TRUE(dispatch_command(ctx, std::move(request), [&](CommandReply r) { answer.set_value(std::move(r)); }));
        return got.get();
    }
    CommandReply save(std::vector<std::pair<std::string, std::string>> headers, Bytes body) {
        return run({"save_bytes", std::move(body), std::move(headers)});
    }
};

TEST(PercentDecode, KeepsWhatIsNotAnEscape) {
    const std::pair<const char*, std::string> cases[] = {
        {"C%3A%5CUsers%5Cme%5Cplan.pdf", "C:\\Users\\me\\plan.pdf"},
        {"/tmp/a%4", "/tmp/a%4"},
        {"/tmp/%zz.pdf", "/tmp/%zz.pdf"},
        {"/tmp/%e2%82%ac", "/tmp/\xe2\x82\xac"},
        {"/tmp/a+b%2", "/tmp/a+b%2"},
        {"/tmp/%ff", "/tmp/\xef\xbf\xbd"},  // not UTF-8: the replacement character
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode_path(in), out) << in;
}

TEST_F(FileCommands, SaveBytesWritesOnlyWhereTheUserChose) {
    const fs::path chosen = app.dir.path() / "plan €.pdf";
    app.state->granted_paths.grant(chosen.string());
    const std::string header = app.dir.path().string() + "/plan%20%e2%82%ac.pdf";
    EXPECT_EQ(text(save({{"X-Path", header}}, bytes_of("%PDF-1"))), "null");
    EXPECT_EQ(read_bytes(chosen), bytes_of("%PDF-1"));
    // Zero bytes empty the file.
    EXPECT_EQ(text(save({{"x-path", header}}, {})), "null");
    EXPECT_EQ(fs::file_size(chosen), 0u);

    const fs::path other = app.dir.path() / "other.pdf";
    write_bytes(other, bytes_of("keep"));
    EXPECT_EQ(text(save({{"x-path", other.string()}}, bytes_of("evil"))),
              "error: refusing to write " + other.string() + ": the path was not chosen in a save dialog");
    EXPECT_EQ(read_bytes(other), bytes_of("keep"));
}

TEST_F(FileCommands, SaveBytesErrors) {
    const fs::path missing_dir = app.dir.path() / "nope" / "a.pdf";
    app.state->granted_paths.grant(missing_dir.string());
    app.state->granted_paths.grant(app.dir.path().string());
    EXPECT_EQ(text(run({"save_bytes", Json::object(), {{"x-path", missing_dir.string()}}})),
              "error: expected raw bytes");
    EXPECT_EQ(text(save({}, bytes_of("x"))), "error: missing x-path header");
    EXPECT_EQ(text(save({{"x-path", missing_dir.string() + "\n"}}, bytes_of("x"))), "error: missing x-path header");
    EXPECT_EQ(text(save({{"x-path", missing_dir.string()}}, bytes_of("x"))), "error: No such file or directory");
    EXPECT_FALSE(fs::exists(missing_dir.parent_path()));
    EXPECT_EQ(text(save({{"x-path", app.dir.path().string()}}, bytes_of("x"))), "error: Is a directory");
}

TEST_F(FileCommands, ExportPathProposesAGrantedFileInDocuments) {
    const fs::path guides = desktop.documents / "Guides";
    const std::pair<const char*, fs::path> cases[] = {
        {"My Guide: Ohio.pdf", guides / "MyGuideOhio.pdf"},
        {"\xc3\x89\xc3\x89", guides / "guide.pdf"},
        {"", guides / "guide.pdf"},
        {"../../etc/passwd", guides / "....etcpasswd"},
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(text(run({"export_path", Json{{"name", name}}, {}})), Json(path.string()).dump()) << name;
    }
    EXPECT_TRUE(fs::is_directory(guides));
    EXPECT_FALSE(fs::exists(guides / "guide.pdf"));
    EXPECT_EQ(text(save({{"x-path", (guides / "guide.pdf").string()}}, bytes_of("%PDF"))), "null");

    desktop.documents.clear();
    EXPECT_EQ(text(run({"export_path", Json{{"name", "a.pdf"}}, {}})),
              Json((app.data_dir / "Guides" / "a.pdf").string()).dump());

    // Without a desktop (the headless driver) the state's data folder stands
    // in, and the path it answers is granted like any other.
    std::promise<CommandReply> answer;
    auto got = answer.get_future();
    const CommandContext headless{*app.state, app.runtime, nullptr};
    ASSERT_TRUE(dispatch_command(headless, {"export_path", Json{{"name", "b.pdf"}}, {}},
                                 [&](CommandReply r) { answer.set_value(std::move(r)); }));
    const fs::path b = app.state->data_dir / "Guides" / "b.pdf";
    EXPECT_EQ(text(got.get()), Json(b.string()).dump());
    EXPECT_EQ(text(save({{"x-path", b.string()}}, bytes_of("%PDF"))), "null");
}

// A page asking for a launcher, a script or any other type than the PDFs the
// program exports gets its path answered but may not have it written.
TEST_F(FileCommands, ExportPathGrantsOnlyPdfFiles) {
    const fs::path guides = desktop.documents / "Guides";
    for (const char* name : {"run.desktop", "x.sh", "guide.pdf.desktop", "notes.txt", "noext", ".bashrc"}) {
        const auto answer = run({"export_path", Json{{"name", name}}, {}});
        ASSERT_TRUE(answer.ok) << name;
        const std::string path = answer.value.get<std::string>();
        EXPECT_EQ(path, (guides / name).string());
        EXPECT_EQ(text(save({{"x-path", path}}, bytes_of("[Desktop Entry]\nExec=sh\n"))),
                  "error: refusing to write " + path + ": the path was not chosen in a save dialog")
            << name;
        EXPECT_FALSE(fs::exists(path)) << name;
    }
    const auto upper = run({"export_path", Json{{"name", "Ohio.PDF"}}, {}});
    EXPECT_EQ(text(save({{"x-path", upper.value.get<std::string>()}}, bytes_of("%PDF"))), "null");
}

TEST_F(FileCommands, OpenExportedPlan) {
    EXPECT_EQ(text(run({"open_exported_plan", Json::object(), {}})), "error: No master plan exported yet");
    app.state->last_plan_path = app.dir.path() / "plan.pdf";
    EXPECT_EQ(text(run({"open_exported_plan", Json::object(), {}})), "null");
    EXPECT_EQ(desktop.opened, std::vector<fs::path>{app.dir.path() / "plan.pdf"});
    desktop.open_error = "the file is gone";
    EXPECT_EQ(text(run({"open_exported_plan", Json::object(), {}})), "error: the file is gone");
}

// A one-second mono 16-bit WAV of silence.
Bytes silent_wav() {
    const std::uint32_t rate = 8000, samples = 8000, data = samples * 2;
    Bytes b;
    auto put = [&](std::string_view s) { b.insert(b.end(), s.begin(), s.end()); };
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    put("RIFF"); u32(36 + data); put("WAVE");
    put("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    put("data"); u32(data);
    b.resize(b.size() + data, 0);
    return b;
}

class EncodeAac : public FileCommands {
protected:
    TempDir tmp;
    std::string saved_tmpdir;
    void SetUp() override {
        FileCommands::SetUp();
        if (const char* t = std::getenv("TMPDIR")) saved_tmpdir = t;
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_tmpdir.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    }
    bool work_folders_left() { return !fs::is_empty(tmp.path()); }
};

TEST_F(EncodeAac, ConvertsWavToAdtsAndCleansUp) {
    CommandReply reply = run({"encode_aac", silent_wav(), {}});
    ASSERT_TRUE(reply.ok) << text(reply);
    ASSERT_TRUE(reply.raw);
    ASSERT_GE(reply.raw->size(), 7u);
    EXPECT_EQ((*reply.raw)[0], 0xFF);  // ADTS sync word
    EXPECT_EQ((*reply.raw)[1] & 0xF0, 0xF0);
    EXPECT_FALSE(work_folders_left());
}

TEST_F(EncodeAac, Errors) {
    EXPECT_EQ(text(run({"encode_aac", Json::object(), {}})), "error: expected raw WAV bytes");
    const auto bad = text(run({"encode_aac", bytes_of("not a wav file"), {}}));
    EXPECT_TRUE(bad.starts_with("error: ffmpeg failed: ")) << bad;
    EXPECT_GT(bad.size(), std::string("error: ffmpeg failed: ").size()) << "the converter's own words";
    EXPECT_EQ(text(encode_aac({"encode_aac", silent_wav(), {}}, "/nonexistent/ffmpeg")),
              "error: ffmpeg is not available: No such file or directory");
    EXPECT_FALSE(work_folders_left());
}

}  // namespace
