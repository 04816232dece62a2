// Rendering the tour-media scenes frame by frame through the core's render
// entry and sending each frame to the frame service (a development server).
// Developer use: nothing in the program calls these at run time.
import { TOUR_SCENES, rotateScene, sceneTurn, sceneLayout, popShares, sceneCamera, frameAddress, matchedAddress } from './scenes.js';

const SETTLE_MS = 6000;

// The frame service's address: given, else the "frames" service setting.
async function frameBase(base) {
  if (base !== undefined) return base;
  const { serviceAddress } = await import('../lot/services.js');
  return serviceAddress('frames').catch(() => '');
}

async function send(fetchFn, url, bytes) {
  const res = await fetchFn(url, { method: 'POST', headers: { 'content-type': 'image/png' }, body: bytes });
  if (!res.ok) throw new Error(`the frame service answered ${res.status}`);
}

// Settles the staged scene, then renders and sends its frames; answers how
// many were sent. camera(f) → {pos, target, up}.
async function renderFrames(entry, { frames, width, height, fov, camera, send: sendFrame }) {
  await entry.settle(SETTLE_MS);
  await entry.begin(width, height, fov);
  let n = 0;
  try {
    for (let f = 0; f < frames; f++) {
      await entry.pose(frames > 1 ? f / (frames - 1) : 1);
      const { pos, target, up } = camera(f);
      await sendFrame(f, await entry.frame(pos, target, width, height, up));
      n++;
    }
  } finally {
    await entry.end();
  }
  return n;
}

async function place(entry, scene) {
  const ok = await entry.setPlace(scene.fips);
  if (scene.at) await entry.setSpot(scene.at[0], scene.at[1]);
  await entry.look(scene.doy, scene.snow ?? 0, scene.time);
  return ok;
}

// entry: the core's render entry; ids: scene ids (all when empty); base:
// the frame service's address. Answers the report lines.
export async function renderScenes(entry, ids = [], frames = 136, width = 1920, height = 1080, prefix = '', { base: given, fetch: fetchFn = globalThis.fetch } = {}) {
  const base = await frameBase(given);
  const list = ids?.length ? TOUR_SCENES.filter((s) => ids.includes(s.id)) : [...TOUR_SCENES];
  const report = [];
  for (const id of ids ?? []) if (!TOUR_SCENES.some((s) => s.id === id)) report.push(`${id}: no such scene`);
  if (!base) return [...report, 'No frame service is set: nothing was rendered.'];
  for (const raw of list) {
    const ok = await place(entry, raw);
    const turn = sceneTurn(raw, { peakBearing: raw.face === 'peaks' ? await entry.peakBearing() : null, sunBearing: Number.isFinite(raw.sun) ? await entry.sunBearing() : null });
    const scene = rotateScene(raw, turn);
    const ground = (x, z) => entry.groundY(x, z);
    const layout = sceneLayout(scene, ground);
    const uids = await entry.layout({ ...scene, items: layout });
    await entry.water(scene.water ?? []);
    await entry.lakes(scene.lakes ?? []);
    await entry.flora(scene.flora !== false);
    const pop = scene.gray !== false;
    await entry.gray(pop);
    const subject = scene.from.s ? { x: scene.from.s[0], z: scene.from.s[2] } : scene.from.t ? { x: scene.from.t[0], z: scene.from.t[2] } : { x: 0, z: 0 };
    const shares = popShares(layout, subject);
    await entry.pops(pop ? uids.map((uid, i) => ({ uid, at: shares[i] ?? 0 })).filter((p) => p.uid) : []);
    const n = await renderFrames(entry, {
      frames, width, height, fov: scene.fov ?? 46,
      camera: (f) => sceneCamera(scene, f, frames, ground, width / height),
      send: (f, bytes) => send(fetchFn, frameAddress(base, prefix, raw.id, f), bytes),
    });
    report.push(`${raw.id}: ${n} frames${ok ? '' : " (county didn't load)"}`);
  }
  return report;
}

// The recorded camera nearest frame f, by index.
export function recordedCamera(cams, f, frames) {
  const k = frames > 1 ? Math.round((f / (frames - 1)) * (cams.length - 1)) : 0;
  const c = cams[Math.min(cams.length - 1, Math.max(0, k))];
  const p = { x: c.p[0], y: c.p[1], z: c.p[2] };
  return { pos: p, target: { x: p.x + c.f[0], y: p.y + c.f[1], z: p.z + c.f[2] }, up: c.u ? { x: c.u[0], y: c.u[1], z: c.u[2] } : { x: 0, y: 1, z: 0 } };
}

// The same from recorded descriptions ("<name>.json" beside the frames).
export async function renderMatchedScenes(entry, names = [], frames = 136, width = 1920, height = 1080, prefix = '', { base: given, fetch: fetchFn = globalThis.fetch, now = Date.now } = {}) {
  const base = await frameBase(given);
  const report = [];
  if (!base) return ['No frame service is set: nothing was rendered.'];
  for (const name of names ?? []) {
    let rec;
    try {
      const res = await fetchFn(matchedAddress(base, name, now()));
      if (!res.ok) throw new Error(`answered ${res.status}`);
      rec = await res.json();
      if (!Array.isArray(rec?.cams) || !rec.cams.length) throw new Error('no recorded cameras');
    } catch (err) {
      report.push(`${name}: no recording (${err.message})`);
      continue;
    }
    const ok = await entry.setPlace(rec.fips);
    const folder = `${base}/survey/media/_mm/`;
    // A height grid the entry cannot read leaves the recorded spot to place the lot.
    const onGrid = rec.terrain ? await entry.terrainFrom(folder + encodeURIComponent(rec.terrain), rec.lat, rec.lon, rec.elev) : false;
    if (!onGrid && Number.isFinite(rec.lat) && Number.isFinite(rec.lon)) await entry.setSpot(rec.lat, rec.lon);
    await entry.look(rec.doy, rec.snow ?? 0, rec.time);
    await entry.sunVec(Array.isArray(rec.sun) ? rec.sun : null);
    const items = rec.items ?? [];
    const uids = await entry.layout({ ...rec, id: name, items, scatter: rec.scatter ?? [], clear: rec.clear });
    await entry.lakes(rec.lakes ?? []);
    await entry.flora(false);
    await entry.gray(true);
    const shares = popShares(items.map((it) => ({ ...it, scatter: false })));
    await entry.pops(uids.map((uid, i) => ({ uid, at: shares[i] ?? 0, y: rec.items[i]?.y })).filter((p) => p.uid));
    const n = await renderFrames(entry, {
      frames, width, height, fov: rec.fov ?? 46,
      camera: (f) => recordedCamera(rec.cams, f, frames),
      send: (f, bytes) => send(fetchFn, frameAddress(base, prefix, name, f), bytes),
    });
    report.push(`${name}: ${n} frames (matched)${ok ? '' : " (county didn't load)"}`);
  }
  return report;
}
