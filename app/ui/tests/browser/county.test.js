// County widgets in Chromium, loaded as source modules.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, serveStatic, UI_DIR } from './support.js';

let browser;
let server;
let page;

before(async () => {
  browser = await launch();
  server = await serveStatic(UI_DIR);
  page = await browser.newPage();
  await page.goto(`${server.url}/tests/browser/blank.html`);
  await page.addStyleTag({ content: ':root { --cat-good: #4f7a4a; --muted: #5c695e; --line: #ddd; }' });
  await page.evaluate(async () => {
    window.layers = await import('/src/county/layers.js');
    window.pioneers = await import('/src/pioneers/pioneers.js');
  });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('score ring draws its arc to the score two frames after insertion', async () => {
  const r = await page.evaluate(async () => {
    const ring = window.layers.scoreRing(7.5);
    document.body.append(ring);
    const before = ring.classList.contains('in');
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(ok))));
    const arc = ring.querySelector('.ring-arc');
    const length = Number(arc.getAttribute('stroke-dasharray'));
    return {
      before, after: ring.classList.contains('in'), title: ring.title, length,
      to: Number(arc.style.getPropertyValue('--to')), text: ring.textContent,
      fontSize: ring.querySelector('b').style.fontSize, small: window.layers.scoreRing(null, 64).textContent,
    };
  });
  assert.equal(r.before, false);
  assert.equal(r.after, true);
  assert.equal(r.title, 'Ondrel Score');
  assert.ok(Math.abs(r.length - 2 * Math.PI * 36) < 1e-9);
  assert.ok(Math.abs(r.to - r.length * 0.25) < 1e-9);
  assert.equal(r.text, '7.5of 10');
  assert.equal(r.fontSize, '24px');
  assert.equal(r.small, '—');
});

test('chips, bars and badges', async () => {
  const r = await page.evaluate(() => {
    const { scoreChip, scoreBar, zoningChip, settlementBadgeElement, categoryColors, layerById } = window.layers;
    const chip = scoreChip(2);
    const bar = scoreBar('Land', 6.2);
    const unverified = zoningChip(null, 'thow');
    const septic = zoningChip('allowed', 'septic');
    const badge = settlementBadgeElement('Peri-urban', { size: 'sm' });
    return {
      chip: [chip.className, chip.textContent, chip.style.color],
      bar: [bar.className, bar.querySelector('.sbar-fill').style.width, bar.textContent],
      unverified: [unverified.className, !!unverified.querySelector('.sw.hatch'), unverified.textContent],
      septic: [septic.className, !!septic.querySelector('.sw'), septic.textContent],
      badge: [badge.className, badge.textContent, badge.title.startsWith('Peri-urban: 40–200')],
      great: categoryColors(layerById('fit:garden'))('Great'),
    };
  });
  assert.deepEqual(r.chip, ['score-chip num', '2.0', 'rgb(251, 248, 241)']);
  assert.deepEqual(r.bar, ['sbar', '62%', 'Land6.2']);
  assert.deepEqual(r.unverified, ['chip chip-unknown', true, 'Not yet verified']);
  assert.deepEqual(r.septic, ['chip chip-allowed', false, 'Not required']);
  assert.deepEqual(r.badge, ['st-badge st-sm', 'Peri-urban', true]);
  assert.equal(r.great, '#4f7a4a', 'theme variables resolve against the page');
});

test('pioneer portraits fall back to the monogram', async () => {
  const r = await page.evaluate(() => {
    const { PIONEERS, pioneerPortrait } = window.pioneers;
    const el = pioneerPortrait(PIONEERS[1], 48, 'round');
    const photo = pioneerPortrait({ ...PIONEERS[0], photo: { file: 'thinkers/x.webp' } }, 40);
    return {
      cls: el.className, label: el.getAttribute('aria-label'), role: el.getAttribute('role'), w: el.style.width,
      svg: el.querySelector('svg.mono').getAttribute('width'), initials: el.querySelector('text').textContent,
      photo: [photo.tagName, photo.className, photo.getAttribute('src'), photo.alt, photo.width, photo.loading],
    };
  });
  assert.equal(r.cls, 'th-img th-mono round');
  assert.equal(r.label, 'Helen & Scott Nearing (illustrated monogram)');
  assert.equal(r.role, 'img');
  assert.equal(r.w, '48px');
  assert.equal(r.svg, '48');
  assert.equal(r.initials, 'HN');
  assert.deepEqual(r.photo, ['IMG', 'th-img', '/thinkers/x.webp', 'Portrait of Henry David Thoreau', 40, 'lazy']);
});
