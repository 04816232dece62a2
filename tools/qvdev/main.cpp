// qvdev: developer commands that run single pieces of the native side.
#include <iostream>
#include <string>
#include <vector>

#include "maps.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cerr << "usage: qvdev COMMAND ARGS...\n" << qvdev::kMapsUsage;
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "project") return qvdev::project_command(args);
    if (command == "map-svg") return qvdev::map_svg_command(args);
    std::cerr << "qvdev: unknown command " << command << "\n" << qvdev::kMapsUsage;
    return 2;
}
