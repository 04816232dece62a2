// Joining on the page: keeps the drawn joins current after every change,
// asks before new automatic joins, connects and disconnects by hand with the
// candidates lit green, and plays the pulses and rings that show what a new
// join changes. The rules and keys are joining.js; the drawing is layer.js.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { byId, flowIcon } from '../catalog/catalog.js';
import { shapeOf, doorOnLot } from '../models/shape.js';
import { shortName, upperFirst } from '../rules/words.js';
import { fmtRange } from '../needs/ondrel.js';
import { easeInOut } from '../core/clock.js';
import { autoJoins, joinsTouching } from './rules.js';
import { rolesOf } from './roles.js';
import { JoinLayer, setJoinLook } from './layer.js';
import {
  freshJoins, questionText, joinedText, connectedText, disconnectedText, declineKeys, disconnectKeys,
  connectOptions, tryConnect, systemOf, riderLinks, joinedRoofM2, joinPartLines, joinRows, storageState,
  effectsOf, enqueue, joinsCost,
} from './joining.js';

export const ASK_SECONDS = 5;
export const EFFECT_GAP_S = 0.6;
export const MAX_QUEUED = 8;
const AFTER_DRAW_S = 0.55;
const PULSE_LABEL_S = 2.6;
const RING_S = 3.2;
const RING_MOVE_S = 1.1;
const GREEN = new THREE.Color(0x3fbf5a);
const TONE = { power: '#f2c230', water: '#3d8fd6', drain: '#e07a2e' };

const nameOf = (p) => shortName(byId.get(p?.id)?.name ?? p?.id ?? 'thing');
const reducedMotion = () => typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

// Whether a thing can take part in any join drawn by hand.
export function canConnect(item) {
  const r = rolesOf(item);
  return Boolean(r.roof || r.tank || r.pv || r.store || r.load || r.gasUse || item?.builder === 'propane' || r.waterSrc
    || r.waterUse || r.pond || r.grey || r.greySink);
}

export class Joining {
  constructor(app) {
    this.app = app;
    this.layer = new JoinLayer(app.world.scene, shapeOf);
    this.joins = [];
    this.shown = [];
    this.known = new Set();
    this.storage = { batteries: {}, banks: [] };
    this.pending = null;
    this.question = null;
    this.connecting = null;
    this.tinted = new Map();
    this.queue = [];
    this.live = [];
    this.wait = 0;
    this.askCard = h('div', { class: 'sim-join-ask', role: 'alertdialog', 'aria-label': 'Auto connect?', hidden: true });
    this.bar = h('div', { class: 'sim-connect-bar', role: 'status', hidden: true });
    this.labels = h('div', { class: 'sim-join-fx', 'aria-hidden': 'true' });
    app.root.append(this.askCard, this.bar, this.labels);
    const core = new THREE.SphereGeometry(0.11, 12, 8);
    const halo = new THREE.SphereGeometry(0.26, 12, 8);
    this.beadGeo = { core, halo };
  }

  things() { return this.app.state.items; }
  keys() { return { unjoined: this.app.state.unjoined ?? [], joined: this.app.state.joined ?? [] }; }

  // extra: a thing not on the lot yet (the placing ghost).
  lot(extra = null) {
    const app = this.app;
    const items = extra ? [...this.things(), extra] : this.things();
    const byUid = new Map(items.map((p) => [p.uid, p]));
    return {
      get: (uid) => {
        const p = byUid.get(uid);
        if (!p) return null;
        // resting heights: a landing thing is still in the air
        return { p, y: p.mount ? p.mount.y : app.world.heightAt(p.x, p.z), mounted: Boolean(p.mount) };
      },
      all: () => items,
      ground: (x, z) => app.world.heightAt(x, z),
      half: app.world.half,
    };
  }

  compute() { return autoJoins(this.things(), { shapeOf, ...this.keys() }); }

