// The "Trees & sun" tool: five steps from the measured trees to the best
// spots for a solar array. Built from nodes only: the scan's project name,
// the guesses' reasons and every other outside word are set as text, and the
// scan's link is kept only when it is an http(s) address.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { TREE_KINDS, kindLabel, EVERGREEN_KINDS } from '../sun/kinds.js';
import { compass } from '../sun/model.js';

export const STEPS = Object.freeze(['Find the trees', 'What kind', 'Check them', 'Sun & shade', 'Best solar spots']);
export const BIG_TREE_M = 8;
export const MAX_LISTED = 14;
const FT_PER_M = 3.281;

export const COLOURS = Object.freeze({
  tree: '#1f3b2a', gone: '#c8553d', unsure: '#8a8f8c', evergreen: '#2f8f83', broad: '#d08a2c', roof: '#a97b25', ground: '#c8553d',
});

// The trees the tool lists: at least 8 m tall, the first 14.
export const bigTrees = (trees) => (trees ?? []).filter((t) => t.h >= BIG_TREE_M).slice(0, MAX_LISTED);

// A tree's badge colour from the user's answer and the guess.
export function badgeColour(answer, guess) {
  const kind = answer ?? guess?.kind;
  if (kind === 'gone') return COLOURS.gone;
  if (!answer && guess?.sure === 'unsure') return COLOURS.unsure;
  return EVERGREEN_KINDS.has(kind) ? COLOURS.evergreen : COLOURS.broad;
}

// Only an http(s) address becomes a link.
export function webLink(url) {
  if (typeof url !== 'string') return null;
  try {
    const u = new URL(url);
    return u.protocol === 'https:' || u.protocol === 'http:' ? u.href : null;
  } catch {
    return null;
  }
}

const letter = (i) => String.fromCharCode(65 + i);

// A spot's row text (without its buttons).
export function spotText(spot, i, { treeNumber = () => null, treeKind = () => null, fromHouse = () => null, dist = (m) => `${Math.round(m)} m` } = {}) {
  let text = `${letter(i)}: ${Math.round(spot.share * 100)}% of full sun, `;
  if (spot.kind === 'roof') {
    text += `roof face, ${Math.round(spot.tilt)}° facing ${compass(spot.az)}`;
    if (Number.isFinite(spot.area)) text += `, about ${Math.floor(spot.area / 2)} panels`;
  } else {
    text += 'on the ground';
    const d = fromHouse(spot.x, spot.z);
    if (Number.isFinite(d)) text += `, ${dist(d)} from the house`;
  }
  if (spot.by !== null && spot.by !== undefined && spot.byShare >= 0.03) {
    const n = spot.by === 'building' ? null : treeNumber(spot.by);
    const who = spot.by === 'building' ? 'A building' : n ? `Tree ${n} (${treeKind(spot.by) ?? 'tree'})` : 'A tree';
    text += `. ${who} takes ${Math.round(spot.byShare * 100)}% of its sun`;
  }
  return text;
}

const spriteCache = new Map();

// A badge texture: a rounded rectangle with a white border and bold white
// text, cached by text and colour.
function badgeTexture(text, colour, wide) {
  const key = `${text}|${colour}|${wide ? 1 : 0}`;
  if (spriteCache.has(key)) return spriteCache.get(key);
  const w = wide ? 192 : 96;
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = 96;
  const ctx = canvas.getContext('2d');
  const r = 22;
  ctx.beginPath();
  ctx.roundRect(4, 4, w - 8, 88, r);
  ctx.fillStyle = colour;
  ctx.fill();
  ctx.lineWidth = 8;
  ctx.strokeStyle = '#ffffff';
  ctx.stroke();
  ctx.fillStyle = '#ffffff';
  ctx.font = 'bold 46px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, w / 2, 50, w - 24);
  const tex = new THREE.CanvasTexture(canvas);
  tex.colorSpace = THREE.SRGBColorSpace;
  spriteCache.set(key, tex);
  return tex;
}

function badge(text, colour, wide = false) {
  const mat = new THREE.SpriteMaterial({ map: badgeTexture(text, colour, wide), depthTest: false, depthWrite: false, sizeAttenuation: false });
  const s = new THREE.Sprite(mat);
  s.scale.set(wide ? 0.09 : 0.045, 0.045, 1);
  s.renderOrder = 20;
  s.raycast = () => {};
  return s;
}

export class TreesSunPanel {
  // o: root, scene, icon, trees(), scan(), guess(tree), kind(id),
  // setKind(id, kind|null), focus(x, z, d), groundY(x, z), sunMap(on),
  // rerender(), solar() (promise of SolarSpot list), placeArray(spot),
  // fromHouse(x, z), dist(m), openUrl(url).
  constructor(o) {
    this.o = o;
    this.step = 0;
    this.spots = null;
    this.working = false;
    this.open = false;
    this.marks = new THREE.Group();
    this.marks.name = 'tree-marks';
    this.body = h('div', { class: 'sim-trees-body' });
    this.pills = h('div', { class: 'sim-trees-pills', role: 'tablist' });
    this.foot = h('div', { class: 'sim-trees-foot' });
    this.el = h('section', { class: 'sim-trees', role: 'dialog', 'aria-label': 'Trees and sun', hidden: true },
      h('div', { class: 'sim-trees-head' }, h('h3', null, 'Trees & sun'),
        h('button', { type: 'button', class: 'sim-trees-close', 'aria-label': 'Close', onClick: () => this.toggle(false) }, '×')),
      this.pills, this.body, this.foot);
    o.root.appendChild(this.el);
  }

