#pragma once
// Addresses of the public services the simulator's interface calls, as this
// run was given them (QV_SIM_SERVICES); the interface keeps its own defaults
// for every service not named here.
#include <string>
#include <string_view>
#include <vector>

#include "qv/rows.hpp"

namespace qv::app {

// The service names the interface knows; other names are refused.
inline constexpr std::string_view kSimServiceNames[] = {
    "features", "parcel", "imagery", "elevation", "landcover", "lidar", "species", "treekinds",
    "sun",      "places", "weather", "vehicles",  "fuel",      "tts",   "soil",    "frames",
    "terrain",  "photon"};

struct SimServices {
    // name -> address text (blank turns the service off; several addresses
    // are separated by spaces), only the entries that passed.
    Json addresses = Json::object();
    // The plain-HTTP loopback origins among them, for the pages' policy.
    std::vector<std::string> loopback_origins;
};

// Reads text as a JSON object from service name to address. An address must
// be https, or plain http on this machine. Every refused entry, and text that
// is not a JSON object, adds one line to problems; what passed is kept.
SimServices parse_sim_services(std::string_view text, std::vector<std::string>& problems);

// QV_SIM_SERVICES of this process (none when unset). Problems are printed to
// standard error with the prefix "[sim] ", once for each value of the
// variable seen.
SimServices sim_services();

}  // namespace qv::app
