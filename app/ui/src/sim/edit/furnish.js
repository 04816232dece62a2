// Furnishing a home for its household: the interior engine fits out the floor
// plan, then the power is grown for the people who live there (their devices,
// two days of battery, panels for the darkest month) and the panels the roof
// cannot take go to a ground rack beside the home.
//
// No DOM and no three.js here. The caller hands in a host (the lot: floor
// plans, roof capacity, rack spots, saving) and the interior engine; without
// an engine nothing is put inside a home (see standInPower).
import { WATER_LEVELS } from '../needs/ondrel.js';
import { productName } from '../interior/products.js';
import { copyFill, keepRack } from '../interior/fill.js';

export const REFERENCE_PANEL = 'renogy-200w';
export const DEFAULT_CHARGER = 'victron-mppt-100-50';
// Devices a person uses a day at the typical level.
export const DEVICE_WH = WATER_LEVELS.typical.devicesWh;
export const DERATE = 0.75;
export const AUTONOMY_DAYS = 2;
export const USABLE_SHARE = 0.9;

const pos = (v) => typeof v === 'number' && Number.isFinite(v) && v > 0;

export const devicesWh = (people) => Math.max(1, Math.round(Number(people) || 1)) * DEVICE_WH;

// Panels that cover wh a day at the design sun-hours; 0 when either is unknown.
export function panelsFor(wh, psh, panelW) {
  if (!pos(wh) || !pos(psh) || !pos(panelW)) return 0;
  return Math.ceil(wh / (psh * DERATE * panelW));
}

// Battery units for two days of the fill's use plus the devices.
export function batteryUnits(dailyWh, deviceWh, unitWh, usable) {
  if (!pos(unitWh)) return 0;
  const share = pos(usable) && usable <= 1 ? usable : USABLE_SHARE;
  return Math.ceil(((Math.max(0, dailyWh || 0) + Math.max(0, deviceWh || 0)) * AUTONOMY_DAYS) / share / unitWh);
}


export const didntFitText = (names) => `Didn't fit inside: ${names.join(', ')}`;
export const NO_PLAN_TEXT = "Couldn't load the home's floor plan; fill it from the inspector";

const pidOf = (p) => (typeof p === 'string' ? p : p?.id ?? null);

// Grows a copy of a furnished fill for the household; answers it and what
// could not fit. Without sun data or a panel in the fill nothing changes:
// the engine's own sizing stands.
export function growForHousehold(fill, { engine, plan, sun, people, roofMaxW = 0 }) {
  const out = copyFill(fill);
  const couldNotFit = [];
  const panel = out.solar?.pid ? engine.product(out.solar.pid) : null;
  if (!sun || !panel || !pos(panel.pvW)) return { fill: out, couldNotFit };
  const y = devicesWh(people);
  const first = engine.sizePower(out, sun, { roofMaxW });
  out.solar.count = Math.max(0, out.solar.count || 0) + panelsFor(y, first?.sun?.designPsh, panel.pvW);

  const battery = out.items.map((it) => engine.product(it.pid)).find((p) => p?.need === 'battery' && pos(p.wh));
  if (battery) {
    const want = batteryUnits(first?.dailyWh, y, battery.wh, battery.usable);
    let have = out.items.filter((it) => it.pid === battery.id).length;
    while (have < want) {
      const spot = engine.findSpot(plan, out.items, battery);
      if (!spot) { couldNotFit.push(productName(battery)); break; }
      out.items.push({ pid: battery.id, x: spot.x, y: spot.y, rot: spot.rot ?? 0 });
      have++;
    }
  }

  const sized = engine.sizePower(out, sun, { roofMaxW });
  const charger = sized?.charger;
  if (charger && !charger.included && pos(charger.recommend)) {
    const isCharger = (pid) => engine.product(pid)?.need === 'charger';
    const pid = pidOf(charger.product) ?? out.fixtures.find(isCharger) ?? DEFAULT_CHARGER;
    let have = out.fixtures.filter(isCharger).length;
    while (have < charger.recommend) { out.fixtures.push(pid); have++; }
  }
  return { fill: out, couldNotFit };
}

// Furnishes one home. host: floorPlan(uid) and roofWatts(uid, panelId)
// (promises), fillOf(uid), rackSpot(uid, n, product), saveFill(uid, fill,
// direct), toast(text). place: {name, lat, lon} or null; sun: the engine's sun
// data or null; direct (or a function asked when saving): the fill joins the
// caller's undo step.
// Answers {fill, couldNotFit}, or null when nothing was furnished.
export async function furnishHome(host, engine, { uid, place = null, sun = null, people = 1, direct = false }) {
  if (!engine) return null;
  const plan = await host.floorPlan(uid);
  if (!plan) {
    host.toast(NO_PLAN_TEXT);
    return null;
  }
  const roofMaxW = Math.max(0, Number(await host.roofWatts(uid, REFERENCE_PANEL)) || 0);
  const filled = engine.autoFill(plan, copyFill(host.fillOf(uid)), sun, roofMaxW, place);
  const grown = growForHousehold(filled.fill, { engine, plan, sun, people, roofMaxW });
  // Panels beyond the roof stand on a ground rack at the lot's spot for that
  // many panels, looked for afresh on every furnishing.
  if (grown.fill.solar) delete grown.fill.solar.ground;
  keepRack(grown.fill, roofMaxW, (n, panel) => host.rackSpot(uid, n, panel), (pid) => engine.product(pid));
  const couldNotFit = [...(filled.couldNotFit ?? []), ...grown.couldNotFit];
  host.saveFill(uid, grown.fill, typeof direct === 'function' ? direct() : direct);
  if (couldNotFit.length) host.toast(didntFitText(couldNotFit));
  return { fill: grown.fill, couldNotFit };
}

// Until the interior engine exists nothing is placed inside a home: no fill is
// made up. What can be done honestly is the household's power outside, with
// catalogue things on the lot, sized the same way (the home's own daily load
// from the catalogue plus the devices, two days of battery at the usable
// share, panels at the county's sun-hours). No county sun figure: nothing.
export const STANDIN_PANEL = 'panel200';
// Stacked power stations while four cover the need, else home batteries.
export const STANDIN_BATTERIES = Object.freeze(['delta3plus', 'powerwall']);
export const STANDIN_MAX_STACK = 4;

// item(id): the catalogue item. Answers [{id, count}] to place.
export function standInPower({ homeWh = 0, people = 1, psh = null, item }) {
  if (!pos(psh)) return [];
  const wh = Math.max(0, Number(homeWh) || 0) + devicesWh(people);
  const panel = item(STANDIN_PANEL);
  const out = [];
  const panels = panelsFor(wh, psh, panel?.specs?.watts);
  if (panels) out.push({ id: STANDIN_PANEL, count: panels });
  const units = STANDIN_BATTERIES.map((id) => ({ id, count: batteryUnits(0, wh, item(id)?.specs?.wh) }))
    .filter((b) => b.count > 0);
  const battery = units.find((b) => b.count <= STANDIN_MAX_STACK) ?? units[units.length - 1];
  if (battery) out.push(battery);
  return out;
}
