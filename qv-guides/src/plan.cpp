#include "qv/guides/plan.hpp"

#include <string>
#include <utility>

#include "qv/guides/edition.hpp"
#include "qv/guides/geo/maps.hpp"
#include "qv/guides/geo/topology.hpp"
#include "qv/guides/icons.hpp"
#include "qv/guides/resources.hpp"

namespace qv::guides {
namespace {

struct Default {
    std::string_view key;
    Json value;
};

// Top-level members, filled in when missing or null.
const std::vector<Default>& plan_defaults() {
    static const std::vector<Default> table = {
        {"title", "My Ondrel Plan"},     {"name", ""},
        {"date", ""},                    {"why", Json::object()},
        {"where", Json::object()},       {"what", Json::object()},
        {"who", Json::object()},         {"how", Json::object()},
        {"progress", Json::object()},    {"checklist", Json::array()},
        {"next_steps", Json::array()},   {"resources", Json::array()},
    };
    return table;
}

struct SectionDefaults {
    std::string_view section;
    std::vector<Default> members;
};

// Section members, filled in only when missing: a null that is present stays.
const std::vector<SectionDefaults>& section_defaults() {
    static const std::vector<SectionDefaults> table = {
        {"why", {{"motives", Json::array()}, {"statement", ""}, {"thinkers", Json::array()}}},
        {"where", {{"must_haves", Json::array()}, {"counties", Json::array()}, {"checked_rules", false}}},
        {"what",
         {{"dwelling", nullptr},
          {"designed", false},
          {"preset", nullptr},
          {"items", Json::array()},
          {"owned", Json::array()},
          {"extras", Json::array()},
          {"cost_low", nullptr},
          {"cost_high", nullptr},
          {"energy", nullptr},
          {"water", nullptr},
          {"heat", nullptr},
          {"checks", Json::array()}}},
        {"who",
         {{"household", nullptr},
          {"adults", 1},
          {"children", 0},
          {"skills", Json::array()},
          {"community", nullptr},
          {"note", ""}}},
        {"how",
         {{"tier", nullptr},
          {"gear_low", 0},
          {"gear_high", 0},
          {"gear_source", "none"},
          {"land", nullptr},
          {"land_acres", 1},
          {"savings", 0},
          {"monthly", 0},
          {"months_to_goal", nullptr},
          {"target", nullptr},
          {"road_burn", 957},
          {"renter", 3800},
          {"wage", 20},
          {"payoff", nullptr},
          {"phases", Json::array()},
          {"launch", Json::array()}}},
    };
    return table;
}

constexpr std::string_view kIconStroke = "#2f6b45";
constexpr double kCountyMapWidth = 220;

bool is_county_code(const Json& fips) {
    if (!fips.is_string()) return false;
    const auto& code = fips.get_ref<const std::string&>();
    if (code.size() != 5) return false;
    for (char c : code) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace

std::string_view plan_template() {
    auto source = embedded_resource("plan.typ");
    if (!source) return {};
    return {reinterpret_cast<const char*>(source->data()), source->size()};
}

Result<std::vector<VirtualFile>> plan_world(const Json& plan) {
    Json doc = plan;
    if (!doc.is_object()) return fail("the plan must be a JSON object");

    for (const Default& row : plan_defaults()) {
        const std::string key(row.key);
        auto it = doc.find(key);
        if (it == doc.end() || it->is_null()) doc[key] = row.value;
    }
    for (const SectionDefaults& section : section_defaults()) {
        Json& members = doc[std::string(section.section)];
        if (!members.is_object()) return fail("plan." + std::string(section.section) + " must be an object");
        for (const Default& row : section.members) {
            const std::string key(row.key);
            if (!members.contains(key)) members[key] = row.value;
        }
    }
    Json& progress = doc["progress"];
    if (!progress.is_object()) return fail("plan.progress must be an object");
    for (std::string_view section : PLAN_SECTIONS) {
        const std::string key(section);
        if (!progress.contains(key)) progress[key] = Json{{"done", 0}, {"total", 0}};
    }

    std::vector<VirtualFile> files;
    // A pooled thread may still carry the edition of a guide it built: the
    // plan's maps always come from the US counties.
    set_thread_edition("US");
    Json& counties = doc["where"]["counties"];
    if (counties.is_array()) {
        const MapShapes* shapes = nullptr;
        for (Json& county : counties) {
            if (!county.is_object()) continue;
            auto fips = county.find("fips");
            bool drawn = false;
            if (fips != county.end() && is_county_code(*fips)) {
                if (!shapes) {
                    auto topology = current_topology();
                    if (!topology) return std::unexpected(topology.error());
                    shapes = *topology;
                }
                const auto& code = fips->get_ref<const std::string&>();
                if (shapes->counties.contains(code)) {
                    std::string name = "maps/c-" + code + ".svg";
                    files.push_back({name, bytes_of(focus_map_svg(*shapes, code.substr(0, 2), code,
                                                                  kCountyMapWidth))});
                    county["map"] = std::move(name);
                    drawn = true;
                }
            }
            // A map member the plan brought along names no file of this world.
            if (!drawn) county.erase("map");
        }
    }

    for (const Icon& icon : ICONS) {
        files.push_back({"icons/" + std::string(icon.name) + ".svg", bytes_of(icon_path(icon.name, kIconStroke))});
    }
    doc["ramp"] = ramp_table();
    files.push_back({"data.json", bytes_of(doc.dump(-1, ' ', false, Json::error_handler_t::replace))});
    return files;
}

Result<RenderedPdf> plan_pdf(const Json& plan) {
    auto files = plan_world(plan);
    if (!files) return std::unexpected(files.error());
    return render_typst_pdf(plan_template(), *files);
}

}  // namespace qv::guides
