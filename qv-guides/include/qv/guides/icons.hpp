#pragma once
// Line icons, settlement pictograms and the score colour ramp drawn by the templates.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::guides {

struct Icon {
    std::string_view name;
    std::string_view body;  // SVG elements in a 24 by 24 box, no colour of their own
};

struct SettlementClass {
    std::string_view key;
    std::string_view path_data;
};

extern const std::array<Icon, 16> ICONS;
extern const std::array<SettlementClass, 6> SETTLEMENT_CLASSES;

// Complete one-line SVG documents; an unknown name or class gives empty content.
std::string icon_path(std::string_view name, std::string_view stroke);
std::string settlement_pictogram(std::string_view settlement_class, std::string_view stroke);

// The ramp colour of i / 10 for i = 0..10.
std::vector<std::string> ramp_table();

}  // namespace qv::guides
