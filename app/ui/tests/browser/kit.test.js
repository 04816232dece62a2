// The kit and the router in Chromium, loaded as source modules.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeBridgeScript, launch, serveStatic, UI_DIR } from './support.js';

let browser;
let server;
let page;

before(async () => {
  browser = await launch();
  server = await serveStatic(UI_DIR);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function freshPage() {
  page = await browser.newPage();
  await page.goto(`${server.url}/tests/browser/blank.html`);
  await page.evaluate(async () => { window.kit = await import('/src/kit/index.js'); });
  return page;
}

test('h applies attributes by their rules and appends children', async () => {
  await freshPage();
  const r = await page.evaluate(() => {
    const { h } = window.kit;
    let clicked = 0;
    const off = h('button', { disabled: false, hidden: null, title: undefined });
    const on = h('button', { disabled: true });
    const div = h('div', null, 'a', ['b', null, ['c']], 0, false, undefined, '');
    const el = h('input', {
      class: ['x', 'y'].join(' '), style: { color: 'red' }, dataset: { fips: '47001' },
      onClick: () => { clicked += 1; }, value: 'v', 'aria-label': 5, checked: true,
    });
    el.click();
    const styled = h('span', { style: 'font-weight: 700' });
    const withHtml = h('p', { html: '<b>bold</b>' });
    return {
      offAttrs: off.getAttributeNames(), onDisabled: on.getAttribute('disabled'), text: div.textContent,
      nodes: div.childNodes.length, cls: el.className, color: el.style.color, fips: el.dataset.fips,
      clicked, value: el.value, aria: el.getAttribute('aria-label'), checkedAttr: el.getAttribute('checked'),
      styled: styled.getAttribute('style'), bold: withHtml.querySelector('b')?.textContent,
    };
  });
  assert.deepEqual(r.offAttrs, []);
  assert.equal(r.onDisabled, '');
  assert.equal(r.text, 'abc0');
  assert.equal(r.nodes, 5);
  assert.equal(r.cls, 'x y');
  assert.equal(r.color, 'red');
  assert.equal(r.fips, '47001');
  assert.equal(r.clicked, 1);
  assert.equal(r.value, 'v');
  assert.equal(r.aria, '5');
  assert.equal(r.checkedAttr, '');
  assert.equal(r.styled, 'font-weight: 700');
  assert.equal(r.bold, 'bold');
  await page.close();
});

test('accent, fig, fromHtml and the loading mark', async () => {
  await freshPage();
  const r = await page.evaluate(() => {
    const { accent, fig, fromHtml, loadingMark } = window.kit;
    const a = accent('Join *Quorvel.*');
    const plain = accent('5 * 3');
    const f = fig(9, 'Library');
    const el = fromHtml('  <p class="x">one</p><p>two</p> ');
    const l = loadingMark();
    return {
      ah: a.innerHTML, plainHtml: plain.innerHTML, fig: f.outerHTML, from: el.outerHTML,
      loading: [l.className, l.getAttribute('role'), l.querySelector('.qv-loading-text').textContent, !!l.querySelector('.qv-spin')],
    };
  });
  assert.equal(r.ah, 'Join <em class="accent">Quorvel.</em>');
  assert.equal(r.plainHtml, '5 * 3');
  assert.equal(r.fig, '<div class="fig"><span class="fig-n">9</span><span class="fig-t">LIBRARY</span></div>');
  assert.equal(r.from, '<p class="x">one</p>');
  assert.deepEqual(r.loading, ['qv-loading', 'status', 'Loading', true]);
  await page.close();
});

test('toasts show text, never markup, stack newest last and leave after their time', async () => {
  await freshPage();
  // Read at once: on a busy machine the 1.5 s toast may be gone by the next round trip.
  const shown = await page.evaluate(() => {
    window.kit.toast('<img src=x onerror="window.bad=1">first', 'ok', 1500);
    window.kit.toast('second', 'error', 5000, { label: 'Undo', run: () => { window.undone = true; } });
    return {
      texts: [...document.querySelectorAll('.toasts .toast')].map((t) => t.textContent),
      imgs: document.querySelectorAll('.toasts img').length,
      okIcons: document.querySelectorAll('.toast-ok .ico').length,
    };
  });
  assert.deepEqual(shown, { texts: ['<img src=x onerror="window.bad=1">first', 'secondUndo'], imgs: 0, okIcons: 1 });
  await page.waitForFunction(() => document.querySelectorAll('.toast').length === 1, null, { timeout: 6000 });
  await page.click('.toast-action');
  assert.equal(await page.evaluate(() => window.undone), true);
  assert.equal(await page.locator('.toast').count(), 0);
  assert.equal(await page.locator('.toasts').getAttribute('role'), 'status');
  await page.close();
});

test('modal: Escape closes only the top dialog; a press that starts inside does not close', async () => {
  await freshPage();
  // The kit's styles make the backdrop cover the window, so a press at a corner lands on it.
  await page.addStyleTag({ url: '/src/styles/base.css' });
  await page.evaluate(() => {
    const { h, modal } = window.kit;
    window.shut = [];
    window.keysBelow = 0;
    document.addEventListener('keydown', () => { window.keysBelow += 1; });
    modal(h('div', null, h('input', { id: 'first' })), { label: 'First', onClose: () => window.shut.push('first') });
    modal(h('div', null, h('button', { id: 'second' }, 'ok')), { wide: true, onClose: () => window.shut.push('second') });
  });
  await page.waitForFunction(() => document.activeElement?.id === 'second');
  assert.equal(await page.locator('.modal-wide').count(), 1);
  assert.equal(await page.locator('[role=dialog][aria-label=Dialog]').count(), 1);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.shut.length === 1);
  assert.deepEqual(await page.evaluate(() => window.shut), ['second']);
  assert.equal(await page.evaluate(() => window.keysBelow), 0);

  // Press inside the dialog, release on the backdrop.
  const box = await page.locator('.modal').first().boundingBox();
  await page.mouse.move(box.x + 20, box.y + 20);
  await page.mouse.down();
  await page.mouse.move(5, 5);
  await page.mouse.up();
  await page.waitForTimeout(300);
  assert.deepEqual(await page.evaluate(() => window.shut), ['second']);
  // A press on the backdrop itself closes it, once.
  await page.mouse.click(5, 5);
  await page.waitForFunction(() => document.querySelectorAll('.modal-backdrop').length === 0);
  assert.deepEqual(await page.evaluate(() => window.shut), ['second', 'first']);
  await page.close();
});

test('modal: its late first focus leaves a field the user already chose', async () => {
  await freshPage();
  await page.evaluate(() => {
    const { h, modal } = window.kit;
    modal(h('div', null, h('input', { id: 'one' }), h('input', { id: 'two' })), { label: 'Two fields' });
    document.getElementById('two').focus();
  });
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'two');
  await page.close();
});

