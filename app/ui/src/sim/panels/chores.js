// The design panel's "Chores and roles" section: each member's hours this
// month and roles, the keepers, a week of the current month and the chores
// calendar. Built from nodes.
//
// host: {county, placed() → [{item, owner}], setInputs(patch), toast(text)}.
import { h, clearChildren, appendChildren } from '../../kit/dom.js';
import { coldMonths, monthLabel } from '../seasons/frost.js';
import { planChores, choreWeekday, downloadChoresCalendar, ROLES, roleName, PER_WEEK } from '../people/chores.js';

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const WEEKDAYS = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];
// This month's recurrences a week; yearly chores are not counted.
const THIS_MONTH = { day: PER_WEEK.day, week: PER_WEEK.week, month: PER_WEEK.month, year: 0 };
const hoursText = (h1) => `${h1.toFixed(1).replace(/\.0$/, '')} h/wk`;

// Hours a week of each member counting only the tasks of a month.
export function monthHours(plan, month) {
  const out = Object.fromEntries(plan.people.map((p) => [p.id, 0]));
  for (const t of plan.tasks) if (t.months.includes(month) && t.who in out) out[t.who] += (t.min * THIS_MONTH[t.every]) / 60;
  return out;
}

// The week of a month: {daily, days [{day, tasks}], once}, each task with who.
export function weekOf(plan, month) {
  const now = plan.tasks.filter((t) => t.months.includes(month));
  const days = WEEKDAYS.map((day, i) => ({ day, tasks: now.filter((t) => t.every === 'week' && choreWeekday(t, plan) === i) })).filter((d) => d.tasks.length);
  return { daily: now.filter((t) => t.every === 'day'), days, once: now.filter((t) => t.every === 'month' || t.every === 'year') };
}

export function choresSection(host, inputs = {}, now = new Date()) {
  let state = { ...inputs };
  const root = h('section', { class: 'sim-chores', 'aria-label': 'Chores and roles' });

  function render() {
    const plan = planChores(host.placed?.() ?? [], state, host.county ?? {}, state.names ?? null);
    clearChildren(root);
    root.hidden = !plan.tasks.length;
    if (!plan.tasks.length) return;
    const month = now.getMonth() + 1;
    const nameOf = new Map(plan.people.map((p) => [p.id, p.name]));
    const hours = monthHours(plan, month);
    const most = Math.max(1, ...Object.values(hours));
    const village = plan.keepers.some((k) => k.owner !== null);
    const rolesOf = (id) => plan.keepers.filter((k) => k.who === id).map((k) => roleName(k.role));
    const who = (t) => h('span', { class: 'sim-fine' }, ` (${nameOf.get(t.who) ?? ''})`);
    const task = (t) => h('li', null, t.title, who(t));
    const week = weekOf(plan, month);
    const cold = coldMonths(host.county ?? {}).cold;

    appendChildren(root, [
      h('p', null, 'What keeps each system running, shared out so no one carries it all. Kids only get small, safe jobs (no stoves, axes, wiring or milking), up to about 3 hours a week. Times are estimates; swap jobs around as you learn what works.'),
      h('div', { class: 'sim-chores-people' }, plan.people.map((p) => {
        const roles = rolesOf(p.id);
        return h('div', { class: 'sim-chores-person' },
          h('input', { type: 'text', value: p.name, maxLength: 40, 'aria-label': `Name of ${p.name}`, onChange: (e) => {
            state = { ...state, names: { ...(state.names ?? {}), [p.id]: e.target.value.slice(0, 40) } };
            host.setInputs?.({ names: state.names });
            render();
          } }),
          h('span', { class: 'sim-bar-track' }, h('span', { class: 'sim-bar-fill', style: { width: `${Math.round((hours[p.id] / most) * 100)}%` } })),
          h('span', null, hoursText(hours[p.id])),
          h('span', { class: 'sim-fine' }, roles.length ? roles.join(', ') : p.kid ? 'Helper' : ''));
      })),
      h('h4', null, 'Roles'),
      h('ul', { class: 'sim-chores-roles' }, plan.keepers.map((k) => {
        const role = ROLES.find((r) => r.id === k.role);
        return h('li', null, h('strong', null, role.name), village ? ` · ${k.owner ?? 'shared'}` : '', ` · ${nameOf.get(k.who) ?? ''}`,
          h('span', { class: 'sim-fine' }, ` ${role.what} · ${hoursText(k.hours)}`));
      })),
      h('h4', null, `A week in ${MONTHS[month - 1]}`),
      week.daily.length ? [h('h5', null, 'Every day'), h('ul', null, week.daily.map(task))] : null,
      week.days.map((d) => [h('h5', null, d.day), h('ul', null, d.tasks.map(task))]),
      week.once.length ? [h('h5', null, 'Once this month'), h('ul', null, week.once.map(task))] : null,
      h('p', { class: 'sim-fine' }, cold.length
        ? `Cold months here: ${cold.map(monthLabel).join(', ')}. Stove and firewood jobs follow them; garden jobs follow the growing months.`
        : 'No freezing months here, so the garden runs all year.'),
      h('button', { type: 'button', class: 'sim-btn', onClick: () => {
        downloadChoresCalendar(plan);
        host.toast?.('Calendar file saved. Open it to add the chores to your calendar.');
      } }, 'Add to my calendar (.ics)'),
      h('p', { class: 'sim-fine' }, 'Works with Google, Apple and Outlook calendars.')]);
  }

  render();
  return root;
}
