#pragma once
// Subcommands of qvdev; each takes the arguments after its name and returns
// the exit status.
#include <span>
#include <string_view>

namespace qvdev {

using Args = std::span<const std::string_view>;

int render_typst(Args args);
int parse_sku(Args args);

}  // namespace qvdev
