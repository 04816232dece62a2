// The queue behind the model pictures, apart from the drawing itself: each
// picture (one key per builder and size) is drawn once and cached, a picture
// asked for again while it waits is drawn once for both, and drawing runs in
// short slices per frame so the page keeps painting.
//
// draw(job) → {address, later} or null without a renderer. later, when set,
// is a promise of whether a better model (the detailed one, still loading)
// arrived: the picture just drawn is shown at once and drawn again when it
// does, and every asker still listening is called a second time with it.
// A picture that fails to draw is reported and left out (asked again, it is
// drawn again), and so is an asker that fails: neither stops the pictures
// after it, which would otherwise wait for the next ask that may never come.
export function thumbQueue({ draw, frame, sliceMs = 12, clock = () => performance.now(), warn = (...a) => console.warn(...a) }) {
  const cache = new Map();
  // pictures waiting to be drawn, by key: {builder, px, askers}
  const queue = new Map();
  // pictures shown from the procedural model while their detailed model loads
  const redraws = new Map();
  let handle = 0;

  const schedule = () => { if (queue.size && !handle) handle = frame(pump); };

  function awaitBetter(key, job, later) {
    redraws.set(key, job);
    later.then((arrived) => {
      if (!arrived) { redraws.delete(key); return; }
      queue.set(key, job);
      schedule();
    }, () => redraws.delete(key));
  }

  function pump() {
    handle = 0;
    const start = clock();
    while (queue.size && clock() - start < sliceMs) {
      const [key, job] = queue.entries().next().value;
      queue.delete(key);
      let out;
      try {
        out = draw(job);
      } catch (err) {
        redraws.delete(key);
        warn('[sim] picture failed', job.builder, err);
        continue;
      }
      if (!out) { queue.clear(); redraws.clear(); return; }
      cache.set(key, out.address);
      if (out.later) awaitBetter(key, job, out.later);
      else redraws.delete(key);
      for (const done of [...job.askers]) {
        try { done(job.builder, out.address); } catch (err) { warn('[sim] picture not shown', job.builder, err); }
      }
    }
    schedule();
  }

  // Calls done(builder, address) for each builder's picture at px device
  // pixels (cached ones at once, again if a better one comes); answers a
  // cancel function.
  function ask(builders, px, done) {
    const mine = [];
    for (const builder of new Set(builders)) {
      const key = `${px}:${builder}`;
      const hit = cache.get(key);
      let job = hit ? redraws.get(key) : queue.get(key);
      if (hit) done(builder, hit);
      else if (!job) { job = { builder, px, askers: new Set() }; queue.set(key, job); }
      if (!job) continue;
      job.askers.add(done);
      mine.push([key, job]);
    }
    schedule();
    return () => {
      for (const [key, job] of mine) {
        job.askers.delete(done);
        // a redraw still runs so the cache gets the better picture
        if (!job.askers.size && !redraws.has(key) && queue.get(key) === job) queue.delete(key);
      }
    };
  }

  return { ask };
}
