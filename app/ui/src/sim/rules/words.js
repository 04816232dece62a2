// How the warnings write names and distances. Pure.

export const M_PER_FT = 0.3048;
export const ft = (n) => n * M_PER_FT;

const metres = (m) => (m < 9.95 ? m.toFixed(1) : String(Math.round(m)));

// "<ft> ft (<m> m)": whole feet, metres with one decimal below 9.95 m.
export function lengthText(m, roundFeet = Math.round) {
  return `${roundFeet(Number((m / M_PER_FT).toFixed(6)))} ft (${metres(m)} m)`;
}

// How far one thing is from another, as the rule texts say it.
export function distanceWords(m) {
  return m < 0.15 ? 'right up against' : `${lengthText(m, Math.floor)} from`;
}

const BRAND_PREFIXES = ["nature's head", 'homebiogas', 'tumbleweed', 'ecoflow', 'renogy', 'jackery', 'bluetti', 'goal zero',
  'gosun', 'camplux', 'trelino', 'puxin', 'luggable loo'];

const upperFirst = (s) => (s ? s[0].toUpperCase() + s.slice(1) : s);
export { upperFirst };

// The short name used inside a sentence: "the shed cabin", "Nature's Head".
export function shortName(name) {
  let s = String(name ?? '').trim();
  s = s.replace(/\s*\([^)]*\)/g, '');
  s = s.replace(/\s+(w\/|with\b).*$/i, '');
  s = s.replace(/,(?!\d{3}\b).*$/, '');
  s = s.replace(/^(\S+) \+ /, '$1 and ');
  s = s.replace(/\s+\d[\d.,]*\s*(?:[×x]\s*\d[\d.,]*\s*)?(ft|gal|m|in|lb|W|kW|Wh|kWh|cu ft)?\.?$/i, '');
  s = s.replace(/\s+\d[\d.,]*\s*[×x]\s*\d[\d.,]*$/, '').trim();
  if (!s) return String(name ?? '');
  const first = s.split(/\s+/)[0];
  const lower = s.toLowerCase();
  const brand = (first.match(/[A-Z]/g) ?? []).length >= 2 && /[a-z]/.test(first);
  if (brand || BRAND_PREFIXES.some((b) => lower.startsWith(b)) || /^your\b/i.test(s)) return s;
  const words = s.split(/\s+/);
  const acronym = /^[A-Z0-9]{2,}\b/.test(words[0]);
  const twoCaps = words.length > 1 && /^[A-Z]/.test(words[0]) && /^[A-Z]/.test(words[1]);
  return `the ${acronym || twoCaps ? s : s[0].toLowerCase() + s.slice(1)}`;
}

// A list as "a", "a and b", "a, b and c".
export function joinAnd(list) {
  if (list.length <= 1) return list.join('');
  return `${list.slice(0, -1).join(', ')} and ${list[list.length - 1]}`;
}

const PROPER = ['Virginia', 'American', "Cooper's", "Swainson's", "Harris's", 'Canada'];

function plural(name) {
  if (/fox$|lynx$/.test(name)) return `${name}es`;
  if (/wolf$/.test(name)) return name.replace(/wolf$/, 'wolves');
  if (/s$/.test(name)) return name;
  return `${name}s`;
}

// Up to five distinct predator names, lower-cased but for the proper
// adjectives, pluralised, joined and capitalised: "Red foxes, raccoons and …".
export function predatorNames(names) {
  const seen = [];
  for (const n of names ?? []) {
    if (typeof n !== 'string' || !n.trim()) continue;
    let s = n.trim().toLowerCase();
    for (const p of PROPER) s = s.replace(new RegExp(`\\b${p.toLowerCase().replace(/'/g, "'")}`, 'g'), p);
    s = plural(s);
    if (!seen.includes(s)) seen.push(s);
    if (seen.length === 5) break;
  }
  return upperFirst(joinAnd(seen));
}

// "about 3½ hours": rounded to half hours.
export function hoursText(h) {
  const half = Math.round(h * 2) / 2;
  const whole = Math.floor(half);
  const text = half % 1 ? `${whole || ''}½` : String(whole);
  return `about ${text} ${half === 1 ? 'hour' : 'hours'}`;
}
