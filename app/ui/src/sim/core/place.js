// Where things go on the lot: free spots, clamping and the household.
import { PEOPLE_IDS, MAX_PEOPLE } from './design.js';

const snap = (v) => Math.round(v * 2) / 2;

// The first spot on rings around (0, 2) that keeps clear of every placed thing.
// others: [{x, z, r}] with r the thing's footprint radius; r: this thing's.
export function freeSpot(r, others, half) {
  const limit = half - 0.5;
  for (let n = 0; n < 60; n++) {
    const radius = 1.5 + 0.8 * n;
    const count = Math.max(8, Math.round(3 * radius));
    for (let k = 0; k < count; k++) {
      const a = (k / count) * 2 * Math.PI + 0.7 * n;
      const x = snap(Math.cos(a) * radius);
      const z = snap(2 + Math.sin(a) * radius);
      if (Math.abs(x) > limit || Math.abs(z) > limit) continue;
      if (others.every((o) => Math.hypot(o.x - x, o.z - z) >= o.r + r + 0.3)) return { x, z };
    }
  }
  return { x: 0, z: 0 };
}

export function clampXZ(v, half, margin = 0.5) {
  const lim = Math.max(0, half - margin);
  return Math.min(lim, Math.max(-lim, Number.isFinite(v) ? v : 0));
}

export const isPersonId = (id) => PEOPLE_IDS.includes(id);

export function householdSize(state) {
  const figures = state.items.filter((p) => isPersonId(p.id)).length;
  return Math.max(1, state.people ?? 1, figures);
}

// What changePeople does, as a plan: null when nothing changes.
export function peopleChange(state, step) {
  const figures = state.items.filter((p) => isPersonId(p.id));
  if (step > 0) {
    if (state.people >= MAX_PEOPLE) return null;
    const men = figures.filter((p) => p.id === 'man').length;
    return { add: men > figures.length - men ? 'woman' : 'man', people: state.people + 1 };
  }
  if (state.people <= 1) return null;
  const remove = figures.length >= state.people ? figures[figures.length - 1].uid : null;
  return { remove, people: state.people - 1 };
}

// Where a copy goes: beside the original, snapped and held on the lot.
export function copySpot(p, r, half) {
  return {
    x: clampXZ(Math.round((p.x + 1.4 * r + 0.5) * 2) / 2, half),
    z: clampXZ(Math.round((p.z + 0.5) * 2) / 2, half),
  };
}
