// What a frame of placing or carrying may have moved: the ghost and its pads,
// the joins it would make, a path being sketched and the last runs of a
// fence being drawn, the selection rings and the things in motion. Null when
// something else is moving (a swinging door shows or hides parts elsewhere),
// so the frame is drawn whole.
export function liveObjects(app) {
  const out = [];
  const placer = app.placer;
  if (placer) out.push(placer.ghost, placer.pad, ...placer.glows, app.world?.marks?.patch);
  // the joins a placed or carried thing would make
  out.push(app.joining?.layer?.ghosts);
  out.push(app.ring, app.handle, app.stem, ...(app.groupRings ?? []), ...(app.workers?.live() ?? []));
  // the path being sketched, and the runs to the pointer of a fence being drawn
  out.push(...(app.draw?.liveObjects() ?? []));
  for (const [obj, m] of app.motions.list) {
    if (m.mode === 'swing') return null;
    out.push(obj);
  }
  return out.filter(Boolean);
}
