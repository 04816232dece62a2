#include <iostream>
#include <string_view>

#include "qv/app/desktop.hpp"
#include "qv/app/headless.hpp"
#include "qv/shell/config.hpp"

namespace {

constexpr std::string_view kHelp =
    "usage: quorvel [quorvel://ADDRESS]\n"
    "       quorvel --headless [--data-dir DIR] [--free-pack FILE]\n"
    "       quorvel --serve PORT [--data-dir DIR] [--free-pack FILE]\n"
    "       quorvel --help | --version\n"
    "\n"
    "Without an option the program opens its window (a display is needed); a second\n"
    "start hands its arguments, such as a quorvel:// address, to the running window.\n"
    "\n"
    "  --headless        answer one JSON request per line on standard input with one\n"
    "                    JSON reply per line on standard output; no window\n"
    "  --serve PORT      serve the interface and its commands over HTTP on 127.0.0.1\n"
    "                    (0 picks a free port) and print the address with its token;\n"
    "                    for development and tests\n"
    "  --data-dir DIR    the data folder (default $XDG_DATA_HOME/com.quorvel.desktop)\n"
    "  --free-pack FILE  the free pack opened when no installed pack opens\n"
    "                    (default resources/free-2026.sqlite beside the program)\n"
    "  --help            print this text\n"
    "  --version         print the program's version\n";

}  // namespace

int main(int argc, char** argv) {
    // Help and version come before any mode, so that neither needs a display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "quorvel " << qv::shell::compiled_config().version << '\n';
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") return qv::app::run_headless(argc, argv);
        if (arg == "--serve") return qv::app::run_serve(argc, argv);
    }
    return qv::app::run_app();
}