  toggle(open = !this.open) {
    this.open = Boolean(open);
    this.el.hidden = !this.open;
    if (this.open) {
      this.o.scene.add(this.marks);
      this.render();
    } else {
      this.clearMarks();
      this.marks.removeFromParent();
      this.o.sunMap(false);
    }
    this.o.rerender();
  }

  stale() {
    this.spots = null;
    if (this.open) this.render();
  }

  go(step) {
    this.step = Math.max(0, Math.min(STEPS.length - 1, step));
    this.o.sunMap(this.step === 3);
    this.render();
  }

  clearMarks() {
    for (const s of [...this.marks.children]) { s.material.dispose(); s.removeFromParent(); }
  }

  listed() { return bigTrees(this.o.trees()); }

  render() {
    if (!this.open) return;
    clearChildren(this.pills);
    STEPS.forEach((name, i) => this.pills.appendChild(h('button', {
      type: 'button', class: `sim-trees-pill${i === this.step ? ' is-on' : ''}${i < this.step ? ' is-done' : ''}`,
      'aria-selected': String(i === this.step), role: 'tab', onClick: () => this.go(i),
    }, i < this.step ? `✓ ${name}` : name)));
    clearChildren(this.body);
    clearChildren(this.foot);
    if (this.step > 0) this.foot.appendChild(h('button', { type: 'button', class: 'sim-btn', onClick: () => this.go(this.step - 1) }, 'Back'));
    this.foot.appendChild(this.step < STEPS.length - 1
      ? h('button', { type: 'button', class: 'sim-btn is-primary', onClick: () => this.go(this.step + 1) }, `Next: ${STEPS[this.step + 1]}`)
      : h('button', { type: 'button', class: 'sim-btn is-primary', onClick: () => this.toggle(false) }, 'Done'));
    this.clearMarks();
    const trees = this.listed();
    const scan = this.o.scan();
    if (!scan && !trees.length) {
      this.body.appendChild(h('p', null, 'Reading the lidar scan for this land… (or none was flown here: then the trees come from the aerial photo and this tool can\'t measure them).'));
      this.o.rerender();
      return;
    }
    [this.stepTrees, this.stepKinds, this.stepCheck, this.stepSun, this.stepSpots][this.step].call(this, trees, scan);
    this.o.rerender();
  }

  treeBadges(trees, withNumber) {
    trees.forEach((t, i) => {
      const answer = this.o.kind(t.id);
      const colour = withNumber === 'tall' ? COLOURS.tree : badgeColour(answer, this.o.guess(t));
      const s = badge(withNumber === 'tall' ? `${i + 1}·${Math.round(t.h)}m` : String(i + 1), colour, withNumber === 'tall');
      s.position.set(t.x, this.o.groundY(t.x, t.z) + t.h + 1, t.z);
      this.marks.add(s);
    });
  }

  flyTo(t) { this.o.focus(t.x, t.z, 0.6 * t.h); }

  stepTrees(trees, scan) {
    const all = this.o.trees();
    const link = webLink(scan?.src);
    const sourceName = 'USGS lidar scan';
    const source = link
      ? h('a', { href: link, onClick: (e) => { e.preventDefault(); this.o.openUrl(link); } }, sourceName)
      : sourceName;
    const flown = [scan?.project, scan?.year ? `flown ${scan.year}` : null].filter(Boolean).join(', ');
    const tallest = all[0];
    const count = `${all.length} ${all.length === 1 ? 'tree' : 'trees'}`;
    const height = tallest ? `, the tallest ${Math.round(tallest.h)} m (${Math.round(tallest.h * FT_PER_M)} ft)` : '';
    this.body.append(
      h('p', null, 'The ', source, flown ? ` (${flown})` : '', ` shows ${count} on the parcel${height}. Each number on the lot is one, where it stood and as tall as it measured.`),
      h('ol', { class: 'sim-trees-list' }, trees.map((t) => h('li', null, h('button', { type: 'button', class: 'sim-link', onClick: () => this.flyTo(t) },
        `${Math.round(t.h)} m tall · crown ${Math.round(2 * t.r)} m across`)))),
      h('p', { class: 'sim-fine' }, `Trees cut down or grown since ${scan?.year ?? 'the scan'} won't show right: you can mark them in step 3.`),
    );
    this.treeBadges(trees, 'tall');
  }

