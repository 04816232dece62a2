// Parts of the frame that other modules supply (search palette, feedback chat,
// county drawer). Until one is supplied its control stays inert.
const slots = new Map();
const watchers = new Set();

export function provide(name, fn) {
  slots.set(name, fn);
  for (const w of [...watchers]) w(name);
}

export function slot(name) {
  return slots.get(name) ?? null;
}

export function onProvide(fn) {
  watchers.add(fn);
  return () => watchers.delete(fn);
}
