#include <string_view>

#include "qv/app/desktop.hpp"
#include "qv/app/headless.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--headless") return qv::app::run_headless(argc, argv);
    }
    return qv::app::run_app();
}
