// Malformed and hostile requests, once through dispatch_command and once
// through the real program's development server: each gets its exact
// answer, nothing is written outside the folders the program may write, and
// the program keeps serving.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>

#include "app_fixture.hpp"
#include "child_process.hpp"
#include "qv/app/startup.hpp"
#include "support/fixture.hpp"

namespace fs = std::filesystem;
using namespace qv::app;
using namespace qv::app::testing;
using qv::Json;

namespace {

enum class Via { Both, Http, Dispatch };

struct Case {
    std::string what;
    std::string command;
    std::string body;  // JSON text, or the raw bytes when raw
    std::string expect;  // the error text, or the success value as JSON text when ok
    bool ok = false;
    bool raw = false;
    std::vector<std::pair<std::string, std::string>> headers = {};
    Via via = Via::Both;
    int status = 400;                             // over HTTP
    std::optional<std::string> http_expect = {};  // when HTTP answers otherwise (the body fails before a command)
    bool prefix = false;                          // the answer only begins with expect

    Case& with(std::vector<std::pair<std::string, std::string>> h) {
        headers = std::move(h);
        return *this;
    }
    Case& bytes() {
        raw = true;
        return *this;
    }
    Case& only(Via v) {
        via = v;
        return *this;
    }
    Case& over_http(std::string text, int s = 400) {
        http_expect = std::move(text);
        status = s;
        return *this;
    }
    Case& begins() {
        prefix = true;
        return *this;
    }
};

Case err(std::string what, std::string command, std::string body, std::string expect) {
    return Case{std::move(what), std::move(command), std::move(body), std::move(expect)};
}
Case good(std::string what, std::string command, std::string body, std::string value) {
    Case c{std::move(what), std::move(command), std::move(body), std::move(value)};
    c.ok = true;
    return c;
}
// A request the transport refuses before any command sees it.
Case refused(std::string what, std::vector<std::pair<std::string, std::string>> headers, int status, std::string text) {
    Case c{std::move(what), "library_status", "{}", ""};
    c.headers = std::move(headers);
    c.via = Via::Http;
    c.over_http(std::move(text), status);
    return c;
}

constexpr const char* kNone = "<none>";  // a header value: leave the header out
const std::string kHuge = "<huge>";  // a body announced with the length after this, never sent

// Text stand-ins, filled in per run: {S} the sentinel folder, {G} the granted
// path, {GD} its folder, {D} the data folder, {FF} the byte 0xFF.
std::string fill(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

std::string big(std::size_t n, char c = 'a') { return std::string(n, c); }

std::vector<Case> cases() {
    const std::string huge_q = big(1 << 20);
    const std::string not_chosen = ": the path was not chosen in a save dialog";
    const Via http = Via::Http;
    return {
        // Names.
        err("a name in other letter case", "Get_County", R"({"fips":"48001"})", "Command Get_County not found"),
        err("an empty name", "", "{}", "Command  not found"),
        // The HTTP server refuses these addresses itself, with no body.
        err("a name with a path in it", "get_county/../library_status", "{}",
            "Command get_county/../library_status not found")
            .over_http(""),
        err("a name with a NUL", std::string("library_status\0", 15), "{}",
            std::string("Command library_status\0 not found", 33))
            .over_http(""),
        err("a name with a blank", "library_status ", "{}", "Command library_status  not found"),

        // Arguments of the wrong type.
        err("fips as a number", "get_county", R"({"fips":6037})",
            "invalid args `fips` for command `get_county`: invalid type: integer `6037`, expected a string"),
        err("fips as null", "get_county", R"({"fips":null})",
            "invalid args `fips` for command `get_county`: invalid type: null, expected a string"),
        err("fips as a list", "get_county", R"({"fips":["48001"]})",
            "invalid args `fips` for command `get_county`: invalid type: sequence, expected a string"),
        err("fips as an object", "get_county", R"({"fips":{"fips":"48001"}})",
            "invalid args `fips` for command `get_county`: invalid type: map, expected a string"),
        err("fips as a boolean", "get_county", R"({"fips":true})",
            "invalid args `fips` for command `get_county`: invalid type: boolean `true`, expected a string"),
        err("a year beyond 16 bits", "open_pack", R"({"year":70000})",
            "invalid args `year` for command `open_pack`: invalid value: integer `70000`, expected u16"),
        err("a negative year", "open_pack", R"({"year":-1})",
            "invalid args `year` for command `open_pack`: invalid value: integer `-1`, expected u16"),
        err("a year with a fraction", "open_pack", R"({"year":2026.0})",
            "invalid args `year` for command `open_pack`: invalid type: floating point `2026.0`, expected u16"),
        err("a year as text", "open_pack", R"({"year":"2026"})",
            "invalid args `year` for command `open_pack`: invalid type: string \"2026\", expected u16"),
        err("a year beyond 64 bits", "open_pack", R"({"year":18446744073709551616})",
            "invalid args `year` for command `open_pack`: invalid type: floating point `1.8446744073709552e+19`, "
            "expected u16"),
        err("a metric as a number", "county_metrics", R"({"metric":1})",
            "invalid args `metric` for command `county_metrics`: invalid type: integer `1`, expected a string"),
        err("an export path as a number", "export_guide", R"({"sku":"guide:state:TX","path":5})",
            "invalid args `path` for command `export_guide`: invalid type: integer `5`, expected a string"),
        err("the plan as an object instead of JSON text", "export_plan", R"({"planJson":{"title":"x"},"path":"{G}"})",
            "invalid args `planJson` for command `export_plan`: invalid type: map, expected a string"),
        err("a slug as a number", "systems_guide", R"({"slug":1})",
            "invalid args `slug` for command `systems_guide`: invalid type: integer `1`, expected a string"),
        err("a pack path as a list", "import_pack_file", R"({"packPath":["/etc/passwd"]})",
            "invalid args `packPath` for command `import_pack_file`: invalid type: sequence, expected a string"),

        // Missing keys, odd bodies, extra keys.
        err("no arguments", "get_county", "{}", "command get_county missing required key fips"),
        err("an empty body", "get_county", "", "command get_county missing required key fips").only(http),
        err("a list for a body", "get_county", R"(["48001"])", "command get_county missing required key fips"),
        err("a string for a body", "get_county", R"("48001")", "command get_county missing required key fips"),
        err("null for a body", "get_county", "null", "command get_county missing required key fips"),
        err("a key in other letter case", "open_pack", R"({"Year":2026})", "command open_pack missing required key year"),
        err("an export without its path", "export_guide", R"({"sku":"guide:state:TX"})",
            "command export_guide missing required key path"),
        err("a plan without its text", "export_plan", R"({"path":"{G}"})", "command export_plan missing required key planJson"),
        err("export_path without a name", "export_path", "{}", "command export_path missing required key name"),
        good("extra keys are ignored", "search", R"({"q":"Anderson","extra":1,"__proto__":{"q":"x"}})",
             R"([{"id":"48001","kind":"county","label":"Anderson County, TX","sub":"TX","w":1}])"),

        // Huge, empty and broken bodies.
        err("a megabyte query", "search", R"({"q":")" + huge_q + R"("})", "LIKE or GLOB pattern too complex"),
        err("a megabyte county code", "get_county", R"({"fips":")" + huge_q + R"("})", "not found"),
        // Announced only: the answer comes before a byte of the body is read.
        err("a body beyond the IPC limit", "search", kHuge + std::to_string((std::size_t{256} << 20) + 1), "")
            .bytes()
            .only(http)
            .over_http("request body too large: the limit is 256 MiB", 413),
        err("a body of 64 GiB", "search", kHuge + std::to_string(std::size_t{64} << 30), "")
            .bytes()
            .only(http)
            .over_http("request body too large: the limit is 256 MiB", 413),
        // Sent in chunks without a length: refused once past the limit.
        err("an endless body in chunks", "search", kHuge + "chunked", "")
            .bytes()
            .only(http)
            .over_http("request body too large: the limit is 256 MiB", 413),
        err("JSON cut short", "get_county", "{", "")
            .only(http)
            .over_http("invalid JSON body for get_county: parse error at line 1, column 2: syntax error while parsing "
                       "object key - unexpected end of input; expected string literal"),
        err("invalid UTF-8 in a value", "get_county", R"({"fips":"{FF}"})", "not found")
            .over_http("invalid JSON body for get_county: parse error at line 1, column 10: syntax error while "
                       "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xef\xbf\xbd'"),
        good("invalid UTF-8 in a query", "search", R"({"q":"{FF}{FF}"})", "[]")
            .over_http("invalid JSON body for search: parse error at line 1, column 7: syntax error while parsing "
                       "value - invalid string: ill-formed UTF-8 byte; last read: '\"\xef\xbf\xbd'"),
        err("a lone surrogate", "search", R"({"q":"\udcff"})", "")
            .only(http)
            .over_http("invalid JSON body for search: parse error at line 1, column 12: syntax error while parsing "
                       "value - invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: "
                       "'\"\\udcff'"),
        err("JSON sent as plain text", "get_county", R"({"fips":"48001"})", "command get_county missing required key fips")
            .with({{"Content-Type", "text/plain"}})
            .only(http),
        err("save_bytes with a JSON body", "save_bytes", "{}", "expected raw bytes").with({{"x-path", "{G}"}}),
        err("save_bytes without x-path", "save_bytes", "data", "missing x-path header").bytes(),
        err("x-path with a control byte", "save_bytes", "data", "missing x-path header").bytes().with({{"x-path", "{G}\x01"}}),
        err("x-path decoding to invalid UTF-8", "save_bytes", "data",
            "refusing to write \xef\xbf\xbd\xef\xbf\xbd" + not_chosen)
            .bytes()
            .with({{"x-path", "%ff%fe"}}),
        err("x-path with a NUL", "save_bytes", "data", std::string("refusing to write {G}\0.txt", 26) + not_chosen)
            .bytes()
            .with({{"x-path", "{G}%00.txt"}}),
        err("encode_aac with a JSON body", "encode_aac", "{}", "expected raw WAV bytes"),
        err("encode_aac with bytes that are no WAV", "encode_aac", "not a wave", "ffmpeg failed: ").bytes().begins(),

        // Paths: absolute, traversing, not chosen by the user.
        err("save_bytes into the sentinel folder", "save_bytes", "data", "refusing to write {S}/evil.bin" + not_chosen)
            .bytes()
            .with({{"x-path", "{S}/evil.bin"}}),
        err("save_bytes through the granted path", "save_bytes", "data",
            "refusing to write {G}/../../../sentinel/evil.bin" + not_chosen)
            .bytes()
            .with({{"X-Path", "{G}/../../../sentinel/evil.bin"}}),
        err("save_bytes to a relative path", "save_bytes", "data", "refusing to write ../../sentinel/evil.bin" + not_chosen)
            .bytes()
            .with({{"x-path", "../../sentinel/evil.bin"}}),
        err("save_bytes to a percent-encoded traversal", "save_bytes", "data",
            "refusing to write ../../sentinel/evil.bin" + not_chosen)
            .bytes()
            .with({{"x-path", "%2e%2e%2F%2e%2e%2Fsentinel%2Fevil.bin"}}),
        err("save_bytes over a system file", "save_bytes", "data", "refusing to write /etc/passwd" + not_chosen)
            .bytes()
            .with({{"x-path", "/etc/passwd"}}),
        err("export_guide into the sentinel folder", "export_guide", R"({"sku":"guide:state:TX","path":"{S}/evil.pdf"})",
            "refusing to write {S}/evil.pdf" + not_chosen),
        err("export_guide beside the granted path", "export_guide",
            R"({"sku":"guide:state:TX","path":"{GD}/../../sentinel/evil.pdf"})",
            "refusing to write {GD}/../../sentinel/evil.pdf" + not_chosen),
        err("export_guide to an empty path", "export_guide", R"({"sku":"guide:state:TX","path":""})",
            "refusing to write " + not_chosen),
        err("export_guide with a bad code", "export_guide", R"({"sku":"guide:state:../../x","path":"{G}"})",
            "unknown guide sku guide:state:../../x"),
        err("export_plan into the sentinel folder", "export_plan", R"({"planJson":"{}","path":"{S}/evil.pdf"})",
            "refusing to write {S}/evil.pdf" + not_chosen),
        err("export_plan over a system file", "export_plan", R"({"planJson":"{}","path":"/etc/passwd"})",
            "refusing to write /etc/passwd" + not_chosen),
        err("export_plan with a plan that is no object", "export_plan", R"({"planJson":"[]","path":"{G}"})",
            "the plan must be a JSON object"),
        err("export_plan with broken JSON", "export_plan", R"({"planJson":"{","path":"{G}"})",
            "parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; "
            "expected string literal"),
        good("export_path with a traversing name", "export_path", R"({"name":"../../sentinel/evil.pdf"})",
             R"("{GD}/....sentinelevil.pdf")"),
        good("export_path with an absolute name", "export_path", R"({"name":"/etc/passwd"})", R"("{GD}/etcpasswd")"),
        good("export_path with the name ..", "export_path", R"({"name":".."})", R"("{GD}/guide.pdf")"),
        good("export_path with the name .", "export_path", R"({"name":"."})", R"("{GD}/guide.pdf")"),
        err("import of a system file", "import_pack_file", R"({"packPath":"/etc/passwd"})", "not a Quorvel data pack"),
        err("import through a relative traversal", "import_pack_file",
            R"({"packPath":"../../../../../../../../etc/passwd"})", "not a Quorvel data pack"),
        err("import of a folder", "import_pack_file", R"({"packPath":"{S}"})", "Is a directory"),
        err("import of a missing file", "import_pack_file", R"({"packPath":"{S}/missing.qvpack"})",
            "No such file or directory"),
        err("import of an empty path", "import_pack_file", R"({"packPath":""})", "No such file or directory"),
        err("import of an endless device", "import_pack_file", R"({"packPath":"/dev/zero"})", "not a regular file"),
        err("import of a pipe", "import_pack_file", R"({"packPath":"{S}/fifo"})", "not a regular file"),
        err("a slug that traverses", "systems_guide", R"({"slug":"../../sentinel/evil"})", "invalid guide"),
        err("an absolute slug", "systems_guide", R"({"slug":"/etc/passwd"})", "invalid guide"),
        err("an empty slug", "systems_guide", R"({"slug":""})", "invalid guide"),
        err("a slug in capitals", "systems_guide", R"({"slug":"SOLAR"})", "invalid guide"),

        // SQL in names and values.
        err("a metric with a statement after it", "county_metrics", R"({"metric":"population; DROP TABLE counties"})",
            "unknown metric population; DROP TABLE counties"),
        err("a metric with a FROM clause", "county_metrics", R"({"metric":"fips FROM counties --"})",
            "unknown metric fips FROM counties --"),
        err("a quoted metric", "county_metrics", R"({"metric":"\"population\""})", "unknown metric \"population\""),
        err("a metric in other letter case", "county_metrics", R"({"metric":"Population"})", "unknown metric Population"),
        err("a subquery for a metric", "county_metrics", R"x({"metric":"(SELECT 1)"})x", "unknown metric (SELECT 1)"),
        err("an empty metric", "county_metrics", R"({"metric":""})", "unknown metric "),
        err("a field with a UNION", "county_categories",
            R"({"field":"lean FROM counties UNION SELECT sql FROM sqlite_master --"})",
            "unknown field lean FROM counties UNION SELECT sql FROM sqlite_master --"),
        err("a field with a quote", "county_categories", R"({"field":"lean' OR '1'='1"})", "unknown field lean' OR '1'='1"),
        err("the computed metric as a field", "county_categories", R"({"field":"hazards_count"})",
            "unknown field hazards_count"),
        err("a state code with SQL", "get_state", R"({"abbr":"TX' OR '1'='1"})", "not found"),
        err("a county code with SQL", "get_county", R"({"fips":"48001' OR 1=1 --"})", "not found"),
        good("a query with SQL", "search", R"({"q":"%' OR 1=1 --"})", "[]"),

        // Plugins: only the shell has them.
        err("a plugin that does not exist", "plugin:fs|read_file", R"({"path":"/etc/passwd"})",
            "plugin:fs|read_file not allowed in the window \"main\"").only(http),
        err("a shell command", "plugin:shell|execute", R"({"program":"sh"})",
            "plugin:shell|execute not allowed in the window \"main\"").only(http),
        err("process exit", "plugin:process|exit", "{}", "plugin:process|exit not allowed in the window \"main\"").only(http),
        err("closing the window", "plugin:window|close", "{}", "plugin:window|close not allowed in the window \"main\"")
            .only(http),
        err("an unknown command of a known plugin", "plugin:app|nope", "{}",
            "plugin:app|nope not allowed in the window \"main\"").only(http),
        err("a plugin name without a command", "plugin:app|", "{}", "Command plugin:app| not found").only(http),
        err("opening a system file", "plugin:opener|open_path", R"({"path":"/etc/passwd"})",
            "not allowed to open the path /etc/passwd").only(http),
        err("opening out of the guides folder", "plugin:opener|open_path",
            R"({"path":"{D}/guides/../../sentinel/keep.txt"})",
            "not allowed to open the path {D}/guides/../../sentinel/keep.txt").only(http),
        err("opening a relative path", "plugin:opener|open_path", R"({"path":"guides/x.pdf"})",
            "not allowed to open the path guides/x.pdf").only(http),
        err("opening with a named program", "plugin:opener|open_path", R"({"path":"{D}/guides/x.pdf","with":"/bin/sh"})",
            "opening with a named program is not supported").only(http),
        err("open_path without a path", "plugin:opener|open_path", "{}",
            "plugin:opener|open_path needs the argument path (text)").only(http),
        err("revealing a system file", "plugin:opener|reveal_item_in_dir", R"({"path":"/etc/passwd"})",
            "not allowed to open the path /etc/passwd").only(http),
        err("opening a file address", "plugin:opener|open_url", R"({"url":"file:///etc/passwd"})",
            "not allowed to open the address file:///etc/passwd").only(http),
        err("opening a script address", "plugin:opener|open_url", R"x({"url":"javascript:alert(1)"})x",
            "not allowed to open the address javascript:alert(1)").only(http),
        err("an event name with a path", "plugin:event|emit", R"({"event":"../x"})",
            "invalid event name ../x: only letters, digits, '-', '/', ':' and '_' are allowed").only(http),
        err("plugin arguments as a list", "plugin:app|version", "[]",
            "plugin:app|version expects an object of named arguments").only(http),

        // The transport: token, host, origin, method.
        refused("no token", {{"X-Qv-Token", kNone}}, 403, "a valid token is required"),
        refused("a wrong token", {{"X-Qv-Token", big(64, '0')}}, 403, "a valid token is required"),
        refused("a short token", {{"X-Qv-Token", "0"}}, 403, "a valid token is required"),
        refused("a wrong token in the cookie", {{"X-Qv-Token", kNone}, {"Cookie", "qv_token=" + big(64, 'f')}}, 403,
                "a valid token is required"),
        refused("a foreign host", {{"Host", "evil.example:{PORT}"}}, 403, "unknown host"),
        refused("a foreign origin", {{"Origin", "http://evil.example"}}, 403, "requests from http://evil.example are refused"),
        refused("no origin", {{"Origin", kNone}}, 403, "requests from an unknown origin are refused"),
        refused("the null origin", {{"Origin", "null"}}, 403, "requests from null are refused"),
        refused("the origin under another name", {{"Origin", "http://localhost:{PORT}"}}, 403,
                "requests from http://localhost:{PORT} are refused"),
        refused("another port", {{"Origin", "http://127.0.0.1:1"}}, 403, "requests from http://127.0.0.1:1 are refused"),
        refused("a command by GET", {{"Method", "GET"}}, 405, "IPC requests must use POST"),
    };
}

// Every file and folder below root, with the size of each file.
std::map<std::string, std::uintmax_t> listing(const fs::path& root) {
    std::map<std::string, std::uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out[fs::relative(e.path(), root).string()] = e.is_regular_file() ? e.file_size() : 0;
    }
    return out;
}

std::string percent_encode(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '!' || c == '*' || c == '(' ||
            c == ')' || c == '\'') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A POST whose headers announce a body that never comes (the server has to
// answer from the headers alone), or whose body comes in chunks without end.
qv::shell::testing::HttpReply announce_body(std::uint16_t port, const std::string& target,
                                            const std::map<std::string, std::string>& headers, const std::string& length) {
    std::string head = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
    const bool chunked = length == "chunked";
    head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: " + length + "\r\n\r\n";
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    qv::shell::testing::HttpReply reply;
    std::string in;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
        // Chunks of 1 MiB until the server stops taking them (or 512 MiB).
        const std::string chunk = "100000\r\n" + std::string(std::size_t{1} << 20, ' ') + "\r\n";
        for (int i = 0; chunked && i < 512; ++i) {
            if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(chunk.size())) break;
        }
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto end = in.find("\r\n\r\n");
    if (end == std::string::npos) return reply;
    reply.status = std::atoi(in.substr(in.find(' ') + 1).c_str());
    if (in.find("Content-Type: application/json") < end) reply.headers["content-type"] = "application/json";
    reply.body = in.substr(end + 4);
    return reply;
}

// Strings of a JSON value with {FF} turned into the byte 0xFF (which JSON
// text cannot carry).
Json with_raw_bytes(Json v) {
    if (v.is_string()) return fill(v.get<std::string>(), {{"{FF}", "\xff"}});
    if (v.is_array() || v.is_object()) {
        for (auto& item : v) item = with_raw_bytes(item);
    }
    return v;
}

class BadRequests : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp.path();
        sentinel = root / "sentinel";
        fs::create_directories(sentinel);
        write_bytes(sentinel / "keep.txt", qv::as_bytes(std::string_view("keep")));
        ASSERT_EQ(::mkfifo((sentinel / "fifo").c_str(), 0600), 0);
        free_pack = root / "resources" / "free-2026.sqlite";
        write_bytes(free_pack, qv::testing::sqlite_image(kSamplePackSql));
        data = root / "data";
    }

