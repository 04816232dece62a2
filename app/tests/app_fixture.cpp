#include "app_fixture.hpp"

#include <fstream>
#include <future>
#include <random>
#include <stdexcept>

#include "qv/app/pack_store.hpp"
#include "qv/app/startup.hpp"
#include "support/fixture.hpp"

namespace fs = std::filesystem;

namespace qv::app::testing {

const char* const kSamplePackSql = R"sql(
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES('scope', 'TX,CA,TX');
INSERT INTO meta VALUES('year', '2026');

CREATE TABLE states(fips TEXT, abbr TEXT, name TEXT, capital TEXT);
INSERT INTO states VALUES
  ('48', 'TX', 'Texas', 'Austin'),
  ('06', 'CA', 'California', 'Sacramento'),
  ('35', 'NM', 'New Mexico', 'Santa Fe'),
  ('', 'ZZ', 'Placeholder', NULL),
  (NULL, 'YY', 'Nowhere', NULL),
  ('90', '50%', 'Percent State', NULL);

CREATE TABLE counties(fips TEXT PRIMARY KEY, name TEXT, full_name TEXT, state TEXT, population INTEGER,
  pop_density REAL, land_cost_per_acre REAL, rainfall_in REAL, temp_min_f REAL, temp_max_f REAL,
  disasters_10y INTEGER, pfas_sites INTEGER, lean TEXT, thow_status TEXT, composting_status TEXT,
  min_sq_ft INTEGER, score_overall REAL, settlement TEXT, rucc INTEGER, hazards TEXT, "order" INTEGER,
  "odd col" TEXT, extra TEXT);
INSERT INTO counties VALUES
  ('48001', 'Anderson', 'Anderson County, TX', 'TX', 57000, 53.5, 3100, 42.1, 35, 94, 4, 2, 'R', 'allowed',
   'allowed', 0, 80.5, 'rural', 6, 'flood,fire,drought', 1, 'a', 'x'),
  ('48003', 'Andrews', 'Andrews County, TX', 'TX', 18000, 12.0, 900, 14.5, 30, 96, 1, 0, 'R', 'unclear',
   'unclear', 400, 80.5, 'remote', 7, '', 2, 'b', 'x'),
  ('48005', 'Angelina', 'Angelina County, TX', 'TX', 86000, 100.25, 4200, 48.0, 38, 93, 2, 1, 'R', 'allowed',
   'allowed', 600, 70, 'town', 4, 'flood,', 3, 'c', 'x'),
  ('48007', 'Aransas', 'Aransas County, TX', 'TX', 24000, 95.0, 8000, 36.0, 45, 91, 6, 0, 'R', 'restricted',
   'allowed', 800, NULL, 'coastal', 3, NULL, 4, 'd', 'x'),
  ('06037', 'Los Angeles', 'Los Angeles County, CA', 'CA', 9800000, 2400.0, 250000, 14.8, 48, 84, 9, 12, 'D',
   'restricted', 'restricted', 1000, 55.25, 'metro', 1, 'fire,quake', 5, 'e', 'x'),
  ('06073', 'San Diego', 'San Diego County, CA', 'CA', 3300000, 780.0, 90000, 10.3, 46, 77, 5, 7, 'D',
   'restricted', 'allowed', 800, 60, 'metro', 1, 'fire', 6, 'f', 'x'),
  ('35049', 'Santa Fe', 'Santa Fe County, NM', 'NM', 155000, 81.0, 12000, 14.2, 19, 86, 2, 0, 'D',
   'allowed', 'allowed', 0, 74, 'town', 3, 'fire,drought', 7, 'g', 'x'),
  ('35001', 'Pleasant', 'Pleasant County, NM', 'NM', 3000, 2.5, 700, 11.0, 15, 90, 0, 0, 'R',
   'allowed', 'allowed', 0, 3.0, 'remote', 9, NULL, 8, 'h', 'x'),
  ('99001', 'Lost', 'Lost County', NULL, 12, 0.1, 10, 1.0, 1, 2, 0, 0, NULL, NULL, NULL, NULL, 50, 'remote',
   12, 'flood', 9, 'i', 'x'),
  ('48009', 'Route 50', 'Route 50 County, TX', 'TX', 1000, 2.0, 500, 20.0, 30, 90, 0, 0, 2.5, NULL, NULL, 0,
   10, 'remote', 8, NULL, 10, 'j', 'x');

CREATE TABLE cities(county_fips TEXT, name TEXT, state TEXT, population INTEGER);
INSERT INTO cities VALUES
  ('48001', 'Elkhart', 'TX', 1300),
  ('48001', 'Palestine', 'TX', 18000),
  ('06073', 'Santee', 'CA', 58000),
  ('06073', 'San Diego', 'CA', 1380000),
  ('06037', 'Los Angeles', 'CA', 3800000),
  ('00000', 'San Nowhere', 'XX', 10);

CREATE TABLE zoning(jurisdiction TEXT, topic TEXT, rule TEXT);
INSERT INTO zoning VALUES
  ('state:TX', 'building', 'no statewide code'),
  ('county:48001', 'thow', 'allowed on 1 acre'),
  ('state:TX', 'adu', 'local'),
  ('county:48001', 'composting', 'allowed'),
  ('state:CA', 'adu', 'allowed by right'),
  ('county:99001', 'thow', 'unknown');

CREATE TABLE pfas_sites(county_fips TEXT, name TEXT, kind TEXT, max_ppt REAL, note TEXT);
INSERT INTO pfas_sites VALUES
  ('48001', 'Well 3', 'water', 12.5, 'n'),
  ('48001', 'Old base', 'military', 40, 'n');

CREATE TABLE disasters(county_fips TEXT, year INTEGER, kind TEXT, count INTEGER, source TEXT);
INSERT INTO disasters VALUES ('48001', 2019, 'flood', 2, 's'), ('48001', 2021, 'winter storm', 1, 's');

CREATE TABLE elections(county_fips TEXT, year INTEGER, dem REAL, rep REAL);
INSERT INTO elections VALUES ('48001', 2016, 0.2, 0.78), ('48001', 2020, 0.21, 0.77);

CREATE TABLE systems(category TEXT, name TEXT, cost INTEGER);
INSERT INTO systems VALUES ('water', 'Well', 9000), ('power', 'Solar', 12000), ('power', 'Battery', 6000);

CREATE TABLE zdop_stages(stage INTEGER, title TEXT);
INSERT INTO zdop_stages VALUES (2, 'Save'), (1, 'Plan');

CREATE TABLE sources(id TEXT, name TEXT, publisher TEXT, version TEXT, covers TEXT);
INSERT INTO sources VALUES
  ('noaa', 'Weather means', 'NOAA', '1901-2000', 'counties.rainfall_in'),
  ('census', 'Census counts', 'Census Bureau', '2020', 'counties.population');
)sql";

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("qv-app-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void write_bytes(const fs::path& path, ByteView bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TestApp::TestApp(const char* free_pack_sql) {
    std::optional<fs::path> free;
    if (free_pack_sql != nullptr) {
        free = dir.path() / "resources" / "free-2026.sqlite";
        write_bytes(*free, qv::testing::sqlite_image(free_pack_sql));
    }
    auto made = make_app_state(data_dir, free);
    if (!made) throw std::runtime_error(made.error().describe());
    state = std::move(*made);
}

fs::path TestApp::install(std::uint16_t year, std::string_view sql) {
    const fs::path target = pack_file_path(*state, year);
    write_bytes(target, qv::testing::make_pack(qv::testing::sqlite_image(sql), year));
    return target;
}

CommandReply TestApp::call(std::string name, Json args) {
    std::promise<CommandReply> answer;
    auto got = answer.get_future();
    const std::string requested = name;
    const bool handled = dispatch_command(context(), CommandRequest{std::move(name), std::move(args), {}},
                                          [&answer](CommandReply r) { answer.set_value(std::move(r)); });
    if (!handled) return CommandReply::error("Command " + requested + " not found");
    return got.get();
}

std::string text(const CommandReply& reply) {
    return reply.ok ? reply.value.dump() : "error: " + reply.value.get<std::string>();
}

}  // namespace qv::app::testing
