// The county card's tile groups, read off the pack's county record. A figure
// the pack does not hold has the value null and shows as not on file; it is
// never filled in from anything else. Pure.
import { fmtUsd, fmtInt } from '../../needs/ondrel.js';
import { zoningStatusLabel, isVerifiedStatus } from '../../../county/layers.js';
import { propertyTaxRate } from '../../road/savings.js';
import { hazardList } from '../../homes/hazards.js';
import { FT_PER_M } from '../../lot/ground.js';

export const NOT_ON_FILE = 'not on file';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v) => (fin(v) ? v : null);
const oneDecimal = (n) => (Math.round(n * 10) / 10).toLocaleString('en-US');
const pct = (v) => (fin(v) ? `${oneDecimal(v)}%` : null);
const usd = (v) => (fin(v) ? fmtUsd(v) : null);
const whole = (v) => (fin(v) ? fmtInt(v) : null);
const text = (v) => (typeof v === 'string' && v.trim() ? v.trim() : null);

// A yes/no column (1/0 or true/false); anything else is not on file.
function flag(v, yes, no) {
  if (v === true || v === 1 || v === '1') return yes;
  if (v === false || v === 0 || v === '0') return no;
  return null;
}

// A rule status of the pack; an unresearched one is not on file.
const status = (v) => (isVerifiedStatus(v) ? zoningStatusLabel(v) : null);

// Whether a hazard is on the county's list: null when the pack has no list.
function onHazardList(county, word) {
  const raw = county?.hazards;
  if (raw === null || raw === undefined || (typeof raw === 'string' && !raw.trim())) return null;
  const listed = hazardList(county).some((x) => x.toLowerCase().includes(word));
  return { value: listed ? 'Listed hazard' : 'Not listed', level: listed ? 'warn' : 'pass' };
}

// Violent crime per 100,000 against the US rate: fine at or below it, to
// check up to 1.5 times it, a problem above.
export function crimeLevel(rate, us) {
  if (!fin(rate) || !fin(us) || us <= 0) return null;
  if (rate <= us) return 'pass';
  return rate <= us * 1.5 ? 'warn' : 'fail';
}

function crimeTile(county) {
  const rate = num(county?.crime_violent);
  const us = num(county?.crime_violent_us);
  if (rate === null) return { label: 'Violent crime', value: null };
  return {
    label: 'Violent crime',
    value: `${fmtInt(rate)} per 100k`,
    note: us !== null ? `US ${fmtInt(us)}` : null,
    level: crimeLevel(rate, us),
  };
}

function frostTile(county) {
  if (fin(county?.frost_free_days)) return { label: 'Frost-free days', value: fmtInt(county.frost_free_days) };
  if (fin(county?.freeze_months)) return { label: 'Months of frost', value: oneDecimal(county.freeze_months) };
  return { label: 'Frost-free days', value: null };
}

// Sun-hours a day: the county's own figure, else the annual value of the
// sun-hours on flat ground at the county's centre (NASA POWER), once known.
function sunTile(county, sunAnnual) {
  if (fin(county?.solar_kwh_m2_day)) return { label: 'Sun-hours', value: `${county.solar_kwh_m2_day.toFixed(1)} a day` };
  if (fin(sunAnnual) && sunAnnual > 0) return { label: 'Sun-hours', value: `${sunAnnual.toFixed(1)} a day`, note: 'NASA POWER' };
  return { label: 'Sun-hours', value: null };
}

// [{title, tiles: [{label, value (text or null), note?, level?}]}].
// sunAnnual: NASA POWER's annual sun-hours a day, used when the pack has none.
export function countyTiles(county, { sunAnnual = null } = {}) {
  const c = county ?? {};
  const tax = propertyTaxRate(c);
  const fire = onHazardList(c, 'fire');
  const flood = onHazardList(c, 'flood');
  return [
    {
      title: 'Climate',
      tiles: [
        sunTile(c, sunAnnual),
        { label: 'Rain', value: fin(c.rainfall_in) ? `${Math.round(c.rainfall_in)} in` : null },
        { label: 'Snow', value: fin(c.snowfall_in) ? `${Math.round(c.snowfall_in)} in` : null },
        { label: 'Winter lows', value: fin(c.temp_min_f) ? `${Math.round(c.temp_min_f)} °F` : null },
        { label: 'Summer highs', value: fin(c.temp_max_f) ? `${Math.round(c.temp_max_f)} °F` : null },
        frostTile(c),
        { label: 'Hardiness zone', value: text(c.hardiness_zone) ?? (fin(c.hardiness_zone) ? String(c.hardiness_zone) : null) },
        { label: 'Elevation', value: fin(c.elevation) ? `${fmtInt(c.elevation * FT_PER_M)} ft` : null },
        { label: 'Soil', value: text(c.soil_type) },
      ],
    },
    {
      title: 'Money',
      tiles: [
        { label: 'Land per acre', value: usd(c.land_cost_per_acre) },
        { label: 'Property tax', value: tax === null ? null : `${Number((tax * 100).toFixed(2))}%` },
        { label: 'Typical home', value: usd(c.home_value) },
        { label: 'Typical rent', value: fin(c.rent_median) ? `${fmtUsd(c.rent_median)} a month` : null },
        { label: 'Household income', value: usd(c.income_median) },
        { label: 'Unemployment', value: pct(c.unemployment) },
      ],
    },
    {
      title: 'Rules',
      tiles: [
        { label: 'Tiny house on wheels', value: status(c.thow_status) },
        { label: 'Composting toilet', value: status(c.composting_status) },
        { label: 'Smallest home allowed', value: fin(c.min_sq_ft) ? `${fmtInt(c.min_sq_ft)} sq ft` : null },
        { label: 'County zoning', value: flag(c.has_zoning, 'Zoned', 'No zoning') },
        { label: 'Building code', value: flag(c.building_code_enforced, 'Enforced', 'Not enforced') },
      ],
    },
    {
      title: 'Safety',
      tiles: [
        { label: 'Disasters in 10 years', value: whole(c.disasters_10y) },
        { label: 'Wildfire risk', value: fire?.value ?? null, level: fire?.level ?? null },
        { label: 'Flood risk', value: flood?.value ?? null, level: flood?.level ?? null },
        crimeTile(c),
        { label: 'PFAS sites', value: whole(c.pfas_sites) },
        { label: 'Superfund sites', value: whole(c.superfund_sites) },
      ],
    },
    {
      title: 'People',
      tiles: [
        { label: 'Population', value: whole(c.population) },
        { label: 'Density', value: fin(c.pop_density) ? `${fmtInt(c.pop_density)} per sq mi` : null },
        { label: 'Median age', value: fin(c.age_median) ? oneDecimal(c.age_median) : null },
        { label: 'Under 18', value: pct(c.age_under18) },
        { label: 'College degree', value: pct(c.college_degree_pct) },
        { label: 'Vote lean', value: text(c.lean) },
      ],
    },
  ];
}