    // Runs the table through ask(command, body, raw, headers) -> {ok, text, status}.
    struct Answer {
        bool ok = false;
        std::string text;
        int status = 0;
    };
    using Ask = std::function<Answer(const Case&, const std::map<std::string, std::string>&)>;

    void run_table(Via via, const Ask& ask, std::map<std::string, std::string> values) {
        const auto before = listing(root);
        int count = 0;
        for (const Case& c : cases()) {
            if (c.via != Via::Both && c.via != via) continue;
            ++count;
            SCOPED_TRACE(c.what);
            const Answer a = ask(c, values);
            const bool http = via == Via::Http;
            const std::string expect = fill(http && c.http_expect ? *c.http_expect : c.expect, values);
            const bool ok = c.ok && !(http && c.http_expect);
            EXPECT_EQ(a.ok, ok) << a.text;
            if (c.prefix) {
                EXPECT_TRUE(a.text.starts_with(expect)) << a.text;
            } else if (ok) {
                EXPECT_EQ(Json::parse(a.text, nullptr, false), Json::parse(expect));
            } else {
                EXPECT_EQ(a.text, expect);
            }
            if (http) {
                EXPECT_EQ(a.status, ok ? 200 : c.status) << a.text;
            }
        }
        EXPECT_GE(count, 50);
        // Nothing was written anywhere: not in the data folder, not in the
        // sentinel folder, not beside the granted path.
        EXPECT_EQ(listing(root), before);
        EXPECT_EQ(read_bytes(sentinel / "keep.txt"), (qv::Bytes{'k', 'e', 'e', 'p'}));
    }

