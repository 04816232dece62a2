// The Draw panel: paths, fences and drip lines drawn on the lot, each priced
// with its takeoff. Works on the core through its host; the routing, pricing
// and fence geometry live in the pure modules beside it.
import { h, clearChildren } from '../../kit/dom.js';
import { shortcutText } from '../core/keys.js';
import { SURFACES, WIDTHS, FENCES, surfaceOf, fenceOf, takeoff, buildName, M_PER_FT } from './takeoff.js';
import { nextPost, closeFence, fenceKey, freeAngle } from './fence.js';
import { selfCrossing } from '../lot/outline.js';
import { newBuildId } from './builds.js';
import { smartFence, defaultStops, homeDoor, PEOPLE } from './ops.js';
import { runDrawJob, stopDrawWorker } from './work.js';
import { LotRerouter, stateKey } from './reroute.js';
import { BuildLayer, buildsProbe, disposeTree } from './scene.js';
import { warmShaders } from '../edit/warm.js';
import { setVertexShaded } from '../world/shading.js';
import { addSample } from './sketch.js';
import { setHerdWorld } from '../models/herd.js';

const MAX_NAMES = 6;
// After the first frames, and apart from the ghost's and the dust's shaders.
const WARM_MS = 2800;
const money = (v) => `$${v.toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

// Distance from (x, z) to a polyline.
function distTo(line, x, z) {
  let best = Infinity;
  for (let i = 1; i < line.length; i++) {
    const [ax, az] = line[i - 1], [bx, bz] = line[i];
    const dx = bx - ax, dz = bz - az, l2 = dx * dx + dz * dz;
    const t = l2 ? Math.max(0, Math.min(1, ((x - ax) * dx + (z - az) * dz) / l2)) : 0;
    best = Math.min(best, Math.hypot(x - ax - t * dx, z - az - t * dz));
  }
  return best;
}

export class DrawTools {
  // host: {root, world, items(), builds(), save(builds), amend(builds, mark),
  // mark(), canRedo(), bounds(), pick(cx, cy), groundAt(cx, cy), toast(text),
  // open(url), render(), renderLive(), onShow(open)}
  constructor(host) {
    this.host = host;
    this.tab = 'path';
    this.surface = 'chips';
    this.width = 'barrow';
    this.style = 'natural';
    this.fenceType = 'garden';
    this.gates = 1;
    this.lift = 0;
    this.stops = [];
    this.posts = null;
    this.editing = null;
    this.pair = null;
    this.segSelected = null;
    this.open = new Set();
    this.busy = 0;
    this.actToken = 0;
    this.rerouter = new LotRerouter(host, (items, builds, bounds) => runDrawJob('refreshBuilds', [items, builds, bounds]), (on) => this.working(on));
    this.layer = new BuildLayer(host.world.scene);
    // The builds' shaders, built while nothing waits on them: the first path
    // network or fence would otherwise stall the frame that shows it.
    this.warm = setTimeout(() => {
      const w = host.world;
      const probe = buildsProbe();
      probe.traverse((o) => { if (o.material) setVertexShaded(o.material, w.quality === 'low'); });
      warmShaders(w.renderer, probe, w.camera, w.scene)
        .then(() => { if (!this.disposed) w.drawUnseen(probe); })
        .catch((err) => console.warn('[sim] build shaders', err))
        .finally(() => disposeTree(probe));
    }, WARM_MS);
    this.label = h('div', { class: 'sim-draw-label', hidden: true });
    this.el = h('section', { class: 'sim-draw', role: 'dialog', 'aria-label': 'Draw', hidden: true });
    host.root.append(this.el, this.label);
  }

  get shown() { return !this.el.hidden; }
  get drawing() { return Boolean(this.posts); }
  get capturing() { return this.shown && (this.tab === 'path' || this.drawing); }
  // Both ends picked: drags on the ground sketch the path.
  get sketching() { return Boolean(this.pair?.to); }

  opts() {
    return { bounds: this.host.bounds(), surface: this.surface, width: this.width, style: this.style, undoKeys: shortcutText('Ctrl+Z') };
  }

  show() {
    this.el.hidden = false;
    if (!this.stops.length) this.stops = defaultStops(this.host.items());
    this.host.onShow?.(true);
    this.paint();
    // The first time, the next frame is drawn whole over a still image (see
    // overObjects), as while drawing: a software renderer's first such frame
    // waits while it builds its states, and that wait belongs here rather
    // than at the first post of a fence. warmOver: unset until then, true
    // until that frame, then false.
    if (this.warmOver === undefined) {
      this.warmOver = true;
      this.host.render();
    }
  }

  hide() {
    this.el.hidden = true;
    this.posts = null;
    this.editing = null;
    this.pair = null;
    this.label.hidden = true;
    this.selectSegment(null);
    this.host.onShow?.(false);
    this.render();
  }

  toggle() { if (this.shown) this.hide(); else this.show(); }

  apply({ builds, toast }) {
    if (builds) this.host.save(builds);
    if (toast) this.host.toast(toast);
    // a save has painted the panel already (see changed)
    if (!builds) this.paint();
  }

  // ---- paths ----

  // ---- routing off the page's thread ----

  // What a routing result was worked out from.
  stateKey(items, builds) { return stateKey(items, builds, this.host.bounds()); }

  working(on, paint = true) {
    this.busy = Math.max(0, this.busy + (on ? 1 : -1));
    const busy = this.busy > 0;
    this.host.root.classList.toggle('is-routing', busy);
    this.el.setAttribute('aria-busy', String(busy));
    if (paint && this.shown) this.paint();
  }

  // A user's action routed in the worker; a newer action supersedes it, and
  // a result the lot or the builds moved past is worked out again.
  act(op, args, again = 2) {
    const items = this.host.items(), builds = this.host.builds();
    const key = this.stateKey(items, builds);
    const token = ++this.actToken;
    this.working(true);
    runDrawJob(op, args(items, builds)).then((r) => {
      const current = !this.disposed && token === this.actToken;
      const fresh = current && this.stateKey(this.host.items(), this.host.builds()) === key;
      // builds taken paint the panel with their save: once, in the same task
      this.working(false, !(fresh && r?.builds));
      if (!current) return;
      if (!fresh) {
        if (again > 1) this.act(op, args, again - 1);
        return;
      }
      this.apply(r);
    }, (err) => {
      this.working(false);
      if (this.disposed || token !== this.actToken || err?.message === 'stopped') return;
      console.error('[sim] routing failed', err);
      this.host.toast("Couldn't work out the paths. Try again.");
    });
  }

  connectAll(net) { this.act('connectAll', (items, builds) => [items, builds, net, this.opts()]); }
  drawStops() { const stops = this.stops; this.act('tapConnect', (items, builds) => [items, builds, stops, this.opts()]); }
  togglePathStop(uid) { this.act('togglePathStop', (items, builds) => [items, builds, uid, this.opts()]); }

  startPair() {
    this.pair = { from: null };
    this.host.toast('Tap the building the path starts from.');
    this.paint();
  }

  pairTap(uid) {
    const thing = uid ? this.host.items().find((t) => t.uid === uid) : null;
    if (!this.pair.from) {
      if (!thing || PEOPLE.has(thing.builder)) { this.host.toast('Tap the building the path starts from.'); return; }
      this.pair.from = uid;
      this.host.toast('Tap the building the path goes to');
      return;
    }
    if (!thing || PEOPLE.has(thing.builder)) { this.host.toast('Tap the building the path goes to'); return; }
    if (uid === this.pair.from) { this.host.toast("That's where it starts. Tap the building it goes to"); return; }
    const from = this.host.items().find((t) => t.uid === this.pair.from);
    this.pair.to = uid;
    this.pair.points = [];
    // the sketch starts at the first building's door, read once for the drag
    this.pair.start = from ? from.door ?? [from.x, from.z] : null;
    this.paint();
    this.render();
  }

  // A drag sample (bend false: one every 0.25 m) or a bend where the user tapped.
  sketchAt(cx, cy, bend = false) {
    const g = this.host.groundAt(cx, cy);
    if (!g || !this.sketching) return;
    const p = [g.x, g.z];
    if (bend) this.pair.points.push(p);
    else if (!addSample(this.pair.points, p)) return;
    this.render();
    if (bend || this.pair.points.length === 1) this.paint();
  }

  finishSketch() {
    if (!this.sketching) return;
    const { from, to, points } = this.pair;
    this.pair = null;
    this.act('sketchPath', (items, builds) => [items, builds, from, to, points, this.opts()]);
    this.render();
  }

  // Takes back the last bend, then the end, then the start.
  takeBack() {
    const pair = this.pair;
    if (pair.points?.length) pair.points.pop();
    else if (pair.to) { pair.to = null; this.host.toast('Tap the building the path goes to'); }
    else if (pair.from) { pair.from = null; this.host.toast('Tap the building the path starts from.'); }
    else return false;
    this.paint();
    this.render();
    return true;
  }

  tapStop(uid) {
    const thing = this.host.items().find((t) => t.uid === uid);
    if (!thing || PEOPLE.has(thing.builder)) return;
    this.stops = this.stops.includes(uid) ? this.stops.filter((u) => u !== uid) : [...this.stops, uid];
    this.paint();
  }

  pickSegment(x, z) {
    let best = null;
    for (const b of this.host.builds()) {
      if (b.kind !== 'path') continue;
      const half = (WIDTHS.find((w) => w.id === b.width)?.m ?? 0.9) / 2 + 0.2;
      b.lines.forEach((l, line) => {
        const d = distTo(l, x, z);
        if (d <= half && (!best || d < best.d)) best = { id: b.id, line, d };
      });
    }
    return best ? { id: best.id, line: best.line } : null;
  }

  selectSegment(seg) {
    this.segSelected = seg;
    if (seg) this.host.toast('Path piece selected · Delete removes it, Esc lets go');
    this.render();
  }

  deleteSegment() {
    const seg = this.segSelected;
    if (!seg) return false;
    this.segSelected = null;
    this.act('deleteSegment', (items, builds) => [items, builds, seg, this.opts()]);
    return true;
  }

  // Re-routes the builds after the lot changed, in the worker; the result
  // joins the undo step that moved things (mark: the history's mark before it).
  refresh(mark) { this.rerouter.refresh(mark); }

  // ---- fences ----

  smartFill() {
    this.apply(smartFence(this.host.items(), this.host.builds(), { type: this.fenceType, gates: this.gates, bounds: this.host.bounds() }));
  }

  startFence(edit = null) {
    this.tab = 'fence';
    this.editing = edit;
    const b = edit ? this.host.builds().find((x) => x.id === edit) : null;
    if (b) { this.fenceType = b.type; this.gates = b.gates; }
    this.posts = b ? b.pts.map((p) => [...p]) : [];
    this.draft = null;
    this.paint();
    this.render();
  }

  undoPost() {
    if (!this.posts) return;
    this.posts.pop();
    this.draft = null;
    this.paintPosts();
    this.render();
  }

  cancelFence() {
    this.posts = null;
    this.editing = null;
    this.label.hidden = true;
    this.paint();
    this.render();
  }

  closeFence(free = false) {
    if (!this.posts) return;
    if (this.posts.length < 3) { this.host.toast('Drop at least three corner posts'); return; }
    const pts = closeFence(this.posts, free);
    const old = this.editing;
    const fence = { kind: 'fence', id: old ?? newBuildId(), type: this.fenceType, pts, gates: this.gates };
    const builds = this.host.builds();
    const next = old ? builds.map((b) => (b.id === old ? fence : b)) : [...builds, fence];
    this.posts = null;
    this.editing = null;
    this.label.hidden = true;
    this.apply({ builds: next, toast: selfCrossing(pts) ? 'Fence closed, but two of its runs cross. Use Edit corners to fix it.' : null });
  }

  fencePoint(cx, cy, e) {
    const g = this.host.groundAt(cx, cy);
    if (!g) return null;
    return nextPost(this.posts, [g.x, g.z], this.host.bounds(), freeAngle(e));
  }

  // ---- drip ----

  waterBeds() { const lift = this.lift; this.act('waterBeds', (items, builds) => [items, builds, lift, this.host.bounds()]); }

  remove(id) {
    this.apply({ builds: this.host.builds().filter((b) => b.id !== id), toast: null });
  }

  // ---- pointer and keys ----

  click(cx, cy, e = {}) {
    if (this.drawing) {
      const n = this.fencePoint(cx, cy, e);
      if (!n) return;
      if (n.close) this.closeFence(freeAngle(e));
      else { this.posts.push(n.post); this.paintPosts(); this.render(); }
      return;
    }
    if (this.tab !== 'path') return;
    const uid = this.host.pick(cx, cy);
    if (this.sketching) { this.sketchAt(cx, cy, true); return; }
    if (this.pair) { this.pairTap(uid); return; }
    if (uid) { this.tapStop(uid); return; }
    const g = this.host.groundAt(cx, cy);
    this.selectSegment(g ? this.pickSegment(g.x, g.z) : null);
  }

  move(cx, cy, e = {}) {
    if (!this.drawing) return;
    const n = this.fencePoint(cx, cy, e);
    if (!n) { this.label.hidden = true; return; }
    const rect = this.host.root.getBoundingClientRect();
    // moved, not laid out again: a software renderer paints every change
    if (this.label.textContent !== n.label) this.label.textContent = n.label;
    this.label.style.transform = `translate(${cx - rect.left + 14}px, ${cy - rect.top + 14}px)`;
    this.label.hidden = false;
    const draft = n.close || !this.posts.length ? null : n.post;
    // posts fall on whole feet: most moves leave the draft where it was
    if (JSON.stringify(draft) === JSON.stringify(this.draft)) return;
    this.draft = draft;
    this.render();
  }

  // A key while drawing or with a piece selected; true when it was used.
  key(e) {
    if (this.drawing) {
      const act = fenceKey(e);
      if (act === 'close') this.closeFence(freeAngle(e));
      else if (act === 'cancel') this.cancelFence();
      else if (act === 'undo') this.undoPost();
      return Boolean(act);
    }
    if (this.pair) {
      const act = fenceKey(e);
      if (act === 'cancel') { this.pair = null; this.paint(); this.render(); }
      else if (act === 'close' && this.sketching) this.finishSketch();
      else if (act === 'undo') return this.takeBack();
      else return false;
      return true;
    }
    if (this.segSelected && e.key === 'Escape') { this.selectSegment(null); return true; }
    if (this.segSelected && (e.key === 'Delete' || e.key === 'Backspace')) return this.deleteSegment();
    return false;
  }

  // ---- drawing ----

  render() {
    const builds = this.host.builds();
    const draft = this.posts?.length ? { type: this.fenceType, posts: this.posts, post: this.draft ?? null } : null;
    const shown = this.editing ? builds.filter((b) => b.id !== this.editing) : builds;
    const whole = this.layer.update(shown, (x, z) => this.host.world.heightAt(x, z), { selected: this.segSelected, door: this.door, draft, sketch: this.sketchDraft() });
    // a sketch, or a move of the draft fence's last post, alone redraws only round it
    if (whole) this.host.render();
    else this.host.renderLive();
  }

  // What a partial frame draws again (see renderLive on the world).
  liveObjects() { return this.layer.live; }

  // What else a partial frame may change while a path is sketched or a fence
  // drawn: the builds' own group, drawn over the still image (see drawStill
  // on the world); else null.
  overObjects() {
    if (this.warmOver) { this.warmOver = false; return [this.layer.group]; }
    return this.layer.draft || this.layer.sketch || this.layer.sketchId ? [this.layer.group] : null;
  }

  // The sketch so far, drawn from the start's door through the points.
  sketchDraft() {
    if (!this.sketching || !this.pair.points.length || !this.pair.start) return null;
    const { start } = this.pair;
    return { kind: 'path', id: '__sketch', type: this.surface, width: this.width, stops: [], lines: [[start, ...this.pair.points]], soft: [[false, true]], style: this.style };
  }

  // Everything after the builds changed (a save, undo or load).
  changed() {
    const items = this.host.items();
    this.rerouter.changed();
    this.door = homeDoor(items);
    // closed fences keep the herds in
    const fences = this.host.builds().filter((b) => b.kind === 'fence' && b.pts.length >= 3).map((b) => b.pts);
    const key = JSON.stringify(fences);
    if (key !== this.fenceKey) { this.fenceKey = key; setHerdWorld({ fences }); }
    if (this.segSelected && !this.host.builds().some((b) => b.id === this.segSelected.id)) this.segSelected = null;
    this.render();
    if (this.shown) this.paint();
  }

  // The fence being drawn: its posts and length so far.
  postsText() {
    const open = this.posts.slice(1).reduce((s, p, k) => s + Math.hypot(p[0] - this.posts[k][0], p[1] - this.posts[k][1]), 0);
    return `${this.posts.length} ${this.posts.length === 1 ? 'post' : 'posts'} · ${Math.round(open / M_PER_FT)} ft${this.editing ? ' · editing' : ''}`;
  }

  // A post dropped or taken back changes only the status line; the panel is
  // painted again only when it does not show one.
  paintPosts() {
    const status = this.shown && this.el.querySelector('.sim-draw-posts');
    if (status) status.textContent = this.postsText();
    else this.paint();
  }

  paint() {
    if (!this.shown) return;
    const btn = (label, onClick, attrs = {}) => h('button', { type: 'button', class: 'sim-btn', onClick, ...attrs }, label);
    const pick = (label, value, list, set) => h('label', { class: 'sim-draw-field' }, label,
      h('select', { onChange: (e) => { set(e.target.value); this.paint(); } },
        list.map((o) => h('option', { value: o.id, selected: o.id === value }, o.name))));
    const tabs = h('div', { class: 'sim-draw-tabs', role: 'tablist' }, ['Path', 'Fence', 'Drip'].map((t) => h('button', {
      type: 'button', class: 'sim-draw-tab', role: 'tab', 'aria-pressed': String(this.tab === t.toLowerCase()),
      onClick: () => { if (this.drawing) this.cancelFence(); this.pair = null; this.tab = t.toLowerCase(); this.paint(); },
    }, t)));
    const body = h('div', { class: 'sim-draw-body' });
    const items = this.host.items();
    if (this.tab === 'path') {
      body.append(
        pick('Surface', this.surface, SURFACES, (v) => { this.surface = v; }),
        pick('Width', this.width, WIDTHS, (v) => { this.width = v; }),
        h('div', { class: 'sim-draw-row' }, 'Style',
          btn('Grid', () => { this.style = 'grid'; this.paint(); }, { title: "Straight runs at right angles, on the lot's lines", 'aria-pressed': String(this.style === 'grid') }),
          btn('Natural', () => { this.style = 'natural'; this.paint(); }, { title: 'Flowing curves', 'aria-pressed': String(this.style === 'natural') })),
        h('p', { class: 'sim-draw-note' }, surfaceOf(this.surface).note),
        h('h3', null, 'Connect all shelters'),
        h('div', { class: 'sim-draw-row' },
          btn('Simple', () => this.connectAll('simple'), { title: 'The shortest paths that link every building' }),
          btn('Plentiful', () => this.connectAll('plentiful'), { title: 'A loop through every doorstep and paths across the middle to a hub' })),
        h('p', { class: 'sim-draw-note' }, 'Simple links every building the shortest way. Plentiful loops round all the doorsteps and crosses the middle (four buildings: the square and the X).'),
        h('h3', null, 'Draw between two'),
        h('div', { class: 'sim-draw-row' }, btn('Pick two buildings', () => this.startPair(), { 'aria-pressed': String(Boolean(this.pair)) })),
        ...(this.sketching ? [h('p', { class: 'sim-draw-note' }, 'Drag on the ground to sketch the way; a tap adds a bend. Enter finishes, Esc cancels, Backspace takes back the last bend.'),
          h('div', { class: 'sim-draw-row' },
            btn(this.pair.points.length ? 'Finish' : 'Route it for me', () => this.finishSketch(), { class: 'sim-btn sim-draw-finish' }),
            btn('Cancel', () => { this.pair = null; this.paint(); this.render(); }))] : []),
        h('h3', null, 'Tap to connect'));
      const names = this.stops.map((u) => items.find((t) => t.uid === u)?.name).filter(Boolean);
      body.append(h('p', { class: 'sim-draw-note' }, `${names.length} ${names.length === 1 ? 'stop' : 'stops'}`,
        names.length ? `: ${names.slice(0, MAX_NAMES).join(', ')}${names.length > MAX_NAMES ? ', …' : ''}` : ''),
      h('div', { class: 'sim-draw-row' },
        btn('Draw path', () => this.drawStops()),
        btn('Suggested stops', () => { this.stops = defaultStops(items); this.paint(); }),
        btn('Clear', () => { this.stops = []; this.paint(); })));
    } else if (this.tab === 'fence') {
      body.append(
        pick('Fence', this.fenceType, FENCES, (v) => { this.fenceType = v; }),
        h('label', { class: 'sim-draw-field' }, 'Gates', h('select', { onChange: (e) => { this.gates = Number(e.target.value); this.paint(); } },
          [0, 1, 2, 3, 4, 5, 6].map((n) => h('option', { value: n, selected: n === this.gates }, String(n))))),
        h('p', { class: 'sim-draw-note' }, fenceOf(this.fenceType).note));
      if (this.drawing) {
        body.append(h('p', { class: 'sim-draw-status sim-draw-posts' }, this.postsText()),
          h('p', { class: 'sim-draw-note' }, `Click the lot to drop posts. Runs go straight on or turn square; hold ${shortcutText('Alt')} or Shift to free the angle. Click the first post or press Enter to close; Esc cancels; Backspace takes back a post.`),
          h('div', { class: 'sim-draw-row' },
            btn('Close fence', () => this.closeFence()), btn('Undo post', () => this.undoPost()), btn('Cancel', () => this.cancelFence())));
      } else {
        body.append(h('div', { class: 'sim-draw-row' },
          btn('Smart fill', () => this.smartFill(), { title: 'Fence in everything on the lot' }),
          btn('Draw by hand', () => this.startFence())),
        h('p', { class: 'sim-draw-note' }, "Smart fill follows the shape of your settlement 10 ft out from everything, in straight runs: a rectangle, or an L, U or stepped outline when that leaves big empty ground out. The gate goes by the home's door."));
      }
    } else {
      body.append(
        h('p', { class: 'sim-draw-note' }, 'Runs a 1/2 in mainline from the rain tank nearest the beds to every bed, with two rows of emitter tubing down each one.'),
        h('label', { class: 'sim-draw-field' }, 'Tank stand', h('select', { onChange: (e) => { this.lift = Number(e.target.value); this.paint(); } },
          Array.from({ length: 25 }, (_, k) => k / 2).map((v) => h('option', { value: v, selected: v === this.lift }, `${v} ft`)))),
        h('div', { class: 'sim-draw-row' }, btn('Water all beds', () => this.waterBeds())));
    }
    clearChildren(this.el);
    this.el.append(
      h('header', { class: 'sim-draw-head' }, h('h2', null, 'Draw'),
        h('button', { type: 'button', class: 'sim-draw-close', 'aria-label': 'Close', onClick: () => this.hide() }, '×')),
      tabs,
      ...(this.busy ? [h('p', { class: 'sim-draw-status sim-draw-busy', role: 'status' }, 'Working out the paths…')] : []),
      body, this.cards());
  }

  cards() {
    const builds = this.host.builds();
    const wrap = h('div', { class: 'sim-draw-lot' }, h('h3', null, 'On the lot'));
    if (!builds.length) return wrap;
    const door = homeDoor(this.host.items());
    for (const b of builds) {
      const t = takeoff(b, { door });
      const open = this.open.has(b.id);
      const card = h('div', { class: 'sim-draw-card', dataset: { build: b.id } },
        h('div', { class: 'sim-draw-card-head' }, h('strong', null, buildName(b)), h('span', { class: 'sim-draw-total' }, money(t.total))),
        h('p', { class: 'sim-draw-facts' }, `${t.facts.join(' · ')}${t.hours ? ` · about ${t.hours} h of work` : ''}`),
        t.warnings.map((w) => h('p', { class: 'sim-draw-warn' }, w)));
      if (open) {
        card.append(h('ul', { class: 'sim-draw-lines' }, t.lines.map((l) => h('li', null,
          h('span', null, `${l.qty} × ${l.name}`), h('span', null, money(l.price)), l.note ? h('small', null, l.note) : null))));
        for (const s of t.sources) {
          card.append(h('a', { href: s.url, class: 'sim-draw-source', onClick: (e) => { e.preventDefault(); this.host.open(s.url); } }, s.label));
        }
      }
      card.append(h('div', { class: 'sim-draw-row' },
        h('button', { type: 'button', class: 'sim-btn', onClick: () => { if (open) this.open.delete(b.id); else this.open.add(b.id); this.paint(); } }, open ? 'Hide' : 'What it takes'),
        b.kind === 'fence' ? h('button', { type: 'button', class: 'sim-btn', onClick: () => this.startFence(b.id) }, 'Edit corners') : null,
        h('button', { type: 'button', class: 'sim-btn', onClick: () => this.remove(b.id) }, 'Remove')));
      wrap.append(card);
    }
    wrap.append(h('p', { class: 'sim-draw-note' }, "These go into your plan's roadmap with delivered prices. The prices are planning estimates, not checked at a store."));
    return wrap;
  }

  dispose() {
    this.disposed = true;
    clearTimeout(this.warm);
    this.rerouter.dispose();
    stopDrawWorker();
    this.layer.dispose();
    this.el.remove();
    this.label.remove();
  }
}