test('navigate to the current address emits route without a new address change', async () => {
  await freshPage();
  const r = await page.evaluate(async () => {
    const { bus, navigate, openCounty } = window.kit;
    const seen = [];
    let changes = 0;
    window.addEventListener('hashchange', () => { changes += 1; });
    bus.on('route', () => seen.push('route'));
    bus.on('county:open', (c) => seen.push(c));
    navigate('/map');
    await new Promise((r) => setTimeout(r, 50));
    navigate('#/map');
    await new Promise((r) => setTimeout(r, 50));
    openCounty('47001');
    return { hash: location.hash, seen, changes, frozen: Object.isFrozen(window.kit.ui) };
  });
  assert.deepEqual(r, { hash: '#/map', seen: ['route', '47001'], changes: 1, frozen: true });
  await page.close();
});

test('router: the newest render wins, late views are cleaned up, failures show in the view', async () => {
  await freshPage();
  const r = await page.evaluate(async () => {
    const { createRouter } = await import('/src/app/router.js');
    const { buildRoutes } = await import('/src/app/routes.js');
    const log = [];
    const outlet = document.body.appendChild(document.createElement('main'));
    let releaseSlow;
    const views = {
      Plan: (el) => { el.textContent = 'plan'; return () => log.push('plan cleanup'); },
      OndrelMap: (el) => new Promise((ok) => { releaseSlow = () => { el.textContent = 'map'; ok(() => log.push('map cleanup')); }; }),
      Explore: (el, { query }) => { el.textContent = 'explore ' + query.get('tab'); return () => { throw new Error('bad cleanup'); }; },
      Guides: () => Promise.reject(new Error('guides broke')),
    };
    const titles = [];
    const router = createRouter({
      routes: buildRoutes({ orrin: true }), views, lazyViews: {}, outlet,
      onRoute: (route, label) => titles.push(label),
    });
    document.title = 'Page';
    location.hash = '#/map';
    router.render();
    await new Promise((r) => setTimeout(r, 20));
    location.hash = '#/plan';
    await router.render();
    log.push('text:' + outlet.textContent);
    releaseSlow();
    await new Promise((r) => setTimeout(r, 20));
    location.hash = '#/explore?tab=compare';
    await router.render();
    log.push('text:' + outlet.textContent);
    location.hash = '#/guides';
    await router.render();
    log.push('text:' + outlet.querySelector('.empty-state')?.textContent);
    location.hash = '#/library';
    await router.render();
    log.push('text:' + outlet.textContent);
    return { log, titles, inner: outlet.firstElementChild.className, title: document.title };
  });
  assert.deepEqual(r.log, [
    'text:plan', 'map cleanup', 'plan cleanup', 'text:explore compare',
    'text:Something went wrongguides broke', 'text:LibraryThis section is not part of this build yet.',
  ]);
  assert.deepEqual(r.titles, ['Ondrel Map', 'Plan', 'Explore', 'Guides', 'Library']);
  assert.equal(r.inner, 'view-inner');
  await page.close();
});