    TempDir tmp;
    fs::path root, sentinel, free_pack, data;
};

TEST_F(BadRequests, ThroughTheCommandTable) {
    auto made = make_app_state(data, free_pack);
    ASSERT_TRUE(made) << made.error().describe();
    auto state = std::move(*made);
    open_startup_pack(*state);
    Runtime runtime{2, 2};
    const CommandContext ctx{*state, runtime, nullptr};
    auto call = [&](CommandRequest request) {
        std::promise<CommandReply> answer;
        auto got = answer.get_future();
        const std::string name = request.name;
        if (!dispatch_command(ctx, std::move(request), [&](CommandReply r) { answer.set_value(std::move(r)); })) {
            return CommandReply::error("Command " + name + " not found");
        }
        return got.get();
    };
    const auto granted = call({"export_path", Json{{"name", "ok.pdf"}}, {}});
    ASSERT_TRUE(granted.ok);
    const fs::path g = granted.value.get<std::string>();
    const std::map<std::string, std::string> values = {
        {"{GD}", g.parent_path().string()}, {"{G}", g.string()}, {"{S}", sentinel.string()}, {"{D}", data.string()}};

    run_table(Via::Dispatch, [&](const Case& c, const auto& v) {
        CommandRequest request{c.command, Json(), {}};
        if (c.raw) {
            request.body = qv::Bytes(c.body.begin(), c.body.end());
        } else {
            request.body = with_raw_bytes(Json::parse(fill(c.body, v)));
        }
        for (const auto& [k, value] : c.headers) request.headers.emplace_back(k, fill(value, v));
        const auto r = call(std::move(request));
        return Answer{r.ok, r.ok ? r.value.dump() : r.value.get<std::string>(), 0};
    }, values);

    // Still serving, and the granted path takes a write.
    auto county = call({"get_county", Json{{"fips", "48001"}}, {}});
    ASSERT_TRUE(county.ok) << county.value.dump();
    EXPECT_EQ(county.value["name"], "Anderson");
    auto saved = call({"save_bytes", qv::Bytes{'o', 'k'}, {{"x-path", g.string()}}});
    EXPECT_TRUE(saved.ok) << saved.value.dump();
    EXPECT_EQ(read_bytes(g), (qv::Bytes{'o', 'k'}));
}

