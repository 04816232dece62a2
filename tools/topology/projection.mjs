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

// National frames onto the canvas: xmin, ymax, k, ox, oy.
export const FRAMES = {
  CA: [3689439, 5241994, 0.00013041857336132577, 140.1756459342119, 8],
  AU: [-1860259.2485456143, -1174722.055653384, 0.00016125002874489445, 166.76263212631113, 8],
  UK: [-365633.3893821146, 6263384.183985014, 0.0004914082330146637, 326.8867553976455, 8],
  NZ: [-508972.3500437273, -3559014.778378497, 0.00041037637885736443, 282.99641812435027, 8],
  PT: [-645021.9938586038, 4439282.495160649, 0.0010284716212692225, 78.34746214075489, 8],
  IE: [-169325.37093921294, 5669684.782500856, 0.0013615805777385686, 280.9830091626384, 8],
  MX: [-1426159.7000666542, 3642077.7125315573, 0.0002907420790903909, 50.42114372409969, 8],
  JP: [-1262390.4164215925, 4899756.9088852, 0.00025838238577442595, 221.2834804157373, 8],
  ZA: [-831133.873262719, -2368316.013228921, 0.0004198255616368082, 148.16942194020504, 8],
  FR: [-562478.8043994227, 5318327.019659047, 0.0005618154220407254, 165.97060524089636, 8],
  IT: [-460133.84281729034, 4956019.21439396, 0.0004602371583253048, 264.1037224968614, 8],
};

// Albers editions: central meridian and standard parallels.
const ALBERS = {
  AU: [132, -18, -36], UK: [-2.5, 50.5, 58.5], NZ: [173, -37, -45], PT: [-8, 37.5, 41.5],
  IE: [-8, 52, 54.5], MX: [-102, 17.5, 29.5], JP: [136, 30, 40], ZA: [25, -24, -33],
  FR: [2.5, 44, 49], IT: [12.5, 38, 46],
};

const RADIUS = 6371000;

function albersMetres(edition, lon, lat) {
  const [lon0, p1, p2] = ALBERS[edition];
  const s1 = Math.sin(p1 * RAD);
  const s2 = Math.sin(p2 * RAD);
  const n = (s1 + s2) / 2;
  const c = 1 + s1 * s2;
  const rho0 = RADIUS * Math.sqrt(c) / n;
  const rho = RADIUS * Math.sqrt(Math.max(c - 2 * n * Math.sin(lat * RAD), 0)) / n;
  const theta = n * ((lon - lon0) * RAD);
  let x = rho * Math.sin(theta);
  let y = rho0 - rho * Math.cos(theta);
  if (edition === 'PT') {
    if (lon < -20) {
      x = (x + 1725415.958242575) * 0.5 - 520000;
      y = (y - 4225009.820004287) * 0.5 + 4300000;
    } else if (lon < -12 && lat < 34.5) {
      x = x + 821757.276511097 - 400000;
      y = y - 3434581.511996666 + 3950000;
    }
  }
  return [x, y];
}

function canadaMetres(lon, lat) {
  const e = 0.08181919104281579;
  const n = 0.9007900864044114;
  const aF = 11239251.28697579;
  const northOrigin = 6083163.291892266;
  const phi = lat * RAD;
  const es = e * Math.sin(phi);
  const t = Math.tan(Math.PI / 4 - phi / 2) / Math.pow((1 - es) / (1 + es), e / 2);
  const rho = aF * Math.pow(t, n);
  const theta = n * ((lon - -91.86666666666666) * RAD);
  return [6200000 + rho * Math.sin(theta), northOrigin - rho * Math.cos(theta)];
}

export function projectNational(edition, lon, lat) {
  const [x, y] = edition === 'CA' ? canadaMetres(lon, lat) : albersMetres(edition, lon, lat);
  const [xmin, ymax, k, ox, oy] = FRAMES[edition];
  return [(x - xmin) * k + ox, (ymax - y) * k + oy];
}
