#include "qv/guides/edition.hpp"

#include <array>
#include <utility>

namespace qv::guides {
namespace {

thread_local Edition thread_edition = Edition::US;

}  // namespace

void set_thread_edition(std::string_view code) {
    static constexpr std::array<std::pair<std::string_view, Edition>, 11> codes{{
        {"CA", Edition::CA}, {"AU", Edition::AU}, {"UK", Edition::UK}, {"NZ", Edition::NZ},
        {"PT", Edition::PT}, {"IE", Edition::IE}, {"MX", Edition::MX}, {"JP", Edition::JP},
        {"ZA", Edition::ZA}, {"FR", Edition::FR}, {"IT", Edition::IT},
    }};
    Edition chosen = Edition::US;
    for (const auto& [name, edition] : codes) {
        if (code == name) {
            chosen = edition;
            break;
        }
    }
    thread_edition = chosen;
}

Edition current_edition() { return thread_edition; }

}  // namespace qv::guides
