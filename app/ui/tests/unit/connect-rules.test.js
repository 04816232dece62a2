import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  askAboutText, hasContact, hasLink, lastLine, noteCounter, noteReady, pinRadius, readRadius, receivedSetupName,
  setupSummary, sharedSetup,
} from '../../src/connect/rules.js';
import { servicePictureAddress } from '../../src/online/pictures.js';

test('links in requests and the about line', () => {
  for (const t of ['see example.org', 'www.farm', 'https://x', 'HTTP://X', 'my.shop', 'EXAMPLE.COM is mine']) assert.ok(hasLink(t), t);
  for (const t of ['e.g. goats', 'I have 5 acres.', 'Mt. Airy', 'the end.', '']) assert.ok(!hasLink(t), t);
});

test('the request note: 40 to 500 characters after trimming, no link', () => {
  const n39 = 'x'.repeat(39);
  assert.equal(noteCounter(n39), '1 more characters');
  assert.equal(noteReady(n39), false);
  assert.equal(noteCounter(`  ${n39}  `), '1 more characters');
  assert.equal(noteCounter('x'.repeat(40)), '460 left');
  assert.equal(noteReady('x'.repeat(40)), true);
  assert.equal(noteReady(`${'x'.repeat(40)} example.org`), false);
  assert.equal(noteReady('x'.repeat(501)), false);
});

test('contact details in offers and needs', () => {
  for (const t of ['call 828 555 1234', '828-555-1234', '828.555.1234', '8285551234', 'ann@example.org', 'farm.com', 'www.x']) {
    assert.ok(hasContact(t), t);
  }
  for (const t of ['about 5 acres', 'two goats, 3 hens', '']) assert.ok(!hasContact(t), t);
});

test('the stored radius: a number, else 100', () => {
  assert.deepEqual(['50', '250', null, undefined, '', 'wide', '-5', 'NaN'].map(readRadius), [50, 250, 100, 100, 100, 100, 100, 100]);
});

test('pin radius grows with the square root of the members', () => {
  assert.equal(pinRadius(16).toFixed(1), '17.4');
  assert.equal(pinRadius(0), 7);
});

test('setup summaries and the plan size limit', () => {
  const design = { acres: 5, people: 4, items: [{ id: 'solar_panel-1' }, { id: 'goat-pen:2' }, { id: 'solar_panel-3' }, { id: 'well-1' }, { id: 'barn-1' }, { id: 'coop-1' }] };
  assert.equal(setupSummary(design), '5 acres · 4 people · 6 things placed · Solar · Goat · Well · Barn');
  assert.equal(setupSummary({}), '1 acre · 2 people');
  assert.ok('plan' in sharedSetup('Mine', design));
  const big = { items: [{ id: 'x-1', note: 'y'.repeat(60000) }] };
  const shared = sharedSetup('Big', big);
  assert.ok(!('plan' in shared));
  assert.equal(shared.title, 'Big');
  assert.equal(receivedSetupName('Ada', ''), 'From Ada: setup');
  assert.equal(receivedSetupName('Ada', 'z'.repeat(80)).length, 60);
});

test('chat rows and greetings', () => {
  assert.equal(lastLine(null), 'Say hello');
  assert.equal(lastLine({ mine: true, body: 'hi', photos: 0, design: false }), 'You: hi');
  assert.equal(lastLine({ mine: false, body: null, photos: 2, design: false }), '📷 Photo');
  assert.equal(lastLine({ mine: false, body: 'with a picture', photos: 1, design: false }), 'with a picture');
  assert.equal(lastLine({ mine: false, body: 'look', photos: 2, design: true }), '🏡 Shared a setup');
  assert.match(askAboutText({ side: 'offer', label: 'Tractor' }), /^Hi! I saw on your card that you offer tractor\./);
  assert.match(askAboutText({ side: 'need', label: 'Eggs' }), /you're looking for eggs\. I may be able to help/);
});

test('pictures only from the service\'s own origin', () => {
  const base = 'https://api.quorvel.com/api/v1';
  assert.equal(servicePictureAddress('https://api.quorvel.com/api/v1/connect/photos/3', base), 'https://api.quorvel.com/api/v1/connect/photos/3');
  assert.equal(servicePictureAddress('/api/v1/connect/banners/2?v=1', base), 'https://api.quorvel.com/api/v1/connect/banners/2?v=1');
  for (const bad of ['https://evil.example/x.png', '//evil.example/x.png', 'http://api.quorvel.com/x.png', 'https://api.quorvel.com:444/x',
    'data:image/png;base64,AAAA', 'javascript:alert(1)', null, '']) {
    assert.equal(servicePictureAddress(bad, base), null, String(bad));
  }
});