  // Ghosts of the joins the placed or carried things would make where they
  // stand (ghost: the placing ghost as a thing); [] leaves only the question's.
  // Worked out again only when those things stand somewhere new.
  previewMoving(uids, ghost = null) {
    const moving = new Set(uids);
    const key = JSON.stringify([ghost, this.things().filter((p) => moving.has(p.uid)).map((p) => [p.uid, p.x, p.z, p.rot, p.mount?.on])]);
    if (uids.length && key === this.previewKey) return;
    this.previewKey = uids.length ? key : null;
    const asked = this.question?.joins ?? [];
    const joins = uids.length ? joinsTouching(this.things(), uids, { shapeOf, ghost, ...this.keys() }) : [];
    const shown = new Set(asked.map((j) => j.id));
    const next = [...asked, ...joins.filter((j) => !shown.has(j.id))];
    // nothing previewed before or now: no redraw
    if (!next.length && !this.previewed) return;
    this.previewed = next.length > 0;
    this.layer.preview(next, this.lot(ghost));
    this.app.world.liveChanged = true;
  }

  // The joins as they stand, for what reads them while a smart fill works;
  // nothing is drawn, so the fill's new joins still build up at its end.
  recompute() {
    const held = new Set(this.question?.joins.map((j) => j.id) ?? []);
    this.joins = this.compute().filter((j) => !held.has(j.id));
    return this.joins;
  }

  // The next refresh animates (after placing, carrying, smart fill).
  animateNext(opts = {}) { this.pending = { delay: 0, ask: true, moved: [], ...opts }; }

  // Runs the join rules again and draws what they give. Animated refreshes
  // hold new joins back behind the question, unless asked not to ask.
  refresh() {
    const anim = this.pending;
    this.pending = null;
    // a new animated refresh answers a waiting question yes
    const answered = new Set(anim && this.question ? this.question.joins.map((j) => j.id) : []);
    if (answered.size) this.closeQuestion();
    const next = this.compute();
    const present = new Set(this.things().map((p) => p.uid));
    let drawn = next;
    if (this.question) {
      // still waiting: the joins asked about stay held back
      const held = new Set(this.question.joins.map((j) => j.id));
      this.question.joins = next.filter((j) => held.has(j.id));
      drawn = next.filter((j) => !held.has(j.id));
      if (!this.question.joins.length) this.closeQuestion();
    } else if (anim) {
      const fresh = freshJoins(this.shown, next, answered);
      if (fresh.length && anim.ask) {
        const moved = [...new Set([...anim.moved, ...[...present].filter((u) => !this.known.has(u))])];
        const held = new Set(fresh.map((j) => j.id));
        drawn = next.filter((j) => !held.has(j.id));
        this.ask(fresh, moved);
      }
    }
    this.known = present;
    this.draw(drawn, anim);
    // drawing clears the ghosts: the joins asked about show again
    if (this.question) this.layer.preview(this.question.joins, this.lot());
    return this.joins;
  }

  draw(drawn, anim) {
    const app = this.app;
    const lot = this.lot();
    const delay = anim?.delay ?? 0;
    const made = this.layer.sync(drawn, lot, Boolean(anim), delay);
    this.joins = drawn;
    this.shown = drawn;
    this.looks();
    const before = this.storage;
    this.storage = storageState(drawn, this.things(), this.place());
    if (anim && made.length) {
      if (!this.question && !anim.quiet) app.toast(joinedText(made));
      if (app.view === '3d') {
        const fx = effectsOf(before, this.storage, made, this.things(), this.place());
        if (fx.length) this.play(fx, delay + AFTER_DRAW_S);
      }
    }
    app.pacer.request();
  }

  // Feed parts hide on joined things; a diverter's tank hides while a gutter runs through it.
  looks() {
    const via = new Set(this.joins.map((j) => j.via).filter(Boolean));
    for (const [uid, obj] of this.app.objects) setJoinLook(obj, { via: via.has(uid) });
  }

