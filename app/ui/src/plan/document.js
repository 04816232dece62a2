// The plan document: the one JSON value that carries the plan out of the
// interface, read by the master-plan template as its data.json.
import { listStates } from '../data/commands.js';
import { pioneerById } from '../pioneers/pioneers.js';
import {
  COMMUNITY_PATHS, GEAR_CATEGORY_ORDER, HOUSEHOLDS, PAYOFF_MONTHS, RENTER_COST, SECTION_IDS, coreItems, countyOnce,
  dwellingLabel, householdSize, isRoadPlan, launchTasks, mustHaveLabel, planChecklist, planMoney, planPhases,
  readDesignDigest, tierById, UNPRICED_NOTES, zoningSummary,
} from './model.js';

// Addresses of the resource links: settings of the build.
export const RESOURCE_LINKS = Object.freeze({
  home: 'https://quorvel.com',
  guides: 'https://quorvel.com/guides',
  harvestHosts: 'https://harvesthosts.com',
  iOverlander: 'https://www.ioverlander.com',
  extension: 'https://www.nifa.usda.gov/land-grant-colleges-and-universities-partner-website-directory',
  ruralDevelopment: 'https://www.rd.usda.gov/programs-services/single-family-housing-programs',
  permaculture: 'https://www.permaculturenews.org',
});

const isNum = (n) => typeof n === 'number' && Number.isFinite(n);
const dp1 = (n) => (isNum(n) ? Math.round(n * 10) / 10 : null);
const whole = (n) => (isNum(n) ? Math.round(n) : null);
const orNull = (v) => (v === undefined ? null : v);

const LONG_DATE = new Intl.DateTimeFormat('en-US', { month: 'long', day: 'numeric', year: 'numeric' });
const MONTH_YEAR = new Intl.DateTimeFormat('en-US', { month: 'long', year: 'numeric' });

export function targetText(target) {
  const m = /^(\d{4})-(\d{2})$/.exec(String(target ?? ''));
  if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return null;
  return MONTH_YEAR.format(new Date(Number(m[1]), Number(m[2]) - 1, 1));
}

export function resourcesFor(plan, primary) {
  const out = [{ label: 'Quorvel', url: RESOURCE_LINKS.home, note: 'Ondrel Map, county guides, community and listings' }];
  if (primary) {
    out.push({ label: `${primary.full_name} guide`, url: RESOURCE_LINKS.guides,
      note: 'Quorvel county guide: every zoning rule we found, with sources' });
  }
  if (isRoadPlan(plan)) {
    out.push({ label: 'Harvest Hosts', url: RESOURCE_LINKS.harvestHosts, note: 'Overnight stays at farms and wineries' });
    out.push({ label: 'iOverlander', url: RESOURCE_LINKS.iOverlander, note: 'Free and cheap camping spots' });
  } else {
    out.push({ label: 'Cooperative Extension', url: RESOURCE_LINKS.extension,
      note: "Your state's land-grant extension office: soil tests, wells, gardens" });
    out.push({ label: 'USDA Rural Development', url: RESOURCE_LINKS.ruralDevelopment, note: 'Rural home loans and repair grants' });
  }
  out.push({ label: 'Permaculture Research Institute', url: RESOURCE_LINKS.permaculture, note: 'Courses and articles' });
  for (const id of plan.why.thinkers.slice(0, 3)) {
    const p = pioneerById(id);
    const link = p?.links?.find((l) => !/wikipedia/i.test(l.label));
    if (link) out.push({ label: link.label, url: link.url, note: p.name });
  }
  return out;
}

export function nextSteps(plan, checklist) {
  const out = [];
  for (const s of SECTION_IDS) {
    for (const item of checklist[s]) {
      if (!item.done) out.push(item.hint ? `${item.text}. ${item.hint}` : item.text);
    }
  }
  const ticks = plan.how.launch ?? {};
  for (const t of launchTasks(plan).filter((x) => ticks[x.id] !== true).slice(0, 3)) {
    out.push(`Launch day ${t.day}: ${t.text}`);
  }
  return out.slice(0, 10);
}

function countyEntry(county, i, stateNames) {
  return {
    fips: county.fips,
    name: county.full_name,
    state: county.state,
    state_name: stateNames.get(county.state) ?? county.state,
    primary: i === 0,
    score: dp1(county.score_overall),
    rank: orNull(county.rank),
    land_cost_per_acre: orNull(county.land_cost_per_acre),
    home_value: orNull(county.home_value),
    rent_median: orNull(county.rent_median),
    income_median: orNull(county.income_median),
    rainfall_in: dp1(county.rainfall_in),
    temp_min_f: dp1(county.temp_min_f),
    temp_max_f: dp1(county.temp_max_f),
    population: orNull(county.population),
    settlement: orNull(county.settlement),
    disasters_10y: orNull(county.disasters_10y),
    pfas_sites: orNull(county.pfas_sites),
    solar_kwh_m2_day: dp1(county.solar_kwh_m2_day),
    zoning: zoningSummary(county).map((z) => ({
      topic: z.topic, label: z.label, status: z.status, status_label: z.statusLabel, level: z.level,
    })),
  };
}

const categoryPlace = (c) => {
  const i = GEAR_CATEGORY_ORDER.indexOf(c);
  return i < 0 ? -1 : i;
};

