// The sun's heavy sums off the page's thread: the sun-hours map's cells and
// the solar-spot search.
import { work } from './work.js';

self.onmessage = ({ data: job }) => {
  try {
    const { value, transfer } = work(job);
    self.postMessage({ id: job.id, value }, transfer);
  } catch (err) {
    self.postMessage({ id: job.id, error: String(err?.message ?? err) });
  }
};