  place() {
    const c = this.app.county;
    return {
      psh: Number.isFinite(c?.solar_kwh_m2_day) ? c.solar_kwh_m2_day : 4.5,
      rainIn: Number.isFinite(c?.rainfall_in) ? c.rainfall_in : 30,
    };
  }

  // ---- the question ----

  ask(joins, moved) {
    const app = this.app;
    this.question = { joins, moved, left: ASK_SECONDS };
    app.toastEl.hidden = true;
    const yes = h('button', { type: 'button', class: 'sim-btn is-primary', onClick: () => this.accept() }, `Yes ${ASK_SECONDS}`);
    clearChildren(this.askCard);
    this.askCard.append(h('strong', null, 'Auto connect?'), h('span', { class: 'sim-join-ask-text' }, questionText(joins)),
      h('div', { class: 'sim-join-ask-acts' }, h('button', { type: 'button', class: 'sim-btn', onClick: () => this.decline() }, 'No'), yes));
    this.askCard.hidden = false;
    clearInterval(this.question.timer);
    this.question.timer = setInterval(() => {
      if (app.disposed || !this.question) return;
      this.question.left -= 1;
      if (this.question.left <= 0) this.accept();
      else yes.textContent = `Yes ${this.question.left}`;
    }, 1000);
  }

  closeQuestion() {
    if (this.question) clearInterval(this.question.timer);
    this.question = null;
    this.askCard.hidden = true;
    clearChildren(this.askCard);
    this.layer.preview([], this.lot());
  }

  // Yes: the held joins are made and build up now.
  accept() {
    if (!this.question) return false;
    this.closeQuestion();
    this.pending = { delay: 0, ask: false, moved: [], quiet: true };
    this.refresh();
    this.app.renderMath();
    this.app.renderInspector();
    return true;
  }

  // No: one undo step that keeps them apart.
  decline() {
    const q = this.question;
    if (!q) return;
    this.closeQuestion();
    this.app.mutate((s) => {
      const keys = declineKeys(s.unjoined ?? [], q.joins, q.moved);
      if (keys.length) s.unjoined = keys;
    });
    this.app.toast('Left unconnected · move it again to connect');
  }

  // ---- by hand ----

  start(uid) {
    const app = this.app;
    const p = app.itemOf(uid);
    if (!p) return false;
    this.accept();
    this.cancel();
    const { options, tooFar } = connectOptions(uid, this.things(), shapeOf);
    if (!options.length) {
      app.toast(tooFar ? 'Everything it could connect to is too far for one run' : `Nothing on the lot connects to the ${nameOf(p)}`);
      return false;
    }
    this.connecting = { uid, options };
    for (const o of options) this.tint(o.uid);
    const roofWanted = rolesOf(byId.get(p.id)).tank && options.some((o) => o.kind === 'gutter');
    clearChildren(this.bar);
    this.bar.append(h('span', null, `Connect ${nameOf(p)} · pick ${roofWanted ? 'a roof' : 'what to connect it to'} (green)`),
      h('button', { type: 'button', class: 'sim-btn', onClick: () => this.cancel() }, 'Cancel'));
    this.bar.hidden = false;
    app.root.classList.add('is-joining');
    app.pacer.request();
    return true;
  }

  // Ends hand connection; answers whether it was on.
  cancel() {
    if (!this.connecting) return false;
    this.connecting = null;
    this.untint();
    this.bar.hidden = true;
    clearChildren(this.bar);
    this.app.root.classList.remove('is-joining');
    this.app.pacer.request();
    return true;
  }

  canPick(uid) { return Boolean(this.connecting?.options.some((o) => o.uid === uid)); }

  // A press while connecting: a green thing finishes it, another thing is
  // refused, empty ground cancels.
  press(uid) {
    const c = this.connecting;
    if (!c) return;
    if (!uid) { this.cancel(); return; }
    const option = c.options.find((o) => o.uid === uid);
    if (!option) { this.app.toast("That one can't connect to it — pick a green one, or Esc"); return; }
    this.cancel();
    this.connect(option);
  }

