#include "qv/guides/resources.hpp"

#include <string>

namespace {

// Laid out by the generated assembler file.
struct EmbeddedRecord {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

}  // namespace

extern "C" const EmbeddedRecord qv_embedded_table[];

namespace qv::guides {

const std::array<std::string_view, 34> SYSTEM_MODELS = {
    "apple",   "beans",    "bed",   "beehives",  "blueberry",  "cattle",   "cistern",    "citrus", "corn",
    "ducks",   "earthship", "garlic", "goats",   "grain",      "greenhouse", "greens",   "hens",   "okra",
    "oven",    "peach",    "pepper", "pigs",     "potato",     "rabbits",  "rampump",    "rootcellar",
    "sheep",   "solar400", "squash", "sweetpotato", "tinyhouse", "tomato", "wind",       "yurt"};

std::optional<ByteView> embedded_resource(std::string_view name) {
    for (const EmbeddedRecord* r = qv_embedded_table; r->name; ++r) {
        if (name == r->name) return ByteView(r->data, r->size);
    }
    return std::nullopt;
}

std::vector<ByteView> embedded_fonts() {
    std::vector<ByteView> fonts;
    for (const EmbeddedRecord* r = qv_embedded_table; r->name; ++r) {
        if (std::string_view(r->name).starts_with("font/")) {
            fonts.emplace_back(r->data, r->size);
        }
    }
    return fonts;
}

std::string_view atlas_source() {
    auto atlas = embedded_resource("atlas.typ");
    if (!atlas) return {};
    return {reinterpret_cast<const char*>(atlas->data()), atlas->size()};
}

std::vector<EmbeddedFile> fixed_files() {
    std::vector<EmbeddedFile> files;
    auto add = [&](std::string_view name) {
        for (const EmbeddedRecord* r = qv_embedded_table; r->name; ++r) {
            if (name == r->name) {
                files.push_back({r->name, ByteView(r->data, r->size)});
                return;
            }
        }
    };
    for (std::string_view name : {"paper.jpg", "mark.svg", "mark-cream.svg", "systems-fit.json"}) add(name);
    for (std::string_view model : SYSTEM_MODELS) add("systems/" + std::string(model) + ".png");
    return files;
}

}  // namespace qv::guides
