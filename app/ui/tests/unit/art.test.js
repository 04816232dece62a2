import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import {
  figure, figureLabel, sceneArt, communityImage, imageOrFigure, FIGURE_NAMES, SCENE_NAMES,
} from '../../src/art/figures.js';
import { artFiles, svgToWebp } from '../../build/scene-art.js';
import {
  PIONEERS, PIONEER_THEMES, pioneerById, pioneerInitials, pioneerMonogram, monogramTone,
} from '../../src/pioneers/pioneers.js';

const src = (html) => /src="([^"]*)"/.exec(html)[1];

test('figure keys map to their pictures, anything else to the default', () => {
  const cases = [['walltent', 'tent'], ['belltent', 'tent'], ['tinyhouse', 'tiny_home'], ['wofati', 'hobbit'],
    ['bare', 'land'], ['standard', 'default'], ['solar_panels', 'default'], ['toString', 'default']];
  for (const [key, file] of cases) assert.equal(src(figure(key)), `/img/scenes/fig/${file}.webp`, key);
  assert.match(figure('yurt'), /^<img class="figure figure-3d" src="[^"]+" alt="" draggable="false" loading="lazy">$/);
  assert.equal(figureLabel('rv'), 'Teardrop camper');
  assert.equal(figureLabel('treehouse'), 'Dwelling');
  assert.equal(src(sceneArt('plan-hero', 'A "plan"')), '/img/scenes/plan-hero.webp');
  assert.match(sceneArt('explore', 'A "plan"'), /alt="A &quot;plan&quot;"/);
  assert.equal(communityImage('twin oaks'), '/img/scenes/communities/twin%20oaks.webp');
});

test('every figure and scene picture has a drawing that the build turns into WebP', () => {
  const files = artFiles(fileURLToPath(new URL('../..', import.meta.url)));
  const names = files.map((f) => f.fileName).sort();
  const wanted = [...FIGURE_NAMES.map((n) => `img/scenes/fig/${n}.webp`), ...SCENE_NAMES.map((n) => `img/scenes/${n}.webp`)];
  assert.deepEqual(names, wanted.sort());
  const webp = svgToWebp(files.find((f) => f.fileName.endsWith('/yurt.webp')).source, 64);
  assert.equal(webp.subarray(0, 4).toString('latin1'), 'RIFF');
  assert.equal(webp.subarray(8, 12).toString('latin1'), 'WEBP');
});

test('imageOrFigure', () => {
  assert.equal(imageOrFigure('fig:yurt'), figure('yurt'));
  assert.equal(imageOrFigure(''), figure('default'));
  assert.equal(imageOrFigure(null), figure('default'));
  assert.equal(imageOrFigure('fig:'), figure('default'));
  assert.equal(imageOrFigure('/a"b.webp', 'Say "hi"'), '<img src="/a%22b.webp" alt="Say &quot;hi&quot;" loading="lazy">');
});

test('pioneers: seventeen records with known themes and unique ids', () => {
  assert.equal(PIONEERS.length, 17);
  const themes = new Set(PIONEER_THEMES.map((t) => t.id));
  assert.equal(themes.size, 7);
  assert.equal(new Set(PIONEERS.map((p) => p.id)).size, 17);
  for (const p of PIONEERS) {
    assert.equal(pioneerById(p.id), p);
    assert.ok(p.themes.length && p.themes.every((t) => themes.has(t)), p.id);
    assert.ok(p.name && p.dates && p.role && p.summary && p.idea, p.id);
    assert.ok(p.works.every((w) => w.title && /^\d{4}$/.test(w.year)), p.id);
    assert.ok(p.links.length && p.links.every((l) => l.label && l.url.startsWith('https://')), p.id);
    assert.equal(p.photo, null);
  }
  for (const t of themes) assert.ok(PIONEERS.some((p) => p.themes.includes(t)), t);
  assert.equal(pioneerById('nobody'), null);
});

test('monogram initials, colours and drawing', () => {
  const cases = [['Helen & Scott Nearing', 'HN'], ['Plato', 'PL'], ['bell hooks', 'BE'],
    ['Mary (Molly) Smith', 'MS'], ['Anna de la Cruz', 'AC']];
  for (const [name, want] of cases) assert.equal(pioneerInitials(name), want, name);
  // h("ab") = 31 * 97 + 98 = 3105: hue entry 3105 mod 7 = 4 (96), sun x 140 + 3105 mod 30 = 155.
  assert.deepEqual(monogramTone('ab'), { hue: 96, sunX: 155 });
  assert.deepEqual(monogramTone('wendell-berry'), monogramTone('wendell-berry'));
  const svg = pioneerMonogram({ id: 'ab', name: 'Ada & Bo <Ltd>' }, 120);
  assert.match(svg, /^<svg class="mono" width="120" height="120" viewBox="0 0 200 200" role="img" aria-label="Ada &amp; Bo &lt;Ltd> \(illustration\)">/);
  assert.match(svg, /fill="hsl\(96 30% 22%\)"/);
  assert.match(svg, /<circle cx="155" cy="62" r="18" fill="#e8b64c" opacity=".85"\/>/);
  assert.match(svg, />AB<\/text><\/svg>$/);
});
