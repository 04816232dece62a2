// qvdev: developer checks of the native pieces from outside the program.
#include <iostream>
#include <string_view>
#include <vector>

#include <string>

#include "commands.hpp"
#include "maps.hpp"

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(qvdev::Args);
};

// Both the help text and the dispatch in main read this table. The map commands want owned
// strings, so a lambda copies the views; it captures nothing, which lets it convert to the plain
// run pointer.
constexpr Command kCommands[] = {
    {"render-typst", "render-typst DIR OUT.pdf   typeset DIR/main.typ with DIR's other files; print the page count",
     qvdev::render_typst},
    {"parse-sku", "parse-sku CODE             print the guide target of a product code as JSON", qvdev::parse_sku},
    {"project", "project EDITION LON LAT    print the projected x and y on the edition's map canvas",
     [](qvdev::Args a) { return qvdev::project_command({a.begin(), a.end()}); }},
    {"map-svg", "map-svg [--edition E] locator|mini|focus|score-focus ...   print one map as SVG",
     [](qvdev::Args a) { return qvdev::map_svg_command({a.begin(), a.end()}); }},
};

int usage(std::ostream& out, int status) {
    out << "usage: qvdev COMMAND [ARGS...]\n\ncommands:\n";
    for (const Command& c : kCommands) out << "  " << c.usage << "\n";
    out << "\nmaps:\n" << qvdev::kMapsUsage;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return usage(std::cerr, 2);
    // Help that was asked for goes to stdout with status 0; a missing or unknown command prints
    // the same text to stderr with 2.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return usage(std::cout, 0);
    for (const Command& c : kCommands) {
        // args has at least one element here, so subspan(1) is valid, if perhaps empty, and args
        // outlives the call.
        if (c.name == args[0]) return c.run(qvdev::Args(args).subspan(1));
    }
    std::cerr << "qvdev: unknown command \"" << args[0] << "\"\n";
    return usage(std::cerr, 2);
}