  stepKinds(trees) {
    const key = (colour, text) => h('span', { class: 'sim-trees-key' }, h('i', { style: { background: colour } }), text);
    this.body.append(
      h('p', null, 'A guess for each, from free public data, with the reasons.'),
      h('div', { class: 'sim-trees-keys' }, key(COLOURS.evergreen, 'evergreen'), key(COLOURS.broad, 'drops its leaves'), key(COLOURS.unsure, 'not sure')),
      h('ol', { class: 'sim-trees-list' }, trees.map((t) => {
        const g = this.o.guess(t);
        const answer = this.o.kind(t.id);
        const why = g.why.length ? g.why : ['Not enough data on this one'];
        return h('li', null, h('details', null,
          h('summary', null, `${kindLabel(answer ?? g.kind)} · ${answer ? 'your answer' : g.sure}`),
          h('ul', null, why.map((w) => h('li', null, w)))));
      })),
      h('p', { class: 'sim-fine' }, "From the lidar's crown shape, the Sentinel-2 winter and summer photos and the aerial photo. None is sure alone: check them in the next step."),
    );
    this.treeBadges(trees, 'kind');
  }

  stepCheck(trees) {
    this.body.append(h('ol', { class: 'sim-trees-list' }, trees.map((t, i) => {
      const g = this.o.guess(t);
      const answer = this.o.kind(t.id);
      const select = h('select', {
        'aria-label': `Tree ${i + 1}`,
        onChange: (e) => this.o.setKind(t.id, e.target.value),
      }, TREE_KINDS.map((k) => h('option', { value: k.id, selected: (answer ?? g.kind) === k.id }, k.id === g.kind ? `${k.label} (guess)` : k.label)));
      return h('li', { class: 'sim-trees-row' },
        h('button', { type: 'button', class: 'sim-btn sim-trees-num', onClick: () => this.flyTo(t) }, String(i + 1)),
        h('span', null, `${Math.round(t.h)} m`), select,
        answer ? h('button', { type: 'button', class: 'sim-link', title: 'Back to the guess', onClick: () => this.o.setKind(t.id, null) }, '↺') : null);
    })));
    this.treeBadges(trees, 'kind');
  }

  stepSun() {
    this.body.append(
      h('p', null, 'The colours are the hours of direct sun a day from April to September, past the trees, the neighbours\' houses and what is on the lot.'),
      h('p', null, 'Bare broadleaf trees still block about half the winter sun; pines and cedars block it all year.'),
    );
  }

  stepSpots(trees) {
    if (!this.spots) {
      this.body.appendChild(h('p', null, 'Working out a year of sun on every spot of the parcel…'));
      if (!this.working) {
        this.working = true;
        Promise.resolve(this.o.solar()).then((list) => { this.spots = Array.isArray(list) ? list : []; })
          .catch((err) => { console.warn('[sim] solar spots failed', err?.message ?? err); this.spots = []; })
          .finally(() => { this.working = false; if (this.open && this.step === 4) this.render(); });
      }
      return;
    }
    const ground = this.spots.filter((s) => s.kind === 'ground');
    const roofs = this.spots.some((s) => s.kind === 'roof');
    const facing = this.spots[0]?.az === 0 ? 'north' : 'south';
    this.body.appendChild(h('p', null, `The best spots for a ground array (about 20 × 12 ft, facing ${facing} at the best tilt)${roofs ? ", and your roof's faces" : ''}:`));
    if (!ground.length) this.body.appendChild(h('p', null, 'No open spot on the parcel fits a ground array (about 20 × 12 ft) clear of the house and the trees\' trunks.'));
    const number = (id) => { const i = trees.findIndex((t) => t.id === id); return i >= 0 ? i + 1 : null; };
    const kindOf = (id) => {
      const t = trees.find((x) => x.id === id);
      return t ? kindLabel(this.o.kind(id) ?? this.o.guess(t).kind)?.toLowerCase() : null;
    };
    const rows = this.spots.map((s, i) => {
      const row = h('li', null, spotText(s, i, { treeNumber: number, treeKind: kindOf, fromHouse: this.o.fromHouse, dist: this.o.dist }));
      if (s.by !== null && s.by !== 'building' && s.byShare >= 0.03 && number(s.by)) {
        row.append(' ', h('button', { type: 'button', class: 'sim-link', onClick: () => this.o.setKind(s.by, 'gone') }, 'mark it to cut'));
      }
      if (s.kind === 'ground') row.append(' ', h('button', { type: 'button', class: 'sim-btn', onClick: () => this.o.placeArray(s) }, 'Put an array here'));
      const roof = s.kind === 'roof';
      const b = badge(`${letter(i)} ${Math.round(s.share * 100)}%`, roof ? COLOURS.roof : COLOURS.ground, true);
      b.position.set(s.x, roof ? s.y + 1.5 : s.y + 2.4, s.z);
      this.marks.add(b);
      return row;
    });
    this.body.append(h('ol', { class: 'sim-trees-spots' }, rows),
      h('p', { class: 'sim-fine' }, 'A sketch from the lidar and the sun\'s path: have a solar installer confirm the site.'));
  }

  dispose() {
    this.clearMarks();
    this.marks.removeFromParent();
    this.el.remove();
  }
}
