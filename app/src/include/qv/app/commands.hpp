#pragma once
// Bodies of the pack-library and data commands. Each answers a JSON value or
// an error whose message is the reply text.
#include <cstdint>
#include <string>
#include <string_view>

#include "qv/app/state.hpp"
#include "qv/error.hpp"
#include "qv/rows.hpp"
#include "qv/utf8.hpp"

namespace qv::app {

Json library_status(AppState& state);
Result<Json> open_pack(AppState& state, std::uint16_t year);
Result<Json> import_pack_file(AppState& state, const std::string& pack_path);

Result<Json> list_states(AppState& state);
Result<Json> get_state(AppState& state, const std::string& abbr);
Result<Json> list_sources(AppState& state);
Result<Json> get_county(AppState& state, const std::string& fips);
Result<Json> search(AppState& state, const std::string& q);

Result<Json> list_systems(AppState& state);
Result<Json> zdop_stages(AppState& state);

Result<Json> county_metrics(AppState& state, const std::string& metric);
Result<Json> county_categories(AppState& state, const std::string& field);

// Helpers with rules of their own, exposed for their tests.
using qv::trim_unicode_space;
std::string real_to_text(double value);            // shortest, never in exponent form
std::string quote_identifier(std::string_view name);  // "name" with inner quotes doubled

}  // namespace qv::app
