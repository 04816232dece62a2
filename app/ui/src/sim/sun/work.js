// Jobs for the sun worker, and the page's side that sends them. The jobs
// carry plain data (cells with their heights, casters, a grid of where an
// array fits), so the same function runs in the worker and, where there is
// no worker (tests, benchmarks), right here.
import { sunHoursCells } from './hours.js';
import { findSolarSpots } from './shade.js';
import { workerJobs } from '../core/jobs.js';

// job: {kind: 'hours', cells, lat, crowns, prisms, items} →
// Float32Array of hours; {kind: 'spots', site: {lat, trees, prisms, box,
// roofs, grid: {x0, z0, step, nx, nz, fit (Uint8Array), y (Float32Array)}},
// count, step} → SolarSpot list.
export function work(job) {
  if (job.kind === 'hours') {
    const hours = sunHoursCells(job.cells, job.lat, job.crowns, job.prisms, job.items);
    return { value: hours, transfer: [hours.buffer] };
  }
  if (job.kind === 'spots') {
    const g = job.site.grid;
    const at = (x, z) => {
      const i = Math.round((x - g.x0) / g.step);
      const j = Math.round((z - g.z0) / g.step);
      return i >= 0 && j >= 0 && i < g.nx && j < g.nz ? i * g.nz + j : -1;
    };
    const heightAt = (x, z) => {
      // Between grid points: the nearest point's height (the grid is the
      // search's own step).
      const k = at(Math.min(Math.max(x, g.x0), g.x0 + (g.nx - 1) * g.step), Math.min(Math.max(z, g.z0), g.z0 + (g.nz - 1) * g.step));
      return k < 0 ? 0 : g.y[k];
    };
    const site = { ...job.site, heightAt, fits: (x, z) => { const k = at(x, z); return k >= 0 && g.fit[k] === 1; } };
    return { value: findSolarSpots(site, job.count, job.step), transfer: [] };
  }
  throw new Error(`unknown sun job ${job.kind}`);
}

const sunJobs = workerJobs(() => new Worker(new URL('./sun.worker.js', import.meta.url), { type: 'module', name: 'sun' }), 'sun');

// Runs a job in the sun worker, or here when the page has no workers.
export function runSunJob(job) {
  if (typeof Worker !== 'function') {
    try { return Promise.resolve(work(job).value); } catch (err) { return Promise.reject(err); }
  }
  return sunJobs.run(job);
}

export const stopSunWorker = () => sunJobs.stop();
