// One module worker run as a queue of numbered jobs: each job is posted with
// its id and answered with {id, value} or {id, error}; a worker that fails
// fails every job it holds and is started afresh for the next.
export function workerJobs(start, name) {
  let worker = null;
  let next = 1;
  const pending = new Map();
  const failAll = (err) => {
    for (const p of pending.values()) p.reject(err);
    pending.clear();
    worker?.terminate();
    worker = null;
  };
  const run = (job, transfer = []) => {
    if (!worker) {
      worker = start();
      worker.onmessage = ({ data }) => {
        const p = pending.get(data.id);
        if (!p) return;
        pending.delete(data.id);
        if (data.error) p.reject(new Error(data.error));
        else p.resolve(data.value);
      };
      worker.onerror = (e) => { e.preventDefault?.(); failAll(new Error(e.message || `${name} worker failed`)); };
    }
    const id = next++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker.postMessage({ id, ...job }, transfer);
    });
  };
  return { run, stop: () => failAll(new Error('stopped')) };
}
