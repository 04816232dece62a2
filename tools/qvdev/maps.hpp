#pragma once
// The map subcommands of qvdev.
#include <string>
#include <vector>

namespace qvdev {

// qvdev project EDITION LON LAT
int project_command(const std::vector<std::string>& args);
// qvdev map-svg [--edition CODE] KIND ARGS...
int map_svg_command(const std::vector<std::string>& args);

extern const char* const kMapsUsage;

}  // namespace qvdev