  // Draws one join by hand; when the rules would not run it, nothing changes.
  connect(pair) {
    const app = this.app;
    const made = tryConnect(this.things(), shapeOf, this.keys(), pair);
    if (!made.ok) {
      app.toast("Couldn't run that one: something else is in the way of it");
      return false;
    }
    app.mutate((s) => {
      s.joined = made.joined;
      if (made.unjoined.length) s.unjoined = made.unjoined;
      else delete s.unjoined;
    });
    app.toast(connectedText(made.join));
    return true;
  }

  disconnect(id) {
    const app = this.app;
    const join = this.joins.find((j) => j.id === id);
    app.mutate((s) => {
      const keys = disconnectKeys({ joined: s.joined ?? [], unjoined: s.unjoined ?? [] }, id);
      if (keys.joined.length) s.joined = keys.joined;
      else delete s.joined;
      s.unjoined = keys.unjoined;
    });
    app.toast(disconnectedText(join));
  }

  tint(uid) {
    const obj = this.app.objects.get(uid);
    if (!obj) return;
    obj.traverse((o) => {
      if (!o.isMesh || this.tinted.has(o)) return;
      const orig = o.material;
      const mats = (Array.isArray(orig) ? orig : [orig]).map((m) => {
        const c = m.clone();
        if (c.emissive) { c.emissive.copy(GREEN); c.emissiveIntensity = 0.38; } else if (c.color) c.color.lerp(GREEN, 0.5);
        return c;
      });
      this.tinted.set(o, orig);
      o.material = Array.isArray(orig) ? mats : mats[0];
    });
  }

  untint() {
    for (const [o, orig] of this.tinted) {
      for (const m of Array.isArray(o.material) ? o.material : [o.material]) m.dispose();
      o.material = orig;
    }
    this.tinted.clear();
  }

  // ---- what others read ----

  systemOf(uid) { return systemOf(uid, this.joins); }
  links() { return riderLinks(this.joins); }
  ruleJoins() { return this.joins.map((j) => ({ kind: j.kind, a: j.from, b: j.to })); }
  roofM2() { return joinedRoofM2(this.joins, this.things(), shapeOf); }
  partLines() { return joinPartLines(this.joins, this.things(), shapeOf, doorOnLot); }
  costLines() {
    return this.partLines().map((l) => ({ name: l.name, price: l.price, priceHigh: l.priceHigh, system: 'Joining parts' }));
  }
  rows() {
    const byUid = new Map(this.things().map((p) => [p.uid, p]));
    return joinRows(this.joins, (u) => nameOf(byUid.get(u)));
  }
  joinsOf(uid) { return this.joins.filter((j) => j.from === uid || j.to === uid || j.via === uid); }
  hideFor(uids) { this.layer.hideFor(uids, this.joins); }

  // The inspector's plain list of a thing's joins, each with its remove
  // button, and Connect… for things that can join.
  inspectorBlock(p) {
    const item = byId.get(p.id);
    const mine = this.joinsOf(p.uid);
    if (!mine.length && !canConnect(item)) return null;
    const byUid = new Map(this.things().map((q) => [q.uid, q]));
    const other = (j) => nameOf(byUid.get(j.from === p.uid ? j.to : j.from));
    return h('div', { class: 'sim-insp-joins' },
      mine.map((j) => h('div', { class: 'sim-insp-join', dataset: { join: j.id } },
        h('span', null, `${j.label} · ${other(j)}`),
        h('span', { class: 'sim-fine' }, joinsCost([j]) > 0 ? fmtRange(joinsCost([j]), joinsCost([j])) : ''),
        h('button', {
          type: 'button', class: 'sim-btn sim-insp-unjoin', title: `Disconnect ${j.label.toLowerCase()}`, 'aria-label': `Disconnect ${j.label.toLowerCase()}`,
          onClick: () => this.disconnect(j.id),
        }, '×'))),
      canConnect(item) ? h('button', { type: 'button', class: 'sim-btn', dataset: { act: 'connect' }, onClick: () => this.start(p.uid) }, 'Connect…') : null);
  }

