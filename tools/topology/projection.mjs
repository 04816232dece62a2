// The map projections of the guides, mirrored from the native side so that the
// embedded shapes and the places projected at run time land on the same canvas.

const RAD = 0.017453292519943295;

function conicEqualArea(lon, lat, row) {
  const [rotate, centreLon, centreLat, p1, p2, scale, tx, ty] = row;
  let lambda = (lon + rotate) % 360;
  if (lambda > 180) lambda -= 360;
  else if (lambda < -180) lambda += 360;
  const s1 = Math.sin(p1 * RAD);
  const s2 = Math.sin(p2 * RAD);
  const n = (s1 + s2) / 2;
  const c = 1 + s1 * (2 * n - s1);
  const rho = (phi) => Math.sqrt(Math.max(c - 2 * n * Math.sin(phi * RAD), 0)) / n;
  const rhoEq = Math.sqrt(c) / n;
  const theta = n * (lambda * RAD);
  const thetaC = n * (centreLon * RAD);
  const x = tx + scale * (rho(lat) * Math.sin(theta) - rho(centreLat) * Math.sin(thetaC));
  const y = ty - scale * ((rhoEq - rho(lat) * Math.cos(theta)) - (rhoEq - rho(centreLat) * Math.cos(thetaC)));
  return [x, y];
}

// Rows of the United States composite: rotate, centre lon, centre lat,
// parallels, scale, translate.
export const US_REGIONS = {
  alaska: [154, -2, 58.5, 55, 65, 454.99999999999994, 88.40000000000003, 566.3],
  samoa: [170.3, 0, -14.3, -8, -18, 650, 95, 438],
  guam: [-145.5, 0, 17, 8, 18, 454.99999999999994, 40, 405],
  puertoRico: [65.8, 0, 18.1, 8, 18, 1300, 905, 560],
  hawaii: [157, -3, 19.9, 8, 18, 1300, 221, 580.5999999999999],
  lower48: [96, -0.6, 38.7, 29.5, 45.5, 1300, 487.5, 305],
};

export function usRegionOfPoint(lon, lat) {
  if (lon < -129 && lat > 50) return 'alaska';
  if (lon < -165 && lat < -10) return 'samoa';
  if (lon > 140 && lat > 12 && lat < 22) return 'guam';
  if (lon > -68.5 && lon < -64 && lat > 17 && lat < 19.5) return 'puertoRico';
  if (lon < -150 && lat < 23) return 'hawaii';
  return 'lower48';
}

// The region of a state's shapes, by its two-digit id: the whole state is
// drawn with one projection, including the Aleutians west of the antimeridian.
export function usRegionOfState(id) {
  switch (id) {
    case '02': return 'alaska';
    case '60': return 'samoa';
    case '66': case '69': return 'guam';
    case '72': case '78': return 'puertoRico';
    case '15': return 'hawaii';
    default: return 'lower48';
  }
}

export function projectUs(lon, lat, region = usRegionOfPoint(lon, lat)) {
  return conicEqualArea(lon, lat, US_REGIONS[region]);
}
