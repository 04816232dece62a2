// Compiled with -ffp-contract=off: a fused multiply-add would move the
// projected points away from the shapes the build tool projected.
#include "qv/guides/geo/projection.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::guides {
namespace {

// Degrees to radians, pi / 180.
constexpr double kRad = 0.017453292519943295;

// A row of the United States composite with its fixed terms worked out once,
// by the same expressions as conic_equal_area.
struct Conic {
    // Angles are in degrees; scale and the translation tx, ty are in canvas units.
    double rotate, centre_lon, centre_lat, parallel_1, parallel_2, scale, tx, ty;
    // n is the cone constant and rho_eq the radius at latitude 0. centre_sin and centre_cos are
    // the centre's own offsets, which project() subtracts so that the centre lands on tx, ty.
    double n, c, rho_eq, centre_sin, centre_cos;

    // n and c must be set before rho() is called, because it reads both. The two parallels must
    // not mirror each other about the equator: n would be 0 and is a divisor.
    Conic(double rot, double clon, double clat, double p1, double p2, double k, double x, double y)
        : rotate(rot), centre_lon(clon), centre_lat(clat), parallel_1(p1), parallel_2(p2), scale(k), tx(x), ty(y) {
        double s1 = std::sin(p1 * kRad);
        double s2 = std::sin(p2 * kRad);
        n = (s1 + s2) / 2;
        // Equals 1 + s1 * s2, since 2 * n - s1 is s2, but the two forms can round differently in
        // the last bits.
        c = 1 + s1 * (2 * n - s1);
        rho_eq = std::sqrt(c) / n;
        // The centre's longitude counts after the rotation, so it is not rotated again. In the
        // lower 48 row, rotate 96 and centre -0.6 put longitude -96.6, latitude 38.7 on 487.5,
        // 305, up to rounding.
        double theta_c = n * (clon * kRad);
        double rho_c = rho(clat);
        centre_sin = rho_c * std::sin(theta_c);
        centre_cos = rho_eq - rho_c * std::cos(theta_c);
    }

    // At a pole the term can be as small as zero, and rounding could push it just below; without
    // the lower limit the square root would then be NaN.
    double rho(double lat_deg) const { return std::sqrt(std::max(c - 2 * n * std::sin(lat_deg * kRad), 0.0)) / n; }

    Point project(double lon, double lat) const {
        // fmod keeps the sign of its argument, so one correction is enough to reach -180 to 180:
        // longitude 179 with rotate 154 gives 333 and becomes -27.
        double lambda = std::fmod(lon + rotate, 360.0);
        if (lambda > 180) {
            lambda -= 360;
        } else if (lambda < -180) {
            lambda += 360;
        }
        double theta = n * (lambda * kRad);
        double r = rho(lat);
        double x = tx + scale * (r * std::sin(theta) - centre_sin);
        // Subtracted because y grows downwards on the canvas while the projection's y grows to the
        // north.
        double y = ty - scale * ((rho_eq - r * std::cos(theta)) - centre_cos);
        return {x, y};
    }
};

// project_us picks these rows by their index, so the order here and the tests there belong
// together. They are built once, at the first call.
const std::array<Conic, 6>& us_rows() {
    static const std::array<Conic, 6> rows{
        Conic(154, -2, 58.5, 55, 65, 454.99999999999994, 88.40000000000003, 566.3),   // Alaska
        Conic(170.3, 0, -14.3, -8, -18, 650, 95, 438),                                // American Samoa
        Conic(-145.5, 0, 17, 8, 18, 454.99999999999994, 40, 405),                     // Guam, Northern Marianas
        Conic(65.8, 0, 18.1, 8, 18, 1300, 905, 560),                                  // Puerto Rico, Virgin Islands
        Conic(157, -3, 19.9, 8, 18, 1300, 221, 580.5999999999999),                    // Hawaii
        Conic(96, -0.6, 38.7, 29.5, 45.5, 1300, 487.5, 305),                          // lower 48
    };
    return rows;
}

// The first matching test wins, and the order matters: longitude -170, latitude -14 also meets the
// wide Hawaii test, so American Samoa has to be asked first. A point that meets none falls to the
// lower 48.
Point project_us(double lon, double lat) {
    const auto& rows = us_rows();
    if (lon < -129 && lat > 50) return rows[0].project(lon, lat);
    if (lon < -165 && lat < -10) return rows[1].project(lon, lat);
    if (lon > 140 && 12 < lat && lat < 22) return rows[2].project(lon, lat);
    if (-68.5 < lon && lon < -64 && 17 < lat && lat < 19.5) return rows[3].project(lon, lat);
    if (lon < -150 && lat < 23) return rows[4].project(lon, lat);
    return rows[5].project(lon, lat);
}

// Scales by k and turns y over: the corner xmin, ymax lands on ox, oy, and points further south
// get a larger y.
struct Frame {
    double xmin, ymax, k, ox, oy;
    Point apply(double x, double y) const { return {(x - xmin) * k + ox, (ymax - y) * k + oy}; }
};

// Albers equal-area conic on the sphere of radius 6,371,000 m, latitude of
// origin 0, with the edition's frame onto the canvas.
struct Albers {
    double lon0, n, c, rho0;
    Frame frame;

    // rho0 is the radius at latitude 0, so metres() gives y = 0 where the central meridian crosses
    // the equator. As in Conic, the sines of the parallels must not cancel out.
    Albers(double central, double p1, double p2, Frame f) : lon0(central), frame(f) {
        double s1 = std::sin(p1 * kRad);
        double s2 = std::sin(p2 * kRad);
        n = (s1 + s2) / 2;
        c = 1 + s1 * s2;
        rho0 = kRadius * std::sqrt(c) / n;
    }

    static constexpr double kRadius = 6371000;

