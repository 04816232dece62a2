// The light of an hour on a day of the year at a latitude: sun and moon
// position, sky colours and light strengths. Pure maths.

const rad = Math.PI / 180;
const clamp01 = (v) => Math.min(1, Math.max(0, v));
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

// Sun position: elevation and azimuth from north in degrees, and the unit
// direction toward it in world axes (+x west, +z north, y up).
export function sunPosition(hour, doy, lat) {
  const decl = 23.45 * Math.sin((360 / 365) * (284 + doy) * rad);
  const H = 15 * (hour - 12);
  const phi = lat * rad;
  const d = decl * rad;
  const sinE = Math.sin(phi) * Math.sin(d) + Math.cos(phi) * Math.cos(d) * Math.cos(H * rad);
  const e = Math.asin(Math.max(-1, Math.min(1, sinE)));
  const denom = Math.cos(e) * Math.cos(phi);
  let cosA = denom === 0 ? 1 : (Math.sin(d) - Math.sin(e) * Math.sin(phi)) / denom;
  cosA = Math.max(-1, Math.min(1, cosA));
  let A = Math.acos(cosA) / rad;
  if (hour > 12) A = 360 - A;
  const dir = [-Math.sin(A * rad) * Math.cos(e), Math.sin(e), Math.cos(A * rad) * Math.cos(e)];
  return { elevation: e / rad, azimuth: A, dir };
}

export function lightAt(hour, doy, lat) {
  const sun = sunPosition(hour, doy, lat);
  const moon = sunPosition((hour + 12) % 24, doy, lat);
  const E = sun.elevation;
  const day = clamp01((E + 2) / 14);
  const night = clamp01((-E - 2) / 8);
  const lampOn = clamp01((1 - E) / 5);
  const u = clamp01(E / 28);
  const color = E <= 1 ? [0.62, 0.7, 0.95] : mix([1, 0.52, 0.22], [1, 0.93, 0.8], u);
  const skyTop = mix([0.015, 0.025, 0.07], [0.4, 0.6, 0.88], day);
  const horizon = mix([0.05, 0.07, 0.14], mix([0.98, 0.55, 0.28], [0.82, 0.88, 0.93], u), clamp01((E + 6) / 14));
  const isDay = E > 0;
  const strength = isDay ? 1.3 * clamp01((E + 3) / 12) : 0.16 * clamp01(moon.elevation / 10);
  const key = isDay ? [...sun.dir] : [...moon.dir];
  if (key[1] < 0.06) {
    key[1] = 0.06;
    const n = Math.hypot(...key);
    for (let i = 0; i < 3; i++) key[i] /= n;
  }
  return {
    sun, moon, day, night, lampOn, warmth: u, color, skyTop, horizon, strength, key,
    ambient: 0.28 * day + 0.2 * (1 - day),
    sprite: 0.1 + 0.35 * day,
  };
}

export function dayOfYear(date = new Date()) {
  const start = Date.UTC(date.getFullYear(), 0, 1);
  const now = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.floor((now - start) / 86400000) + 1;
}