function whatSection(plan, digest) {
  const math = digest?.math ?? null;
  const lines = digest?.lines ?? [];
  const items = lines
    .filter((l) => !l.owned && Number(l.price) > 0)
    .sort((a, b) => categoryPlace(a.category) - categoryPlace(b.category) || b.price * b.qty - a.price * a.qty)
    .map((l) => ({
      name: l.name, category: l.category, qty: l.qty, price: l.price * l.qty,
      price_high: (isNum(l.priceHigh) ? l.priceHigh : l.price) * l.qty, vendor: orNull(l.vendor),
    }));
  const e = math?.energy;
  const w = math?.water;
  const t = math?.heat;
  return {
    dwelling: dwellingLabel(plan.what.dwelling),
    designed: Boolean(digest?.exists),
    preset: digest?.preset ?? null,
    acres: digest ? digest.acres : null,
    people: digest ? digest.people : null,
    items,
    owned: lines.filter((l) => l.owned && l.category !== 'Landscape').map((l) => l.name),
    extras: (digest?.extras ?? []).map((x) => ({
      name: x.name, price: x.price, price_high: isNum(x.priceHigh) ? x.priceHigh : x.price, system: x.system ?? null,
    })),
    cost_low: math ? math.costLow : null,
    cost_high: math ? math.costHigh : null,
    energy: math ? {
      panel_w: e.panelW, psh: dp1(e.psh), gen_wh: whole(e.genWh), load_wh: whole(e.loadWh),
      storage_wh: whole(e.storageWh), autonomy_days: dp1(e.autonomyDays), status: e.status,
    } : null,
    water: math ? {
      storage_gal: whole(w.storageGal), catch_gal_yr: whole(w.catchGalYr), need_gal_yr: whole(w.needGalYr),
      storage_days: dp1(w.storageDays), source: Boolean(w.source), rainfall: dp1(w.rainfall), status: w.status,
    } : null,
    heat: math ? { tmin: dp1(t.tmin), need_btu: t.needBtu, have_btu: t.haveBtu, status: t.status } : null,
    checks: math ? (math.checks ?? []).map((c) => ({ label: c.label, status: c.status, detail: c.detail })) : [],
  };
}

export async function buildPlanDocument(plan, today = new Date()) {
  const fetched = await Promise.all(plan.where.shortlist.map((c) => countyOnce(c).then((x) => x, () => null)));
  const counties = fetched.filter(Boolean);
  const primary = counties[0] ?? null;
  let states = [];
  try { states = await listStates(); } catch { states = []; }
  const stateNames = new Map((Array.isArray(states) ? states : []).map((s) => [s.abbr, s.name]));
  let digest = null;
  try { digest = await readDesignDigest(primary, householdSize(plan)); } catch { digest = null; }
  const money = planMoney(plan, digest, primary);
  const phases = planPhases(plan, money, primary, today);
  const checklist = planChecklist(plan, { sim: digest });
  const tier = tierById(plan.how.tier);
  const community = COMMUNITY_PATHS.find((c) => c.id === plan.who.community);
  const progress = {};
  for (const s of SECTION_IDS) {
    const core = coreItems(checklist[s]);
    progress[s] = { done: core.filter((i) => i.done).length, total: core.length };
  }
  const ticks = plan.how.launch ?? {};
  return {
    title: String(plan.title ?? '').trim() || 'My Ondrel Plan',
    name: String(plan.name ?? '').trim(),
    date: LONG_DATE.format(today),
    progress,
    why: {
      motives: [...plan.why.motives],
      statement: String(plan.why.statement ?? '').trim(),
      thinkers: plan.why.thinkers.map(pioneerById).filter(Boolean).map((p) => ({
        name: p.name, dates: p.dates, role: p.role, idea: p.idea,
        works: (p.works ?? []).slice(0, 2).map((w) => `${w.title} (${w.year})`),
      })),
    },
    where: {
      must_haves: plan.where.mustHaves.map((id) => ({ id, label: mustHaveLabel(id) })),
      checked_rules: Boolean(plan.where.checkedRules),
      counties: counties.map((c, i) => countyEntry(c, i, stateNames)),
    },
    what: whatSection(plan, digest),
    who: {
      household: HOUSEHOLDS.find((x) => x.id === plan.who.household)?.label ?? null,
      adults: plan.who.adults,
      children: plan.who.children,
      skills: [...plan.who.skills],
      community: community ? { label: community.label, sub: community.sub } : null,
      note: String(plan.who.note ?? '').trim(),
    },
    how: {
      tier: tier ? { label: tier.label, price: tier.price, items: [...tier.items] } : null,
      gear_low: money.gearSource === 'none' ? null : money.gearLow,
      gear_high: money.gearSource === 'none' ? null : money.gearHigh,
      gear_source: money.gearSource,
      land: money.land,
      land_note: { land: 'No land price in this pack', county: 'No county chosen yet' }[money.unpriced] ?? null,
      land_acres: money.landAcres,
      upfront_low: money.upfrontLow,
      upfront_high: money.upfrontHigh,
      savings: plan.how.savings,
      monthly: plan.how.monthly,
      months_to_goal: money.monthsToGoal,
      months_note: money.unpriced ? UNPRICED_NOTES[money.unpriced] : null,
      target: targetText(plan.how.target),
      road_burn: money.monthlyBurn,
      renter: RENTER_COST,
      wage: plan.how.wage,
      payoff: isRoadPlan(plan) && tier && isNum(tier.price) ? Math.round(tier.price / PAYOFF_MONTHS) : null,
      payoff_months: PAYOFF_MONTHS,
      phases: phases.map((p) => ({ name: p.name, when: p.when, items: p.items })),
      launch: launchTasks(plan).map((t) => ({ day: t.day, text: t.text, done: ticks[t.id] === true })),
    },
    checklist: SECTION_IDS.flatMap((s) => checklist[s].map((i) => ({ section: s.toUpperCase(), text: i.text, done: i.done }))),
    next_steps: nextSteps(plan, checklist),
    resources: resourcesFor(plan, primary),
  };
}
