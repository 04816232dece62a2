// Writes the seed corpus of every fuzz target: well-formed packs, database
// images, topologies, command bodies and header values, from the same
// builders the tests use. Usage: qv-fuzz-seeds OUT_DIR (one folder per target).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app_fixture.hpp"
#include "qv/pack.hpp"
#include "support/fixture.hpp"

namespace fs = std::filesystem;

namespace {

// One target's corpus folder. Files are numbered from seed-1 in the order they are added, so a
// seed put in the middle renames those after it.
struct Writer {
    fs::path folder;
    int count = 0;

    Writer(const fs::path& out, std::string_view target) : folder(out / target) {
        // Clearing the folder keeps seeds of an earlier run from lingering when the list gets
        // shorter. Whatever else lies in it goes too, so do not point OUT_DIR at a corpus that
        // holds inputs worth keeping.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void add(std::string_view bytes) {
        std::ofstream f(folder / ("seed-" + std::to_string(++count)), std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Writing to a stream that failed to open leaves it failed, so this one check covers the
        // open as well.
        if (!f) throw std::runtime_error("cannot write into " + folder.string());
    }
    void add(qv::ByteView bytes) { add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())); }
    // For targets whose first byte chooses how the rest is read.
    void add(char first, qv::ByteView rest) {
        std::string s(1, first);
        s.append(reinterpret_cast<const char*>(rest.data()), rest.size());
        add(std::string_view(s));
    }
};

// A small database with what the pack store counts and the commands read,
// on small pages so that the fuzzer's inputs stay short.
constexpr const char* kSmallPack = R"sql(
PRAGMA page_size = 512;
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES ('scope', 'TX'), ('year', '2026'), ('country', 'US');
CREATE TABLE states(fips TEXT, abbr TEXT, name TEXT);
INSERT INTO states VALUES ('48', 'TX', 'Texas');
CREATE TABLE counties(fips TEXT PRIMARY KEY, name TEXT, full_name TEXT, state TEXT, population INTEGER,
  score_overall REAL, settlement TEXT);
INSERT INTO counties VALUES ('48001', 'Anderson', 'Anderson County, TX', 'TX', 57000, 80.5, 'rural');
CREATE TABLE cities(county_fips TEXT, name TEXT, state TEXT, population INTEGER);
INSERT INTO cities VALUES ('48001', 'San Palestine', 'TX', 18000);
CREATE TABLE zoning(jurisdiction TEXT, topic TEXT, rule TEXT);
CREATE TABLE systems(category TEXT, name TEXT, cost INTEGER);
INSERT INTO systems VALUES ('water', 'Well', 9000);
CREATE TABLE zdop_stages(stage INTEGER, title TEXT);
INSERT INTO zdop_stages VALUES (1, 'Plan');
)sql";

// Written by hand rather than with pack_header_json so that members can be slipped in that
// PackHeader does not hold. extra lands right before plaintext_sha256 and must therefore end with
// a comma when it is not empty.
std::string header(std::string_view sha, std::string_view extra = "") {
    return R"({"format":1,"year":2026,"pack_id":"us-2026","created_at":"2026-01-01T00:00:00Z",)" + std::string(extra) +
           R"("plaintext_sha256":")" + std::string(sha) + R"("})";
}

void pack_seeds(const fs::path& out) {
    const qv::Bytes image = qv::testing::sqlite_image(kSmallPack);
    const qv::Bytes pack = qv::testing::make_pack(image);
    const auto body = qv::zstd_compress(image, 19).value();
    const std::string sha = qv::sha256_hex(image);

    Writer header_seeds(out, "pack_header");
    header_seeds.add(pack);
    // Unknown members, nested values and white space after the closing brace. The 24 zero bytes
    // are the shortest body the header target expects behind a header that was accepted.
    header_seeds.add(qv::assemble_pack(header(sha, R"("extra":[1,{"a":null}],"n":-1.5e3,)") + " \n\t\r",
                                       qv::Bytes(24, 0)));
    header_seeds.add(qv::assemble_pack("{}", qv::Bytes(24, 0)));
    // The length is given because the text holds zero bytes, and a plain literal would end after
    // 8. These 12 bytes are the mark and a header length of 0, with nothing behind them.
    header_seeds.add(std::string_view("QVPACK01\0\0\0\0", 12));

    Writer container(out, "pack_container");
    // An even first byte makes the container target read the rest as a whole pack file.
    container.add('\0', pack);
    container.add('\0', qv::assemble_pack(header(sha), body));
    // Two frames in one body.
    qv::Bytes twice = qv::zstd_compress(qv::ByteView(image).first(image.size() / 2), 3).value();
    const auto tail = qv::zstd_compress(qv::ByteView(image).subspan(image.size() / 2), 3).value();
    twice.insert(twice.end(), tail.begin(), tail.end());
    // The checksum is that of the whole image, so it matches only if both frames are decompressed
    // and joined.
    container.add('\0', qv::assemble_pack(header(sha), twice));
    // An odd first byte makes the target take the rest as a bare database image and pack it
    // itself.
    container.add('\1', image);
}

