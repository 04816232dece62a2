#pragma once
// Places a geographic position on the map canvas of the calling thread's
// edition, where the embedded shapes of that edition already lie.
#include "qv/guides/geo/topology.hpp"

namespace qv::guides {

// Longitude and latitude in degrees to canvas units. Never fails; a point may
// land outside the canvas, and a position that is not a number gives a point
// that is not one either.
Point project_point(double lon, double lat);

// One Albers equal-area conic of the United States composite (unit sphere,
// rotated and centred), scaled and translated onto the canvas.
Point conic_equal_area(double lon, double lat, double rotate, double centre_lon, double centre_lat,
                       double parallel_1, double parallel_2, double scale, double translate_x,
                       double translate_y);

}  // namespace qv::guides