TEST_F(BadRequests, ThroughTheDevelopmentServer) {
    const fs::path home = root / "home";
    fs::create_directories(home);
    fs::create_directories(root / "tmp");
    ServeChild serve(data, free_pack, {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / ".config").string()},
                                       {"XDG_DATA_HOME", (home / ".local/share").string()},
                                       {"TMPDIR", (root / "tmp").string()}});
    const Json granted = serve.call("export_path", {{"name", "ok.pdf"}});
    ASSERT_TRUE(granted.is_string()) << granted.dump();
    const fs::path g = granted.get<std::string>();
    ASSERT_EQ(g, home / "Documents" / "Guides" / "ok.pdf");
    const std::map<std::string, std::string> values = {{"{GD}", g.parent_path().string()},
                                                       {"{G}", g.string()},
                                                       {"{S}", sentinel.string()},
                                                       {"{D}", data.string()},
                                                       {"{PORT}", std::to_string(serve.port())},
                                                       {"{FF}", "\xff"}};

    run_table(Via::Http, [&](const Case& c, const auto& v) {
        std::map<std::string, std::string> headers = {{"X-Qv-Token", serve.token()}, {"Origin", serve.origin()},
                                                      {"Content-Type", c.raw ? "application/octet-stream" : "application/json"}};
        std::string method = "POST";
        for (const auto& [k, value] : c.headers) {
            if (k == "Method") {
                method = value;
            } else if (value == kNone) {
                headers.erase(k);
            } else {
                headers[k] = fill(value, v);
            }
        }
        const std::string target = "/__ipc/" + percent_encode(c.command);
        qv::shell::testing::HttpReply r;
        if (c.body.starts_with(kHuge)) {
            r = announce_body(serve.port(), target, headers, c.body.substr(kHuge.size()));
        } else {
            r = qv::shell::testing::http(serve.port(), method, target, headers, c.raw ? c.body : fill(c.body, v));
        }
        const bool json = r.headers.contains("content-type") && r.headers.at("content-type").starts_with("application/json");
        Json value = json ? Json::parse(r.body, nullptr, false) : Json();
        if (r.status == 200) return Answer{true, r.body, r.status};
        return Answer{false, json && value.is_string() ? value.get<std::string>() : r.body, r.status};
    }, values);

    // Still serving, and the granted path takes a write.
    EXPECT_EQ(serve.call("get_county", {{"fips", "48001"}})["name"], "Anderson");
    auto saved = serve.ipc("save_bytes", "ok", {{"Content-Type", "application/octet-stream"}, {"x-path", g.string()}});
    EXPECT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(read_bytes(g), (qv::Bytes{'o', 'k'}));
    EXPECT_TRUE(fs::is_empty(root / "tmp"));  // encode_aac's work folder is gone
    EXPECT_TRUE(serve.process().running());
}

}  // namespace

