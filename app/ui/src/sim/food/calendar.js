// The garden calendar: seed starting, planting, first picking and fall
// sowings of a food plan as yearly all-day events. Pure but for the download.
import { icsCalendar, icsEscape, icsStamp, icsDate, saveCalendar } from '../seasons/ics.js';
import { monthDay, YEAR_DAYS } from '../seasons/frost.js';
import { cropOf, SET_OUT } from './crops.js';

export const range = ([a, b]) => (a === b ? `${a}` : `${a}-${b}`);

const lower = (s) => s.charAt(0).toLowerCase() + s.slice(1);
const round = (n) => Math.round(n);

// The date of a day of the year (brought into 1..365) in this year, or the
// next when it has passed; days are counted in a year without 29 February.
export function nextDate(day, now = new Date()) {
  const { month, day: d } = monthDay(day);
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const date = new Date(now.getFullYear(), month - 1, d);
  return date < today ? new Date(now.getFullYear() + 1, month - 1, d) : date;
}

const amountOf = (p) => (p.where === 'row' ? `${round(p.rowFt)} ft of row` : p.where === 'bag' ? `${p.bags} grow bags` : `${round(p.ft2)} sq ft of bed`);

// [{id, day, summary, description}] of one planting.
export function plantingEvents(p) {
  const crop = cropOf(p.crop);
  if (!crop) return [];
  const out = [];
  if (Number.isFinite(p.sow)) {
    if (crop.indoorsWk && SET_OUT.has(crop.from)) {
      out.push({ id: `${crop.id}-indoors`, day: p.sow - crop.indoorsWk[1] * 7, summary: `Start ${lower(crop.name)} indoors`, description: `${range(crop.indoorsWk)} weeks before setting out.` });
    }
    const verb = SET_OUT.has(crop.from) ? 'Set out' : crop.from === 'pieces' || crop.from === 'cloves' ? 'Plant' : 'Sow';
    out.push({ id: `${crop.id}-plant`, day: p.sow, summary: `${verb} ${crop.name}`, description: `${amountOf(p)}, ${p.plants} plants, ${range(crop.inRow)} in apart.` });
    if (!crop.perennial && Array.isArray(p.harvest)) {
      out.push({ id: `${crop.id}-pick`, day: p.harvest[0], summary: `${crop.name}: start picking`, description: `${range(crop.days)} days from planting.` });
    }
  }
  if (Number.isFinite(p.fallSow)) {
    out.push(crop.id === 'garlic'
      ? { id: `${crop.id}-fall`, day: p.fallSow, summary: 'Plant garlic cloves', description: '1-2 weeks after the first killing frost; harvest next summer.' }
      : { id: `${crop.id}-fall`, day: p.fallSow, summary: `Sow ${lower(crop.name)} for fall`, description: 'For a fall harvest before the hard freezes.' });
  }
  return out;
}

export function gardenCalendar(plan, now = new Date()) {
  const stamp = icsStamp(now);
  const events = (plan?.plantings ?? []).flatMap(plantingEvents).map((ev) => {
    const day = ((((Math.round(ev.day) - 1) % YEAR_DAYS) + YEAR_DAYS) % YEAR_DAYS) + 1;
    const start = nextDate(day, now);
    const end = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 1);
    return [
      `UID:quorvel-garden-${ev.id}@quorvel`,
      `DTSTAMP:${stamp}`,
      `DTSTART;VALUE=DATE:${icsDate(start)}`,
      `DTEND;VALUE=DATE:${icsDate(end)}`,
      'RRULE:FREQ=YEARLY',
      `SUMMARY:${icsEscape(ev.summary)}`,
      `DESCRIPTION:${icsEscape(ev.description)}`,
      'TRANSP:TRANSPARENT',
    ];
  });
  return icsCalendar({ prodId: '-//Quorvel//Garden calendar//EN', name: 'Garden calendar' }, events);
}

export function downloadGardenCalendar(plan, fileName = 'garden-calendar.ics') {
  saveCalendar(gardenCalendar(plan), fileName);
}
