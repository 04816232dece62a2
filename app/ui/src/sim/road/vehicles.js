// The household's vehicles: decoded from a VIN through NHTSA vPIC, combined
// MPG from the fuel-economy service, and how many pickup trips the build's
// bagged materials take. The lookups take their address from the simulator's
// service settings ("vehicles", "fuel"); a blank address turns them off.
import { serviceAddress } from '../lot/services.js';
import { fmtInt, fmtUsd } from '../needs/ondrel.js';

export const GAS_PRICE = 4.269;
export const GAS_SOURCE = Object.freeze({ label: 'EIA, weekly US regular gasoline price', url: '' });
export const DRIVER_LB = 200;
export const NEED_TEXT = 'Type a VIN, or a year, make and model';
export const VIN_FAILED = "Couldn't decode that VIN; added it by name";
export const LOOKUP_FAILED = "Couldn't reach the vehicle lookup; added it by name";
export const NO_PAYLOAD = 'Add the payload from the door-pillar sticker to plan trips.';
export const NO_MATERIALS = 'Draw paths with the build tools and the bags of gravel and mulch show up here as pickups.';

const VIN = /^[A-HJ-NPR-Z0-9]{17}$/;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => fin(v) && v > 0;
const text = (v) => (typeof v === 'string' ? v.trim() : '');
const titleCase = (s) => s.toLowerCase().replace(/(^|[\s-])([a-z])/g, (m, a, b) => a + b.toUpperCase());

// The VIN in a text (spaces removed), or null.
export function vinOf(input) {
  const v = String(input ?? '').replace(/\s+/g, '').toUpperCase();
  return VIN.test(v) ? v : null;
}

export function newVehicleId(now = Date.now()) {
  return `v${Math.floor(now).toString(36)}`;
}

// "<four-digit year> <make> <model>" read from a text.
export function parseVehicleText(input) {
  const t = text(input);
  const m = /^((?:19|20)\d{2})\s+(\S+)\s+(.+)$/.exec(t);
  if (!m) return { name: t, year: null, make: null, model: null };
  return { name: t, year: Number(m[1]), make: m[2], model: m[3].trim() };
}

async function getJson(url, fetchFn, headers = {}) {
  const res = await fetchFn(url, { headers: { Accept: 'application/json', ...headers } });
  if (!res.ok) throw new Error(`${new URL(url).pathname} answered ${res.status}`);
  return res.json();
}

// The vehicle record of a VIN, or null when it is not a VIN or the service
// knows no make for it. Throws when the service cannot be reached.
export async function decodeVin(vin, { fetch: fetchFn = globalThis.fetch, base, now = Date.now } = {}) {
  const v = vinOf(vin);
  if (!v) return null;
  const at = base ?? (await serviceAddress('vehicles'));
  if (!at) throw new Error('the vehicle lookup is off');
  const data = await getJson(`${at}/api/vehicles/DecodeVinValues/${encodeURIComponent(v)}?format=json`, fetchFn);
  const r = Array.isArray(data?.Results) ? data.Results[0] : null;
  const make = text(r?.Make);
  if (!make) return null;
  const year = Number(r?.ModelYear);
  const model = text(r?.Model);
  const Make = titleCase(make);
  return {
    id: newVehicleId(now()),
    name: [fin(year) && year > 0 ? year : null, Make, model].filter(Boolean).join(' '),
    year: fin(year) && year > 0 ? year : null, make: Make, model: model || null, body: text(r?.BodyClass) || null, mpg: null, payloadLb: null,
  };
}

const menuItems = (data) => {
  const m = data?.menuItem;
  return Array.isArray(m) ? m : m ? [m] : [];
};

// Combined MPG for a year, make and model, or null when the service has no
// such model. Throws when the service cannot be reached.
export async function fuelEconomy(year, make, model, { fetch: fetchFn = globalThis.fetch, base } = {}) {
  const y = Number(year);
  if (!fin(y) || !text(make) || !text(model)) return null;
  const at = base ?? (await serviceAddress('fuel'));
  if (!at) throw new Error('the fuel-economy lookup is off');
  const q = (params) => new URLSearchParams(params).toString();
  const models = menuItems(await getJson(`${at}/ws/rest/vehicle/menu/model?${q({ year: String(y), make: text(make) })}`, fetchFn));
  const want = text(model).toLowerCase();
  const label = (i) => String(i?.text ?? '').toLowerCase();
  const hit = models.find((i) => label(i) === want) ?? models.find((i) => label(i).startsWith(want)) ?? models.find((i) => label(i).includes(want));
  if (!hit) return null;
  const options = menuItems(await getJson(`${at}/ws/rest/vehicle/menu/options?${q({ year: String(y), make: text(make), model: String(hit.value ?? hit.text) })}`, fetchFn));
  const id = options[0]?.value;
  if (id === undefined || id === null || !/^\d+$/.test(String(id))) return null;
  const car = await getJson(`${at}/ws/rest/vehicle/${encodeURIComponent(String(id))}`, fetchFn);
  const mpg = Number(car?.comb08);
  return pos(mpg) ? mpg : null;
}

