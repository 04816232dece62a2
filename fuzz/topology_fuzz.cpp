// The topology reader over any text: a value or a message that says it is
// the bundled topology's, never a crash; the same text decodes the same.
#include "fuzz.hpp"
#include "qv/guides/geo/topology.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = qv::fuzz::text(data, size);
    auto shapes = qv::guides::decode_topology(document);
    if (!shapes) {
        QV_FUZZ_CHECK(shapes.error().message.starts_with("bundled topojson: "));
        return 0;
    }
    auto again = qv::guides::decode_topology(document);
    QV_FUZZ_CHECK(again.has_value());
    QV_FUZZ_CHECK(again->nation.size() == shapes->nation.size());
    QV_FUZZ_CHECK(again->states.size() == shapes->states.size());
    QV_FUZZ_CHECK(again->counties.size() == shapes->counties.size());
    return 0;
}