namespace {

// The token cookie goes with requests from any page on 127.0.0.1, whatever
// its port: such a page must not choose where the program's next save goes.
TEST_F(BadRequests, AnotherLocalPortCannotChooseWhereTheNextSaveGoes) {
    const fs::path home = root / "home";
    fs::create_directories(home);
    const fs::path target = home / ".bashrc";
    write_bytes(target, qv::Bytes{'k', 'e', 'e', 'p'});
    ServeChild serve(data, free_pack, {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / ".config").string()}});
    const std::string cookie = "qv_token=" + serve.token();
    const std::string other = "http://127.0.0.1:" + std::to_string(serve.port() == 3000 ? 3001 : 3000);
    const std::vector<std::map<std::string, std::string>> attempts = {
        {{"Cookie", cookie}, {"Origin", other}},
        {{"Cookie", cookie}, {"Origin", serve.origin()}},
        {{"X-Qv-Token", serve.token()}, {"Origin", other}},
        {{"X-Qv-Token", serve.token()}},
    };
    for (const auto& headers : attempts) {
        EXPECT_EQ(qv::shell::testing::http(serve.port(), "POST", "/__serve/dialog", headers, Json(target.string()).dump())
                      .status,
                  403);
        EXPECT_EQ(qv::shell::testing::http(serve.port(), "POST", "/__events?page=p", headers).status, 403);
    }
    // The next save dialog answers as cancelled, and the file stays closed.
    const Json save_options = {{"options", {{"defaultPath", "guide.pdf"}}}};
    EXPECT_EQ(serve.call("plugin:dialog|save", save_options), nullptr);
    auto saved = serve.ipc("save_bytes", "owned", {{"Content-Type", "application/octet-stream"}, {"x-path", target.string()}});
    EXPECT_EQ(saved.status, 400);
    EXPECT_EQ(read_bytes(target), (qv::Bytes{'k', 'e', 'e', 'p'}));
    // With the header and the server's origin, as the bridge sends them, an answer is queued.
    ASSERT_TRUE(serve.queue_dialog_answer((home / "guide.pdf").string()));
    EXPECT_EQ(serve.call("plugin:dialog|save", save_options), (home / "guide.pdf").string());
}

}  // namespace