  // ---- effects ----

  play(effects, after) {
    this.queue = enqueue(this.queue, effects, MAX_QUEUED);
    this.wait = Math.max(this.wait, after);
  }

  get busy() { return this.queue.length > 0 || this.live.length > 0 || this.layer.playing.size > 0; }

  // One frame: the build-ups, the queue and the running effects; answers
  // whether anything is still moving.
  tick(dt) {
    const drawing = this.layer.tick(dt);
    if (this.queue.length) {
      this.wait -= dt;
      while (this.queue.length && this.wait <= 0) {
        this.begin(this.queue.shift());
        this.wait += EFFECT_GAP_S;
      }
    } else this.wait = Math.max(0, this.wait - dt);
    this.live = this.live.filter((fx) => {
      fx.t += dt;
      const done = this.step(fx);
      if (done) this.end(fx);
      return !done;
    });
    return drawing || this.busy;
  }

  anchor(uid) {
    const obj = this.app.objects.get(uid);
    const p = this.app.itemOf(uid);
    if (!obj || !p) return null;
    const base = obj.position.y;
    const top = new THREE.Box3().setFromObject(obj).max.y;
    return new THREE.Vector3(p.x, Math.min(top, base + 1.2), p.z);
  }

  begin(fx) {
    this.app.playChime?.();
    const reduced = reducedMotion();
    const live = { ...fx, t: 0, reduced };
    const from = this.anchor(fx.type === 'ring' ? fx.uid : fx.from);
    if (!from) return;
    live.a = from;
    if (fx.type === 'pulse') {
      const to = this.anchor(fx.to);
      if (!to) return;
      live.b = to;
      const dist = from.distanceTo(to);
      live.dur = Math.min(1.1, 0.45 + 0.04 * dist);
      live.arc = Math.min(2.5, 0.4 + 0.15 * dist);
      if (!reduced) {
        const colour = TONE[fx.tone];
        const mat = (o) => new THREE.MeshBasicMaterial({ color: colour, transparent: true, opacity: o, blending: THREE.AdditiveBlending, depthTest: false, depthWrite: false });
        live.bead = new THREE.Group();
        const core = new THREE.Mesh(this.beadGeo.core, mat(0.95));
        const halo = new THREE.Mesh(this.beadGeo.halo, mat(0.35));
        core.renderOrder = 20; halo.renderOrder = 19;
        live.bead.add(core, halo);
        live.bead.position.copy(from);
        this.app.world.scene.add(live.bead);
      }
      if (fx.label) live.el = this.label(fx, 'sim-join-pulse');
    } else {
      live.el = this.ring(fx);
    }
    this.live.push(live);
  }

  label(fx, cls) {
    const el = h('div', { class: cls, style: `--tone:${TONE[fx.tone]}` },
      fx.icon ? h('span', { class: 'sim-join-fx-icon', html: flowIcon(fx.icon, 12) }) : null, fx.label);
    el.style.opacity = '0';
    this.labels.append(el);
    return el;
  }