test('shell wrappers: the phone layout never opens a dialog; dialogs answer paths or null', async () => {
  page = await browser.newPage();
  await page.addInitScript(fakeBridgeScript(`{
    export_path: (a) => '/home/me/Documents/Guides/' + a.name,
    'plugin:dialog|save': () => null,
    'plugin:dialog|open': (a, w) => w.openAnswer,
    'plugin:app|version': () => { throw 'not admitted'; },
  }`));
  await page.goto(`${server.url}/tests/browser/blank.html`);
  const r = await page.evaluate(async () => {
    const shell = await import('/src/data/shell.js');
    const out = {};
    out.desktopSave = await shell.pickSavePath('plan.pdf');
    document.documentElement.classList.add('m');
    out.phone = shell.isPhoneLayout();
    out.phoneSave = await shell.pickSavePath('guide.pdf');
    document.documentElement.classList.remove('m');
    const picks = [];
    for (const answer of ['/a.qvpack', ['/b.qvpack'], ['/c', '/d'], null]) {
      window.openAnswer = answer;
      picks.push(await shell.pickOpenFile('Quorvel data pack', ['qvpack']));
    }
    out.picks = picks;
    out.version = await shell.appVersion();
    out.platform = shell.platformName();
    out.calls = window.__calls.map((c) => c[0]);
    return out;
  });
  assert.equal(r.desktopSave, null);
  assert.equal(r.phone, true);
  assert.equal(r.phoneSave, '/home/me/Documents/Guides/guide.pdf');
  assert.deepEqual(r.picks, ['/a.qvpack', '/b.qvpack', null, null]);
  assert.equal(r.version, '0.1.8');
  assert.equal(r.platform, 'linux');
  assert.deepEqual(r.calls.slice(0, 2), ['plugin:dialog|save', 'export_path']);
  await page.close();
});

test('shell wrappers in web mode', async () => {
  await freshPage();
  await page.route('**/sample/states.json', (route) => route.fulfill({ status: 404, body: 'missing' }));
  const r = await page.evaluate(async () => {
    const shell = await import('/src/data/shell.js');
    const data = await import('/src/data/commands.js');
    const failed = async (p) => p.then(() => 'ok', (e) => e.message);
    return {
      save: await shell.pickSavePath('plan.pdf'),
      open: await shell.pickOpenFile('Quorvel data pack', ['qvpack']),
      openPath: await failed(shell.openPath('/x.pdf')),
      platform: shell.platformName(),
      version: await shell.appVersion(),
      importFile: await failed(data.importPackFile('/x.qvpack')),
      plan: await failed(data.exportPlan('{}', '/x.pdf')),
      guide: await failed(data.systemsGuide('solar')),
      missingSample: await failed(data.listStates()),
    };
  });
  assert.deepEqual(r, {
    save: '~/Downloads/plan.pdf', open: null, openPath: 'Files open in the desktop app', platform: 'web', version: '0.1.8',
    importFile: 'Installing from a file only works in the desktop app.', plan: 'PDF export runs in the Quorvel app.',
    guide: 'Systems guides open in the desktop app', missingSample: 'Could not load sample/states.json',
  });
  await page.close();
});