void topology_seeds(const fs::path& out) {
    Writer w(out, "topology");
    // Points after an arc's first are steps: arc 0 runs (0,0), (5,0), (5,5), and with this scale
    // and translate its end becomes (20,35). Arc 1 starts where arc 0 ends and closes the ring. A
    // negative index means an arc walked backwards, -3 being arc 2. The null id and the polygons
    // with several rings are there for the rarer branches.
    w.add(R"({"type":"Topology","transform":{"scale":[2,3],"translate":[10,20]},)"
          R"("objects":{"nation":{"type":"GeometryCollection","geometries":[{"type":"MultiPolygon","arcs":[[[0,1]],[[-3]]]}]},)"
          R"("states":{"type":"GeometryCollection","geometries":[{"type":"Polygon","id":"48","arcs":[[0,1],[-3]]}]},)"
          R"("counties":{"type":"GeometryCollection","geometries":[{"type":"Polygon","id":"48001","arcs":[[0,-2]]},)"
          R"({"type":"MultiPolygon","id":"48003","arcs":[[[2]],[[1,0]]]},{"type":"Polygon","id":null,"arcs":[[0]]}]}},)"
          R"("arcs":[[[0,0],[5,0],[0,5]],[[5,5],[-5,0],[0,-5]],[[1,1],[1,0],[0,1],[-1,-1]]]})");
    w.add(R"([[[2.5e-3,3],[10,-20.25]],[[[1,1],[2,-2]]],{"counties":[[["Polygon","a",[[0]]],["Polygon","b"]]]}])");
    w.add(R"({"transform":{"scale":[1,1],"translate":[0,0]},"arcs":[],"objects":{"x\u00e9\ud83d\ude00":{"geometries":[]}}})");
}

// The numbers follow the order of kCommands in command_args_fuzz.cpp, so a command inserted there
// shifts those after it. The bodies mix arguments that fit with ones that do not: 70000 is above
// the 16-bit limit, -1 below zero and 2026.0 not an integer. "not json" fails to parse and arrives
// as raw bytes.
void command_seeds(const fs::path& out) {
    Writer w(out, "command_args");
    // Indexes into the target's command list.
    const std::vector<std::pair<int, std::string>> bodies = {
        {0, "{}"},
        {1, R"({"year":2026})"},
        {1, R"({"year":70000})"},
        {1, R"({"year":-1})"},
        {1, R"({"year":2026.0})"},
        {2, "null"},
        {3, R"({"abbr":"TX"})"},
        {3, R"({"abbr":"50%"})"},
        {4, R"({"fips":"48001"})"},
        {4, R"({"fips":6037})"},
        {5, R"({"q":"san","extra":1})"},
        {5, R"({"q":"a%_\\"})"},
        {5, R"({"q":"\u00c9"})"},
        {6, "[]"},
        {7, "1"},
        {8, R"({"metric":"population"})"},
        {8, R"({"metric":"odd col"})"},
        {9, R"({"field":"settlement"})"},
        {9, R"({"field":"lean"})"},
        {5, "not json"},
    };
    for (const auto& [index, body] : bodies) {
        // The top bit of the first byte asks for an open pack, so index 5 is written as 0x05 and
        // 0x85. The 20 bodies give 40 seeds.
        for (int open : {0, 0x80}) {
            std::string s(1, static_cast<char>(index | open));
            w.add(s + body);
        }
    }
}

void save_bytes_seeds(const fs::path& out) {
    Writer w(out, "save_bytes");
    // Covers cut-off and non-hex escapes, a valid multi-byte character, bytes that are not UTF-8,
    // a tab and an empty value. "%%41%4" decodes to "%A%4": only the middle escape is complete.
    for (std::string_view v : {"C%3A%5CUsers%5Cme%5Cplan.pdf", "/tmp/plan%4", "/tmp/%zz/x", "%e2%82%ac.pdf",
                               "%ff%fe%C3%28", "a+b\tc", "%%41%4", ""}) {
        w.add(v);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qv-fuzz-seeds OUT_DIR\n";
        return 2;
    }
    // A failed write ends the run with exit code 1, and folders finished before it stay on disk.
    try {
        const fs::path out = argv[1];
        pack_seeds(out);
        topology_seeds(out);
        command_seeds(out);
        save_bytes_seeds(out);
    } catch (const std::exception& e) {
        std::cerr << "qv-fuzz-seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
