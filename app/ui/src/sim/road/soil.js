// The soil at the land pin from USDA NRCS Soil Data Access (the "soil"
// service setting), and advice from a home soil test or the survey.
import { serviceAddress } from '../lot/services.js';

export const SOIL_SOURCE = Object.freeze({ label: 'USDA NRCS Soil Data Access', url: '' });

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const validPin = (pin) => pin !== null && typeof pin === 'object' && fin(pin.lat) && fin(pin.lon)
  && Math.abs(pin.lat) <= 90 && Math.abs(pin.lon) <= 180;

// The query for the map unit at a point, its major components and each
// one's surface horizon and texture, largest component first. Only finite
// numbers reach the text.
export function soilQuery(lat, lon) {
  if (!fin(lat) || !fin(lon) || Math.abs(lat) > 90 || Math.abs(lon) > 180) return null;
  const point = `POINT(${lon.toFixed(6)} ${lat.toFixed(6)})`;
  return [
    'SELECT mu.muname, c.compname, c.comppct_r, c.drainagecl, h.ph1to1h2o_r, h.om_r, h.sandtotal_r, h.silttotal_r, h.claytotal_r, tg.texdesc',
    `FROM SDA_Get_Mukey_from_intersection_with_WktWgs84('${point}') AS k`,
    'INNER JOIN mapunit AS mu ON mu.mukey = k.mukey',
    "INNER JOIN component AS c ON c.mukey = mu.mukey AND c.majcompflag = 'Yes'",
    'LEFT JOIN chorizon AS h ON h.cokey = c.cokey AND h.hzdept_r = 0',
    "LEFT JOIN chtexturegrp AS tg ON tg.chkey = h.chkey AND tg.rvindicator = 'Yes'",
    'ORDER BY c.comppct_r DESC',
  ].join(' ');
}

const FIELDS = Object.freeze([
  ['muname', 'text'], ['compname', 'text'], ['pct', 'num'], ['drainage', 'text'], ['ph', 'num'], ['om', 'num'],
  ['sand', 'num'], ['silt', 'num'], ['clay', 'num'], ['texture', 'text'],
]);

// SoilRow list from the answer: the first row (column names) skipped, empty
// values as null, a component name seen before dropped.
export function soilRows(answer) {
  const table = Array.isArray(answer?.Table) ? answer.Table : [];
  const seen = new Set();
  const out = [];
  for (const raw of table.slice(1)) {
    if (!Array.isArray(raw)) continue;
    const row = {};
    FIELDS.forEach(([key, kind], i) => {
      const v = raw[i];
      if (v === null || v === undefined || v === '') row[key] = null;
      else if (kind === 'num') row[key] = fin(Number(v)) ? Number(v) : null;
      else row[key] = String(v);
    });
    const name = (row.compname ?? '').toLowerCase();
    if (seen.has(name)) continue;
    seen.add(name);
    out.push(row);
  }
  return out;
}

const cache = new Map();

// A promise of the SoilRow list at a pin {lat, lon}, cached by the pin to
// five decimals; a failure is forgotten. A pin that is not a pair of finite
// coordinates sends nothing and answers null.
export function soilAt(pin, { fetch: fetchFn = globalThis.fetch, base } = {}) {
  if (!validPin(pin)) return Promise.resolve(null);
  const query = soilQuery(pin.lat, pin.lon);
  const key = `${pin.lat.toFixed(5)},${pin.lon.toFixed(5)}`;
  if (cache.has(key)) return cache.get(key);
  const p = (async () => {
    const at = base ?? (await serviceAddress('soil'));
    if (!at) throw new Error('the soil lookup is off');
    const res = await fetchFn(`${at}/Tabular/post.rest`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ query, format: 'JSON+COLUMNNAME' }),
    });
    if (!res.ok) throw new Error(`Soil Data Access ${res.status}`);
    const text = await res.text();
    return soilRows(text.trim() ? JSON.parse(text) : {});
  })();
  cache.set(key, p);
  p.catch(() => { if (cache.get(key) === p) cache.delete(key); });
  return p;
}

export function forgetSoil() { cache.clear(); }

const cap = (s) => (s ? s[0].toUpperCase() + s.slice(1) : s);

// "Silt loam, well drained, pH about 6.4, 2.5% organic matter".
export function soilSummary(row) {
  if (!row) return '';
  return [
    row.texture ? cap(row.texture) : row.compname,
    row.drainage ? row.drainage.toLowerCase() : null,
    fin(row.ph) ? `pH about ${row.ph.toFixed(1)}` : null,
    fin(row.om) ? `${row.om}% organic matter` : null,
  ].filter(Boolean).join(', ');
}

// Advice [{title, text}] from the typed test {ph, om}, else the survey row.
export function soilAdvice(test, row) {
  const num = (v) => (v === null || v === undefined || v === '' ? null : fin(Number(v)) ? Number(v) : null);
  const ph = num(test?.ph);
  const om = num(test?.om) ?? num(row?.om);
  const out = [];
  if (ph === null) {
    const survey = num(row?.ph);
    out.push({
      title: 'pH: test first',
      text: `No lime or sulfur until you have a test.${survey !== null ? ` The survey's pH of about ${survey.toFixed(1)} is typical for the area, not your yard.` : ''} Most garden plants do best around pH 6.5.`,
    });
  } else if (ph < 6) {
    out.push({ title: `pH ${ph}: on the acid side`, text: 'Spread garden limestone at the rate the lab report gives. Blueberries like it acid: give them their own bed.' });
  } else if (ph > 7) {
    out.push({ title: `pH ${ph}: on the alkaline side`, text: 'Work in elemental sulfur at the rate the lab report gives; never aluminum sulfate.' });
  } else {
    out.push({ title: `pH ${ph}: fine for most crops`, text: 'Keep it there with compost; no lime or sulfur needed.' });
  }
  out.push({
    title: om !== null ? `Organic matter ${om}%: keep building it` : 'Organic matter: build it every year',
    text: 'Add compost, keep the soil mulched and sow cover crops over winter.',
  });
  if (/poorly/i.test(row?.drainage ?? '')) {
    out.push({ title: 'Stays wet', text: 'The survey says the soil drains poorly here: grow in raised beds.' });
  }
  out.push({ title: 'Broadfork, not a yearly tiller', text: 'Loosen the beds with a broadfork and leave the soil life and structure in place.' });
  out.push({ title: 'Biochar, with care', text: 'Charge biochar with compost before it goes in, and add a little at a time.' });
  return out;
}
