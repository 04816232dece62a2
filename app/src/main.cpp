#include <string_view>

#include "qv/app/desktop.hpp"
#include "qv/app/headless.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") return qv::app::run_headless(argc, argv);
        if (arg == "--serve") return qv::app::run_serve(argc, argv);
    }
    return qv::app::run_app();
}
