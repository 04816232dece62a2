// Re-routing the builds after the things on the lot moved. The builds count
// as fitting the lot only once a re-route of it landed, or when the design
// came from a save, undo or load with no re-route out; a design whose
// re-route never landed (dropped by an undo) is routed when it comes back
// by redo as the last step.

// The things' places and the bounds a routing result was worked out for.
export const lotKey = (items, bounds) => JSON.stringify([items.map((t) => [t.uid, t.x, t.z, t.rot, t.hw, t.hd]), bounds]);

// The lot and the builds a routing result was worked out from.
export const stateKey = (items, builds, bounds) => `${lotKey(items, bounds)}|${JSON.stringify(builds)}`;

// Designs whose re-route went out but never landed, kept for a redo.
const UNROUTED_MAX = 50;

export class LotRerouter {
  // host: {items(), builds(), bounds(), amend(builds, mark), mark(), canRedo()};
  // run(items, builds, bounds): a promise of the re-routed builds, or null
  // when they already fit; working(on): a job went out or came back.
  constructor(host, run, working = () => {}) {
    this.host = host;
    this.run = run;
    this.working = working;
    this.routedKey = null;
    this.pending = null;
    this.unrouted = new Set();
    this.token = 0;
    this.disposed = false;
  }

  now() {
    const items = this.host.items(), builds = this.host.builds(), bounds = this.host.bounds();
    return { items, builds, bounds, lot: lotKey(items, bounds), key: stateKey(items, builds, bounds) };
  }

  // After a change of the things, before it is recorded (mark: the history's
  // mark before it): the result joins that step. Only a change of the things
  // re-routes: saving a build or a setting does not.
  refresh(mark) {
    const s = this.now();
    if (!s.builds.length || (s.lot === this.routedKey && !this.unrouted.has(s.key))) return;
    const token = ++this.token;
    this.pending = s.key;
    this.unrouted.add(s.key);
    if (this.unrouted.size > UNROUTED_MAX) this.unrouted.delete(this.unrouted.values().next().value);
    this.working(true);
    this.run(s.items, s.builds, s.bounds).then((routed) => {
      this.working(false);
      if (this.disposed || token !== this.token) return;
      this.pending = null;
      const at = this.now();
      // An undo, redo or load came between: what stands now is taken as it
      // would have been with no re-route out.
      if (at.key !== s.key) { this.changed(); return; }
      this.unrouted.delete(s.key);
      this.routedKey = at.lot;
      if (routed) this.host.amend(routed, mark);
    }, (err) => {
      this.working(false);
      if (token === this.token) this.pending = null;
      if (!this.disposed && err?.message !== 'stopped') console.error('[sim] re-routing failed', err);
    });
  }

  // After the builds changed (a save, undo, redo or load). With a re-route
  // out, what stands is not routed yet: its result decides.
  changed() {
    if (this.pending !== null) return;
    const s = this.now();
    if (!this.unrouted.has(s.key)) { this.routedKey = s.lot; return; }
    // Back by redo at a design whose re-route was dropped: routed now, as a
    // step of its own, unless steps to redo would be lost with it.
    if (!this.host.canRedo()) this.refresh(this.host.mark());
  }

  dispose() { this.disposed = true; }
}
