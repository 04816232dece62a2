// Plan documents built from plans the Plan view can make, typeset by the real
// native side: the model's commands go to `quorvel --headless` over the free
// pack, and every document goes through export_plan.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const BUILD = process.env.QV_BUILD_DIR ?? resolve(import.meta.dirname, '../../../../build');
const PROGRAM = join(BUILD, 'app/quorvel');
const FREE_PACK = join(BUILD, 'app/resources/free-2026.sqlite');
const skip = existsSync(PROGRAM) && existsSync(FREE_PACK) ? false : `no program or free pack under ${BUILD}`;

const mem = new Map();
globalThis.localStorage = {
  getItem: (k) => (mem.has(k) ? mem.get(k) : null),
  setItem: (k, v) => { mem.set(k, String(v)); },
  removeItem: (k) => mem.delete(k),
};

let tmp;
let child;
const waiting = [];
function send(cmd, args) {
  return new Promise((ok, fail) => {
    waiting.push({ ok, fail });
    child.stdin.write(JSON.stringify({ cmd, args: args ?? {} }) + '\n');
  });
}
globalThis.__QUORVEL__ = { invoke: (cmd, args) => send(cmd, args) };

let model;
let buildPlanDocument;

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-plan-native-'));
  child = spawn(PROGRAM, ['--headless', '--data-dir', join(tmp, 'data'), '--free-pack', FREE_PACK],
    { stdio: ['pipe', 'pipe', 'ignore'], env: { ...process.env, XDG_DATA_HOME: join(tmp, 'share') } });
  createInterface({ input: child.stdout }).on('line', (line) => {
    const reply = JSON.parse(line);
    const w = waiting.shift();
    if ('error' in reply) w.fail(new Error(reply.error));
    else w.ok(reply.ok);
  });
  model = await import('../../src/plan/model.js');
  ({ buildPlanDocument } = await import('../../src/plan/document.js'));
});
after(() => {
  child?.stdin.end();
  child?.kill();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

function plan(edit) {
  const p = model.defaultPlan();
  for (const [k, v] of Object.entries(edit)) {
    if (v && typeof v === 'object' && !Array.isArray(v)) Object.assign(p[k], v);
    else p[k] = v;
  }
  return p;
}

const DESIGN = { v: 1, acres: 5, people: 3, items: ['cabin', 'panel200', 'panel200', 'ibc', 'campkitchen', 'luggableloo', 'pine']
  .map((id, i) => ({ uid: `u${i}`, id, x: i, z: 0, rot: 0 })), extras: [{ name: 'Well drilling', price: 9000, priceHigh: 15000, system: 'Water' }] };

const CASES = [
  ['an empty plan', {}, null],
  ['a road plan with a stage-5 step, no wage and three counties, one unknown', {
    title: 'Our Plan: 2027!', name: 'Sam',
    why: { motives: ['Travel slowly'], statement: 'See the country, then settle.', thinkers: ['bob-wells', 'henry-david-thoreau'] },
    where: { shortlist: ['41011', '99999', '47001'], mustHaves: ['warm', 'thow'], checkedRules: true },
    what: { dwelling: 'van', move: 'road' },
    who: { household: 'family', adults: 3, children: 7, skills: ['Mechanics'], community: 'nomad', note: 'Cousins in Tucson' },
    how: { tier: 'stage5', target: '2026-01', savings: 0, monthly: 0, wage: 0, launch: { d1: true, d7: true } },
  }, null],
  ['a land plan with a saved design and money record', {
    where: { shortlist: ['47001'] }, what: { dwelling: 'cabin' }, who: { household: 'couple', adults: 2 },
    how: { tier: 'stage5', savings: 50000, monthly: 1200, target: '2028-09' },
  }, DESIGN],
];

test('documents from the view\'s plans typeset through export_plan', { skip, timeout: 240000 }, async () => {
  let i = 0;
  for (const [name, edit, design] of CASES) {
    mem.clear();
    if (design) {
      mem.set('quorvel.sim.autosave', JSON.stringify(design));
      mem.set('quorvel.sim.money', JSON.stringify({ v: 1, cash: 21000, moveInMonth: 9, payments: 410, bills: 180 }));
    }
    const doc = await buildPlanDocument(plan(edit));
    const path = await send('export_path', { name: `plan-${i++}.pdf` });
    const result = await send('export_plan', { planJson: JSON.stringify(doc), path });
    assert.ok(result.pages >= 7, `${name}: ${result.pages} pages`);
    const text = execFileSync('pdftotext', [path, '-'], { encoding: 'utf8' });
    assert.match(text, new RegExp(doc.title.replace(/[.*+?^${}()|[\]\\!]/g, '\\$&').slice(0, 10)), name);
    if (design) {
      assert.equal(doc.what.designed, true);
      assert.ok(doc.what.items.length > 0 && doc.what.checks.length === 6);
      assert.match(text, /Shopping list/);
    }
    if (edit.where?.shortlist?.length > 1) {
      assert.deepEqual(doc.where.counties.map((c) => c.fips), ['41011', '47001']);
      assert.match(text, /The shortlist side by side/);
    }
  }
});