  ring(fx) {
    const ns = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('viewBox', '0 0 44 44');
    svg.setAttribute('width', '44');
    svg.setAttribute('height', '44');
    const track = document.createElementNS(ns, 'circle');
    const arc = document.createElementNS(ns, 'circle');
    for (const c of [track, arc]) {
      c.setAttribute('cx', '22'); c.setAttribute('cy', '22'); c.setAttribute('r', '18');
      c.setAttribute('fill', 'none'); c.setAttribute('stroke-width', '4');
      svg.append(c);
    }
    track.setAttribute('stroke', 'rgba(255,255,255,0.25)');
    arc.setAttribute('stroke', TONE[fx.tone]);
    arc.setAttribute('transform', 'rotate(-90 22 22)');
    arc.setAttribute('stroke-dasharray', String(2 * Math.PI * 18));
    const el = h('div', { class: 'sim-join-ring', style: `--tone:${TONE[fx.tone]}` },
      h('div', { class: 'sim-join-ring-gauge' }, svg, h('span', { class: 'sim-join-ring-pct' }, fx.center)),
      h('div', { class: 'sim-join-ring-line' }, fx.label));
    el.arc = arc;
    this.labels.append(el);
    return el;
  }

  setArc(el, level) {
    const c = 2 * Math.PI * 18;
    el.arc.setAttribute('stroke-dashoffset', String(c * (1 - Math.abs(level))));
  }

  // Advances one effect; answers whether it is over.
  step(fx) {
    if (fx.type === 'pulse') {
      const u = fx.reduced ? 1 : Math.min(1, fx.t / fx.dur);
      if (fx.bead) {
        const e = easeInOut(u);
        fx.bead.position.lerpVectors(fx.a, fx.b, e);
        fx.bead.position.y += fx.arc * 4 * e * (1 - e);
        fx.bead.children[1].scale.setScalar(1 + 0.18 * Math.sin(fx.t * 14));
        fx.bead.visible = u < 1;
      }
      if (fx.el) {
        const start = fx.at === 'to' && !fx.reduced ? fx.dur : 0;
        const lt = (fx.t - start) / PULSE_LABEL_S;
        fx.el.style.opacity = String(lt < 0 || lt > 1 ? 0 : lt < 0.08 ? lt / 0.08 : lt > 0.8 ? (1 - lt) / 0.2 : 1);
        this.place2d(fx.el, fx.at === 'to' ? fx.b : fx.a);
        return lt > 1 && u >= 1;
      }
      return u >= 1;
    }
    const u = fx.reduced ? 1 : Math.min(1, fx.t / RING_MOVE_S);
    this.setArc(fx.el, fx.from + (fx.to - fx.from) * easeInOut(u));
    const lt = fx.t / RING_S;
    fx.el.style.opacity = String(lt < 0.08 ? lt / 0.08 : lt > 0.8 ? Math.max(0, (1 - lt) / 0.2) : 1);
    this.place2d(fx.el, fx.a);
    return fx.t > RING_S;
  }

  // Labels follow their anchors and hide behind the camera.
  place2d(el, at) {
    const world = this.app.world;
    const v = at.clone().add(new THREE.Vector3(0, 0.4, 0)).project(world.camera);
    const canvas = world.renderer.domElement.getBoundingClientRect();
    const root = this.app.root.getBoundingClientRect();
    const behind = v.z > 1 || v.z < -1;
    el.hidden = behind;
    if (behind) return;
    el.style.left = `${canvas.left - root.left + ((v.x + 1) / 2) * canvas.width}px`;
    el.style.top = `${canvas.top - root.top + ((1 - v.y) / 2) * canvas.height}px`;
  }

  end(fx) {
    if (fx.bead) {
      for (const m of fx.bead.children) m.material.dispose();
      fx.bead.removeFromParent();
    }
    fx.el?.remove();
  }

  stopEffects() {
    this.queue = [];
    for (const fx of this.live) this.end(fx);
    this.live = [];
    this.wait = 0;
  }

  // A design put back (undo, redo, a load): no question, no connecting, no
  // effects; what the joins become is drawn at once.
  drop() {
    this.pending = null;
    this.closeQuestion();
    this.cancel();
    this.stopEffects();
  }

  dispose() {
    this.drop();
    this.layer.dispose();
    this.beadGeo.core.dispose();
    this.beadGeo.halo.dispose();
    this.askCard.remove();
    this.bar.remove();
    this.labels.remove();
  }
}
