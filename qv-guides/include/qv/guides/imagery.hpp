#pragma once
// The satellite picture of a guide's county or state, looked up in the
// imagery folder (QV_IMAGERY, else "data/build/imagery") through its
// "index.json".
#include <optional>
#include <string_view>

#include "qv/pack.hpp"

namespace qv::guides {

struct Imagery {
    Bytes bytes;  // a JPEG picture, unchanged
    // The picture's top-left and bottom-right corners on the edition's map
    // canvas, drawn through a frame without projecting them.
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

// The picture of an area key ("s-" + state abbreviation, "c-" + county code),
// or none when anything is missing or unfit; never reports an error. The
// index's file must stay inside the imagery folder and hold JPEG bytes.
std::optional<Imagery> load_imagery(std::string_view key);

}  // namespace qv::guides