// Adding a vehicle from what the user typed: {vehicle, toast}; vehicle is
// null (with the toast) for empty text.
export async function addVehicle(input, options = {}) {
  const now = options.now ?? Date.now;
  const t = text(input);
  if (!t) return { vehicle: null, toast: NEED_TEXT };
  const byName = () => ({ id: newVehicleId(now()), ...parseVehicleText(t), body: null, mpg: null, payloadLb: null });
  let vehicle;
  let toast = null;
  if (vinOf(t)) {
    try {
      vehicle = await decodeVin(t, options);
    } catch (err) {
      console.warn('[sim] VIN lookup failed', err);
      return { vehicle: byName(), toast: LOOKUP_FAILED };
    }
    if (!vehicle) return { vehicle: byName(), toast: VIN_FAILED };
  } else {
    vehicle = byName();
  }
  if (vehicle.year && vehicle.make && vehicle.model) {
    try {
      vehicle.mpg = await fuelEconomy(vehicle.year, vehicle.make, vehicle.model, { ...options, base: options.fuelBase });
    } catch (err) {
      console.warn('[sim] fuel economy lookup failed', err);
      toast = LOOKUP_FAILED;
    }
  }
  return { vehicle, toast };
}

// A typed MPG or payload: whole numbers; 0 clears.
export function typedWhole(input) {
  const n = Math.round(Number(String(input ?? '').replace(/[^\d.]/g, '')));
  return fin(n) && n > 0 ? n : null;
}

export const BAG_MATERIALS = Object.freeze([
  Object.freeze({ name: 'Pea gravel', lb: 48, estimate: false }),
  Object.freeze({ name: 'Top gravel', lb: 50, estimate: false }),
  Object.freeze({ name: 'Wood mulch', lb: 25, estimate: true, note: 'about 25 lb a bag (estimate)' }),
]);

// Bagged materials among the build tools' materials ([{name, qty}], qty in
// bags) as loads [{name, bags, lb, note}].
export function pickupLoads(materials) {
  const out = [];
  for (const m of Array.isArray(materials) ? materials : []) {
    const kind = BAG_MATERIALS.find((b) => String(m?.name ?? '').toLowerCase().startsWith(b.name.toLowerCase()));
    const bags = Math.ceil(Number(m?.qty ?? m?.bags));
    if (!kind || !pos(bags)) continue;
    out.push({ name: `${fmtInt(bags)} bags of ${kind.name}`, bags, lb: bags * kind.lb, note: kind.note ?? '' });
  }
  return out;
}

// The vehicle with the largest payload, or null.
export function haulVehicle(vehicles) {
  const list = (Array.isArray(vehicles) ? vehicles : []).filter((v) => pos(v?.payloadLb));
  return list.reduce((best, v) => (!best || v.payloadLb > best.payloadLb ? v : best), null);
}

// Trips for a load (pounds, or loads) in a vehicle (or the best of a list):
// {trips, gas (dollars, null without an MPG), text}.
export function pickupTrips(load, vehicle, roundTripMiles = 30) {
  const lb = Array.isArray(load) ? load.reduce((s, l) => s + (pos(l?.lb) ? l.lb : 0), 0) : Number(load);
  if (!pos(lb)) return { trips: 0, gas: null, text: NO_MATERIALS };
  const v = Array.isArray(vehicle) ? haulVehicle(vehicle) : pos(vehicle?.payloadLb) ? vehicle : null;
  if (!v) return { trips: null, gas: null, text: NO_PAYLOAD };
  const usable = Math.max(1, v.payloadLb - DRIVER_LB);
  const trips = Math.ceil(lb / usable);
  const miles = pos(Number(roundTripMiles)) ? Number(roundTripMiles) : 30;
  const gas = pos(v.mpg) ? Math.round(((trips * miles) / v.mpg) * GAS_PRICE) : null;
  let t = `${fmtInt(trips)} ${trips === 1 ? 'trip' : 'trips'} in the ${v.name}`;
  if (gas !== null) t += `, about ${fmtUsd(gas)} of gas`;
  t += '.';
  if (trips > 3) t += ' Delivery may be easier.';
  return { trips, gas, text: t };
}