    // Metres, before the frame.
    Point metres(double lon, double lat) const {
        // With southern parallels such as -18 and -36, n is negative, and so are rho and theta
        // east of lon0; their signs cancel and x still grows to the east.
        double rho = kRadius * std::sqrt(std::max(c - 2 * n * std::sin(lat * kRad), 0.0)) / n;
        double theta = n * ((lon - lon0) * kRad);
        return {rho * std::sin(theta), rho0 - rho * std::cos(theta)};
    }
};

// Indexed by Edition; the US and Canada rows are unused.
const std::array<Albers, 12>& albers_editions() {
    // The parallels 1 and 2 in the first two rows give an n other than zero, so that building them
    // with the rest of the table does not divide by zero.
    static const std::array<Albers, 12> rows{
        Albers(0, 1, 2, {0, 0, 0, 0, 0}),  // US: composite
        Albers(0, 1, 2, {0, 0, 0, 0, 0}),  // CA: Lambert conformal conic
        Albers(132, -18, -36, {-1860259.2485456143, -1174722.055653384, 0.00016125002874489445, 166.76263212631113, 8}),
        Albers(-2.5, 50.5, 58.5, {-365633.3893821146, 6263384.183985014, 0.0004914082330146637, 326.8867553976455, 8}),
        Albers(173, -37, -45, {-508972.3500437273, -3559014.778378497, 0.00041037637885736443, 282.99641812435027, 8}),
        Albers(-8, 37.5, 41.5, {-645021.9938586038, 4439282.495160649, 0.0010284716212692225, 78.34746214075489, 8}),
        Albers(-8, 52, 54.5, {-169325.37093921294, 5669684.782500856, 0.0013615805777385686, 280.9830091626384, 8}),
        Albers(-102, 17.5, 29.5, {-1426159.7000666542, 3642077.7125315573, 0.0002907420790903909, 50.42114372409969, 8}),
        Albers(136, 30, 40, {-1262390.4164215925, 4899756.9088852, 0.00025838238577442595, 221.2834804157373, 8}),
        Albers(25, -24, -33, {-831133.873262719, -2368316.013228921, 0.0004198255616368082, 148.16942194020504, 8}),
        Albers(2.5, 44, 49, {-562478.8043994227, 5318327.019659047, 0.0005618154220407254, 165.97060524089636, 8}),
        Albers(12.5, 38, 46, {-460133.84281729034, 4956019.21439396, 0.0004602371583253048, 264.1037224968614, 8}),
    };
    return rows;
}

// Lambert conformal conic of EPSG:3347 (GRS 80), with the fixed numbers of
// its two standard parallels 49 and 77 and latitude of origin 63.390675.
Point project_canada(double lon, double lat) {
    constexpr double e = 0.08181919104281579;
    constexpr double n = 0.9007900864044114;
    constexpr double a_f = 11239251.28697579;         // 6378137 * F
    constexpr double north_origin = 6083163.291892266;  // 3000000 + rho0
    constexpr double lon0 = -91.86666666666666;
    constexpr double pi = 3.141592653589793;
    constexpr Frame frame{3689439, 5241994, 0.00013041857336132577, 140.1756459342119, 8};

    double phi = lat * kRad;
    double es = e * std::sin(phi);
    // The power corrects the spherical tangent for the ellipsoid. At latitude 90 the tangent falls
    // to about 0 and so does rho; a greater latitude would make it negative, and pow would give
    // NaN.
    double t = std::tan(pi / 4 - phi / 2) / std::pow((1 - es) / (1 + es), e / 2);
    double rho = a_f * std::pow(t, n);
    double theta = n * ((lon - lon0) * kRad);
    // 6200000 is the false easting; the false northing is already part of north_origin. A point on
    // lon0 has theta 0, hence x 6200000 and a canvas x of about 467.6.
    double x = 6200000 + rho * std::sin(theta);
    double y = north_origin - rho * std::cos(theta);
    return frame.apply(x, y);
}

}  // namespace

// Works out the fixed terms on each call, while project_us reuses rows built once. Both run
// through Conic, so equal parameters give equal points.
Point conic_equal_area(double lon, double lat, double rotate, double centre_lon, double centre_lat,
                       double parallel_1, double parallel_2, double scale, double translate_x,
                       double translate_y) {
    return Conic(rotate, centre_lon, centre_lat, parallel_1, parallel_2, scale, translate_x, translate_y)
        .project(lon, lat);
}

// The result depends on the current edition as well as on the arguments. The US and Canada have
// their own projections; the others go through Albers metres and then the edition's frame.
Point project_point(double lon, double lat) {
    Edition edition = current_edition();
    if (edition == Edition::US) return project_us(lon, lat);
    if (edition == Edition::CA) return project_canada(lon, lat);
    const Albers& albers = albers_editions()[static_cast<std::size_t>(edition)];
    Point m = albers.metres(lon, lat);
    // The islands are shifted in metres, before the frame is applied, so the frame treats them
    // like the mainland. The Azores anchor -1725415.96, 4225009.82 moves to -520000, 4300000,
    // which is about 206.9, 151.2 on the canvas. Points that meet neither test stay where they
    // are.
    if (edition == Edition::PT) {
        if (lon < -20) {
            // Azores: half size about their anchor, moved beside the mainland.
            m.x = (m.x + 1725415.958242575) * 0.5 - 520000;
            m.y = (m.y - 4225009.820004287) * 0.5 + 4300000;
        } else if (lon < -12 && lat < 34.5) {
            // Madeira: moved, same size.
            m.x = m.x + 821757.276511097 - 400000;
            m.y = m.y - 3434581.511996666 + 3950000;
        }
    }
    return albers.frame.apply(m.x, m.y);
}

}  // namespace qv::guides
