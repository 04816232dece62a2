#pragma once
// The resources compiled into the program for every document world: the brand
// kit, its pictures, the rule set when present, and the eight fonts.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "qv/pack.hpp"

namespace qv::guides {

struct EmbeddedFile {
    std::string_view name;  // the path inside the document world
    ByteView bytes;
};

// The 34 models of the fit rule set, alphabetical; each picture is "systems/" + model + ".png".
extern const std::array<std::string_view, 34> SYSTEM_MODELS;

// The eight font files in registration order.
std::vector<ByteView> embedded_fonts();
// "atlas.typ", the brand kit's source.
std::string_view atlas_source();
// The fixed binary files in world order: "paper.jpg", "mark.svg", "mark-cream.svg",
// "systems-fit.json", then the system pictures in table order (those compiled in).
std::vector<EmbeddedFile> fixed_files();
// Any compiled-in resource by its name.
std::optional<ByteView> embedded_resource(std::string_view name);

}  // namespace qv::guides
