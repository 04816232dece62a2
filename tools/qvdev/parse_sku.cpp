// qvdev parse-sku CODE
#include <iostream>
#include <nlohmann/json.hpp>

#include "commands.hpp"
#include "qv/guides/sku.hpp"

namespace qvdev {

// Prints one guide code as compact JSON with a single key, state or county; a rejected code puts
// its message on stdout and returns 1.
int parse_sku(Args args) {
    if (args.size() != 1) {
        std::cerr << "usage: qvdev parse-sku CODE\n";
        return 2;
    }
    auto target = qv::guides::parse_guide_sku(args[0]);
    if (!target) {
        std::cout << target.error().message << "\n";
        return 1;
    }
    const char* key = target->kind == qv::guides::GuideTarget::Kind::State ? "state" : "county";
    nlohmann::json out = {{key, target->code}};
    // The replace handler substitutes invalid UTF-8, where the default would throw.
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace qvdev
