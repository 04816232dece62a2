import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  communityCard, filterCards, filtersFromQuery, gradeOf, homesQuery, listingCard, noteTooShort, placesHash, planFit,
  priceText, sortCards, sourceCards, stateFromSearch, stateMedians, savedSet, kindSingular, placeWithState, filtersSet,
} from '../../src/places/shared.js';

const noFit = planFit(null);
const community = (over = {}) => ({ slug: 'green-acres', id: 'ah-1', name: 'Green Acres', place: 'Knox County, TN', state: 'TN', lat: 36, lng: -84, kind: 'agrihood', kind_label: 'Agrihood', dwellings: ['house'], sells_land: true, ...over });
const listing = (over = {}) => ({ id: 7, kind: 'land', title: 'Ten acres', price_usd: 40000, offer: 'sale', acres: 10, state: 'TN', place: 'Grundy', power: 'off_grid', created_at: '2026-10-01T00:00:00Z', ...over });

test('grades: 6.5 is A, 3.49 is F, none for a missing score; medians per state', () => {
  assert.deepEqual([6.5, 6.49, 5.5, 4.5, 3.5, 3.49, null].map(gradeOf), ['A', 'B', 'B', 'C', 'D', 'F', null]);
  const m = stateMedians({ 47001: 6, 47002: 7, 47003: 8, 48001: 5, 48002: 6, 1001: 3 }, (c) => ({ 47: 'TN', 48: 'TX', '01': 'AL' })[c]);
  assert.deepEqual(m, { TN: 7, TX: 5.5, AL: 3 });
});

test('cards: ways, types, price texts and plan fit', () => {
  const fit = planFit({ state: 'TN', dwelling: 'house' });
  const c = communityCard(community({ kind: 'stay', short_stays: true, dwellings: ['any'], membership: true }), fit);
  assert.deepEqual(c.how, ['buy', 'join', 'stay']);
  assert.equal(c.priceMain, 'Book a stay');
  assert.deepEqual(c.fit, ["In your plan's state", 'Room for your small house']);
  const l = listingCard(listing({ offer: 'rent', price_usd: 900, title: 'Sample listing · Cabin' }), fit);
  assert.equal(l.title, 'Cabin');
  assert.deepEqual([l.priceMain, l.priceSub, l.how[0]], ['$900', '/ month', 'rent']);
  assert.deepEqual(l.fit, ["In your plan's state", 'Room for your small house']);
  assert.equal(priceText({ kind: 'community' }), 'Visit');
  assert.equal(priceText({ kind: 'land', price_usd: null }), 'Ask');
  assert.equal(priceText({ price_usd: 1200, offer: 'rent' }, { month: true }), '$1,200 / month');
  assert.deepEqual(['cabin', 'rv', 'community', 'tiny_home'].map(kindSingular), ['Cabin', 'RV', 'Community', 'Tiny home']);
});

test('filters: a max price hides communities and homes without a price; d:yurt keeps "any"; stays tab', () => {
  const homes = [listing(), listing({ id: 8, price_usd: 90000 }), listing({ id: 9, price_usd: null })].map((l) => listingCard(l, noFit));
  const comms = [community(), community({ slug: 'yurts', dwellings: ['yurt'] }), community({ slug: 'anyone', dwellings: ['any'] }),
    community({ slug: 'stay', kind: 'stay', dwellings: [] }), community({ slug: 'trial', short_stays: true })].map((c) => communityCard(c, noFit));
  const f = filtersFromQuery(new URLSearchParams('max=50000'));
  assert.deepEqual(filterCards(sourceCards('', homes, comms, new Set()), f, '').map((c) => c.key), ['l-7']);
  // Communities mode ignores home filters.
  assert.equal(filterCards(sourceCards('communities', homes, comms, new Set()), f, 'communities').length, 4);
  const yurt = filtersFromQuery(new URLSearchParams('type=d:yurt'));
  assert.deepEqual(filterCards(comms, yurt, 'communities').map((c) => c.key), ['c-yurts', 'c-anyone']);
  assert.deepEqual(sourceCards('stays', homes, comms, new Set()).map((c) => c.key), ['c-stay', 'c-trial']);
  assert.deepEqual(sourceCards('saved', homes, comms, new Set(['l-9', 'c-yurts'])).map((c) => c.key), ['l-9', 'c-yurts']);
  const tn = filtersFromQuery(new URLSearchParams('state=TN&q=green'));
  assert.equal(filterCards(comms, tn, 'communities').length, 5);
  assert.equal(filterCards(comms, filtersFromQuery(new URLSearchParams('state=TX')), 'communities').length, 0);
});

test('sorting, the address, the homes query and searches that name a state', () => {
  const a = listingCard(listing({ id: 1, price_usd: 5, created_at: '2026-01-01' }), noFit);
  const b = listingCard(listing({ id: 2, price_usd: null, created_at: '2026-03-01' }), noFit);
  const c = communityCard(community(), noFit);
  assert.deepEqual(sortCards([c, a, b], 'newest').map((x) => x.key), ['l-2', 'l-1', 'c-green-acres']);
  assert.deepEqual(sortCards([b, a, c], 'price_desc').map((x) => x.key).slice(0, 1), ['l-1']);
  const f = filtersFromQuery(new URLSearchParams('state=TN&kind=cabin&max=1000&sort=newest'));
  assert.equal(f.type, 'h:cabin');
  assert.equal(placesHash('homes', f), '#/places/homes?state=TN&type=h%3Acabin&max=1000');
  assert.equal(homesQuery(f, 2), 'state=TN&kind=cabin&max_price=1000&page=2');
  const states = [{ abbr: 'TN', name: 'Tennessee' }, { abbr: 'TX', name: 'Texas' }];
  assert.deepEqual(['tennessee', ' TN ', 'Tennessée', 'tenn', 'knox'].map((t) => stateFromSearch(t, states)), ['TN', 'TN', 'TN', null, null]);
  assert.deepEqual([...savedSet(['c-a', 3, null])], ['c-a']);
  assert.equal(savedSet('not a list').size, 0);
});

test('a note needs 20 characters after trimming', () => {
  assert.equal(noteTooShort(`  ${'x'.repeat(19)}  `), true);
  assert.equal(noteTooShort('x'.repeat(20)), false);
});

test('a sold or rented listing is marked on its card; a listing is placed in its state once', () => {
  assert.deepEqual(['sold', 'rented', 'active', 'pending'].map((status) => listingCard(listing({ status }), noFit).closed), ['Sold', 'Rented', null, null]);
  assert.equal(communityCard(community(), noFit).closed, null);
  const cases = [
    ['Craftsbury, Orleans County', 'VT', 'Vermont', 'Craftsbury, Orleans County, Vermont'],
    ['Knox County, TN', 'TN', 'Tennessee', 'Knox County, TN'],
    ['Burlington, vermont', 'VT', 'Vermont', 'Burlington, vermont'],
    ['', 'VT', 'Vermont', 'Vermont'],
    ['Grundy County', 'TN', null, 'Grundy County, TN'],
    ['Grundy County', null, null, 'Grundy County'],
  ];
  for (const [place, state, name, want] of cases) assert.equal(placeWithState(place, state, name), want, place);
});

test('filters count as set for a search or any filter, never for the sort alone', () => {
  assert.equal(filtersSet(filtersFromQuery(new URLSearchParams('sort=price_asc'))), false);
  for (const q of ['q=creek', 'state=TN', 'how=rent', 'type=h:land', 'power=hybrid', 'max=0', 'acres=2']) {
    assert.equal(filtersSet(filtersFromQuery(new URLSearchParams(q))), true, q);
  }
});
