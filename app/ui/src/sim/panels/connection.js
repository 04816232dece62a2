// The connection card of the inspector: for the selected thing, what feeds it
// and what it feeds for power, water, gas and greywater, whether supply covers
// demand, and what to add when it does not.
import { ioOf } from '../catalog/catalog.js';
import { rolesOf } from '../joins/roles.js';
import { ASSUMED_PSH, ASSUMED_RAIN_IN } from '../needs/ondrel.js';

const pos = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

// Whole with separators from 100, whole from 10, one decimal from 1, two below.
export function fmtNum(v) {
  const n = Number.isFinite(v) ? v : 0;
  const a = Math.abs(n);
  if (a >= 100) return Math.round(n).toLocaleString('en-US');
  if (a >= 10) return String(Math.round(n));
  if (a >= 1) return String(Math.round(n * 10) / 10);
  return String(Math.round(n * 100) / 100);
}

const flowLine = (list, flow) => list.find((l) => l.flow === flow);

export function generation(item, psh, watts) {
  const w = pos(watts) || pos(item?.specs?.watts);
  return w * psh * 0.75 + pos(item?.specs?.windWhDay);
}
export function elecUse(item) {
  return pos(item?.specs?.loadWhDay) || pos(flowLine(ioOf(item).inputs, 'electricity')?.perDay);
}
export function waterUse(item) {
  const l = flowLine(ioOf(item).inputs, 'water');
  const n = pos(l?.perDay);
  return /per fill/i.test(l?.unit ?? '') ? n / 7 : n;
}
export function gasUse(item) {
  const l = flowLine(ioOf(item).inputs, 'gas');
  if (!l) return 0;
  return !l.unit || /lb\/day/i.test(l.unit) ? pos(l.perDay) : 0.3;
}
export function propaneHeld(item) {
  if (item?.builder === 'propane') return 500 * 0.8 * 4.24;
  return pos(flowLine(ioOf(item).outputs, 'gas')?.perDay) || 20;
}
export const greyOut = (item) => pos(flowLine(ioOf(item).outputs, 'greywater')?.perDay);
export const roofRain = (item, rainIn) => (pos(item?.specs?.roofM2) * 10.764 * rainIn * 0.623) / 365;

const plural = (n, word) => `${word}${n === 1 ? '' : 's'}`;

export function connectionCards(uid, context) {
  const { items, joins = [] } = context;
  const psh = pos(context.psh) || ASSUMED_PSH;
  const rainIn = pos(context.rainIn) || ASSUMED_RAIN_IN;
  const rated = (u) => pos(context.rated?.(u));
  const item = items.get(uid);
  if (!item) return [];
  const roles = rolesOf(item);
  const nameOf = (u) => items.get(u)?.name ?? 'thing';
  const node = (u, extra = {}) => ({ uid: u, name: nameOf(u), icon: null, qty: '', state: 'ok', ...extra });
  const joinNode = (j, u, extra) => node(u, { join: j.id, hand: Boolean(j.manual), ...extra });
  const of = (kind, side, u) => joins.filter((j) => j.kind === kind && j[side] === u);
  const me = node(uid);
  const cards = [];

  // ---- electricity ----
  const storeCard = (s) => {
    const store = items.get(s);
    const ins = of('pv', 'to', s);
    const outs = of('cord', 'from', s);
    const own = pos(store?.specs?.wh) > 0 ? generation(store, psh, rated(s)) : 0;
    const inside = rolesOf(store).dwelling || store?.category === 'Vehicles' ? elecUse(store) : 0;
    const supply = own + ins.reduce((t, j) => t + generation(items.get(j.from), psh, rated(j.from)), 0);
    let balance = supply - inside;
    const loads = outs.map((j) => {
      const use = elecUse(items.get(j.to));
      const got = Math.min(use, Math.max(0, balance));
      balance -= use;
      return { j, use, got };
    });
    const need = inside + loads.reduce((t, l) => t + l.use, 0);
    const short = Math.max(0, need - supply);
    let x = 0, k = 0, best = -1;
    for (const j of ins) {
      const g = generation(items.get(j.from), psh, rated(j.from));
      if (g > best) { best = g; x = rated(j.from) || pos(items.get(j.from)?.specs?.watts); k = pos(items.get(j.from)?.specs?.watts); }
    }
    const size = x > 0 && x <= 600 ? x : 400;
    const yieldOne = size * psh * 0.75 * (x > 0 && k > 0 ? k / x : 1);
    const panels = short > 0 ? Math.ceil(short / yieldOne) : 0;
    const covered = loads.filter((l) => l.got >= l.use).length;
    const wh = pos(store?.specs?.wh);
    let tone, say;
    const addText = `add ${panels} × ${fmtNum(size)} W ${plural(panels, 'panel')}`;
    if (!ins.length && !outs.length && !own) {
      tone = 'info'; say = 'Nothing connected yet: connect panels to charge it and things to power.';
    } else if (!ins.length && !own) {
      tone = 'warn';
      const days = need > 0 ? ` for ${fmtNum(wh / need)} days` : '';
      say = `Nothing charges it. A full charge runs ${loads.length > 1 ? 'these' : 'this'}${days}; connect a solar panel to keep it going.`;
    } else if (!loads.length && !inside) {
      tone = 'info'; say = `Takes in about ${fmtNum(supply)} Wh a day; nothing draws from it yet.`;
    } else if (short <= 0) {
      tone = 'ok';
      const what = loads.length > 1 ? `all ${loads.length}` : loads.length ? 'it' : 'everything inside';
      say = `Powers ${what} with ${fmtNum(supply - need)} Wh a day to spare.`;
    } else {
      tone = 'short';
      const shortLoads = loads.filter((l) => l.got < l.use);
      const insideShort = inside > supply;
      const first = insideShort ? 'What it uses inside' : shortLoads.length ? nameOf(shortLoads[0].j.to) : 'The next one';
      const more = shortLoads.length - (insideShort ? 0 : 1);
      say = `Powers ${covered} of ${loads.length}. ${first}${more > 0 ? ` and ${more} more` : ''}${more > 0 ? ' need' : ' needs'} ${fmtNum(short)} Wh a day more: ${addText}.`;
    }
    const chip = !ins.length && !outs.length ? 'Not connected' : !ins.length && !own ? 'No charging'
      : short > 0 ? `${covered}/${loads.length} powered` : loads.length ? `${loads.length}/${loads.length} powered` : 'Charging';
    return {
      flow: 'electricity', title: 'Power', tone, say, chip, add: ['in', 'out'], me: node(s),
      ins: ins.map((j) => joinNode(j, j.from, { qty: `${fmtNum(generation(items.get(j.from), psh, rated(j.from)))} Wh/day` })),
      outs: loads.map((l) => joinNode(l.j, l.j.to, {
        qty: `${fmtNum(l.use)} Wh/day`, state: l.got >= l.use && (ins.length || own) ? 'ok' : l.got > 0 || !(ins.length || own) ? 'part' : 'short',
      })),
      short, size, panels, supply,
    };
  };
  if (roles.store) cards.push(storeCard(uid));
  else if (roles.pv) {
    const j = of('pv', 'from', uid)[0];
    const g = generation(item, psh, rated(uid));
    if (j) {
      const c = storeCard(j.to);
      cards.push({ ...c, me, say: `Sends about ${fmtNum(g)} Wh a day to the ${nameOf(j.to)}. ${c.say}`, ins: [node(null, { name: 'Sun', qty: `${fmtNum(psh)} h` })], outs: [joinNode(j, j.to)], add: [] });
    } else {
      cards.push({ flow: 'electricity', title: 'Power', tone: 'warn', chip: 'Not connected', say: `Makes about ${fmtNum(g)} Wh a day here, but nothing stores it: connect a battery.`, add: ['out'], me, ins: [node(null, { name: 'Sun', qty: `${fmtNum(psh)} h` })], outs: [] });
    }
  } else if (roles.load) {
    const use = elecUse(item);
    const j = of('cord', 'to', uid)[0];
    if (j) {
      const c = storeCard(j.from);
      const mine = c.outs.find((o) => o.uid === uid);
      const shortfall = mine && mine.state !== 'ok' ? c.short : 0;
      const tone = shortfall > 0 ? 'short' : 'ok';
      const say = tone === 'ok' ? `Gets its ${fmtNum(use)} Wh a day from the ${nameOf(j.from)}.`
        : `The ${nameOf(j.from)} comes up ${fmtNum(shortfall)} Wh a day short for this: add ${c.panels} × ${fmtNum(c.size)} W ${plural(c.panels, 'panel')} to it.`;
      cards.push({ flow: 'electricity', title: 'Power', tone, say, chip: tone === 'ok' ? 'Balanced' : 'Short', add: [], me: node(uid, { qty: `${fmtNum(use)} Wh/day` }), ins: [joinNode(j, j.from)], outs: [] });
    } else {
      cards.push({ flow: 'electricity', title: 'Power', tone: 'warn', chip: 'Not connected', say: `Needs about ${fmtNum(use)} Wh a day and isn't connected to a battery.`, add: ['in'], me, ins: [], outs: [] });
    }
  }

  // ---- water ----
  const bankOf = (t) => {
    const seen = new Set([t]);
    const todo = [t];
    while (todo.length) {
      const u = todo.pop();
      for (const j of joins) {
        if (j.kind !== 'link' || (j.from !== u && j.to !== u)) continue;
        const o = j.from === u ? j.to : j.from;
        if (!seen.has(o)) { seen.add(o); todo.push(o); }
      }
    }
    return [...seen];
  };
  const tankCard = (t) => {
    const bank = bankOf(t);
    const inBank = (u) => bank.includes(u);
    const gutters = joins.filter((j) => j.kind === 'gutter' && inBank(j.to));
    const hoses = joins.filter((j) => j.kind === 'hose' && inBank(j.from));
    const perRoof = new Map();
    for (const g of gutters) perRoof.set(g.from, (perRoof.get(g.from) ?? 0) + 1);
    const rain = gutters.reduce((s, g) => s + roofRain(items.get(g.from), rainIn) / perRoof.get(g.from), 0);
    const use = hoses.reduce((s, j) => s + waterUse(items.get(j.to)), 0);
    const gal = bank.reduce((s, u) => s + pos(items.get(u)?.specs?.gallons), 0);
    const heldText = `${bank.length > 1 ? `The bank of ${bank.length} holds` : 'Holds'} ${fmtNum(gal)} gal`;
    let tone, say;
    if (!gutters.length && !hoses.length) { tone = 'info'; say = `${heldText}. Nothing fills it or draws from it yet.`; }
    else if (gutters.length && hoses.length && use <= rain) {
      tone = 'ok';
      say = `Rain brings about ${fmtNum(rain)} gal a day; ${hoses.length > 1 ? 'these use' : 'this uses'} ${fmtNum(use)}. ${heldText}: ${fmtNum(gal / Math.max(0.1, use))} days through a dry spell.`;
    } else if (gutters.length && hoses.length) {
      tone = 'short';
      say = `Uses ${fmtNum(use)} gal a day but rain brings only ${fmtNum(rain)}: short ${fmtNum(use - rain)} a day. A full tank lasts ${fmtNum(gal / Math.max(0.1, use - rain))} days; add roof, another tote, or haul water.`;
    } else if (gutters.length) { tone = 'info'; say = `Rain brings about ${fmtNum(rain)} gal a day on average. ${heldText}.`; }
    else {
      tone = 'warn';
      say = `Nothing fills it: ${heldText.charAt(0).toLowerCase()}${heldText.slice(1)}${use > 0 ? `, enough for ${fmtNum(gal / use)} days of use` : ''}. Put it by a roof, or connect one.`;
    }
    return {
      flow: 'water', title: 'Water', tone, say, add: ['in', 'out'], me: node(t, { qty: `${fmtNum(gal)} gal` }),
      ins: gutters.map((j) => joinNode(j, j.from, { qty: `${fmtNum(roofRain(items.get(j.from), rainIn) / perRoof.get(j.from))} gal/day` })),
      outs: hoses.map((j) => joinNode(j, j.to, { qty: `${fmtNum(waterUse(items.get(j.to)))} gal/day`, state: tone === 'short' ? 'part' : 'ok' })),
      hasJoins: gutters.length + hoses.length > 0,
    };
  };
  if (roles.tank) cards.push(tankCard(uid));
  if (roles.roof || of('gutter', 'from', uid).length) {
    const gs = of('gutter', 'from', uid);
    const m2 = pos(item.specs?.roofM2);
    const start = `Its ${fmtNum(m2)} m² (${fmtNum(m2 * 10.764)} sq ft) roof`;
    const gal = roofRain(item, rainIn);
    cards.push(gs.length
      ? { flow: 'water', title: 'Rain', tone: 'ok', me, ins: [node(null, { name: 'Rain', qty: `${fmtNum(rainIn)} in/yr` })], outs: gs.map((j) => joinNode(j, j.to)), add: ['out'], hasJoins: true,
        say: `${start} sheds about ${fmtNum(gal)} gal a day on average (${fmtNum(rainIn)} in a year) into ${gs.length > 1 ? `${gs.length} tanks` : 'the tank'}.` }
      : { flow: 'water', title: 'Rain', tone: 'info', me, ins: [node(null, { name: 'Rain', qty: `${fmtNum(rainIn)} in/yr` })], outs: [], add: ['out'],
        say: `${start} could catch about ${fmtNum(gal)} gal a day: set a tote by the back wall, or connect one.` });
  }
  if (roles.waterUse && !roles.tank) {
    const use = waterUse(item);
    const j = of('hose', 'to', uid)[0];
    if (j) {
      const t = tankCard(j.from);
      cards.push({ ...t, me: node(uid, { qty: `${fmtNum(use)} gal/day` }), ins: [joinNode(j, j.from)], outs: [], add: [], say: `Gets ${fmtNum(use)} gal a day from the ${nameOf(j.from)}. ${t.say}` });
    } else {
      cards.push({ flow: 'water', title: 'Water', tone: 'warn', say: `Needs about ${fmtNum(use)} gal a day and has no water connected.`, add: ['in'], me, ins: [], outs: [] });
    }
  }

  // ---- gas ----
  const isGasJoin = (j) => j.kind === 'gas' || j.kind === 'gasline';
  if (roles.gasSrc) {
    const outs = joins.filter((j) => isGasJoin(j) && j.from === uid);
    const big = item.builder === 'propane';
    const held = propaneHeld(item);
    const refill = node(null, { name: 'Refill', qty: big ? 'truck delivery' : 'swap or refill' });
    if (outs.length) {
      const total = outs.reduce((s, j) => s + gasUse(items.get(j.to)), 0);
      const days = total > 0 ? held / total : 0;
      const tone = total > 0 && days < 14 ? 'warn' : 'ok';
      const lasts = total > 0 ? `: a full ${big ? 'tank' : 'cylinder'} lasts about ${fmtNum(days)} days` : '';
      cards.push({ flow: 'gas', title: 'Gas', tone, me, ins: [refill], outs: outs.map((j) => joinNode(j, j.to, { qty: `${fmtNum(gasUse(items.get(j.to)))} lb/day` })), add: ['out'], hasJoins: true,
        say: `${outs.length > 1 ? 'These use' : 'It uses'} about ${fmtNum(total)} lb a day${lasts}.` });
    } else {
      cards.push({ flow: 'gas', title: 'Gas', tone: 'info', me, ins: [refill], outs: [], add: ['out'], say: `Holds about ${fmtNum(held)} lb of propane; nothing draws from it yet.` });
    }
  } else if (roles.gasUse) {
    const j = joins.find((x) => isGasJoin(x) && x.to === uid);
    const lb = gasUse(item);
    cards.push(j
      ? { flow: 'gas', title: 'Gas', tone: 'ok', me, ins: [joinNode(j, j.from)], outs: [], add: [], hasJoins: true, say: `Burns about ${fmtNum(lb)} lb a day from the ${nameOf(j.from)}.` }
      : { flow: 'gas', title: 'Gas', tone: 'warn', me, ins: [], outs: [], add: ['in'], say: `Burns about ${fmtNum(lb)} lb of propane a day and has no gas connected.` });
  }

  // ---- greywater ----
  if (roles.greySink) {
    const ins = of('drain', 'to', uid);
    const gal = ins.reduce((s, j) => s + greyOut(items.get(j.from)), 0);
    cards.push(ins.length
      ? { flow: 'greywater', title: 'Greywater', tone: 'ok', me, ins: ins.map((j) => joinNode(j, j.from)), outs: [], add: ['in'], hasJoins: true, say: `Takes about ${fmtNum(gal)} gal a day of greywater and puts it to work on the soil.` }
      : { flow: 'greywater', title: 'Greywater', tone: 'info', me, ins: [], outs: [], add: ['in'], say: 'Nothing drains to it yet.' });
  } else if (roles.grey) {
    const j = of('drain', 'from', uid)[0];
    const gal = greyOut(item);
    cards.push(j
      ? { flow: 'greywater', title: 'Greywater', tone: 'ok', me, ins: [], outs: [joinNode(j, j.to)], add: [], hasJoins: true, say: `Its ${fmtNum(gal)} gal a day of greywater drains to the ${nameOf(j.to)}.` }
      : { flow: 'greywater', title: 'Greywater', tone: 'warn', me, ins: [], outs: [], add: ['out'], say: `Lets out about ${fmtNum(gal)} gal a day of greywater with nowhere to go: add a mulch basin or fruit trees.` });
  }

  for (const c of cards) {
    const joined = c.hasJoins ?? (c.ins.some((n) => n.join) || c.outs.some((n) => n.join));
    if (!c.chip) c.chip = c.tone === 'short' ? 'Short' : c.tone === 'warn' ? (joined ? 'Check' : 'Not connected')
      : c.tone === 'info' ? (joined ? 'OK' : 'Not connected') : 'Balanced';
    delete c.hasJoins;
  }
  return cards;
}

// The card shown: the preferred flow's, else the first short one, else the first.
export function shownCard(cards, preferredFlow) {
  return cards.find((c) => c.flow === preferredFlow) ?? cards.find((c) => c.tone === 'short') ?? cards[0] ?? null;
}

export const CHART = Object.freeze({ width: 420, cols: [52, 210, 368], gap: 54, edge: [21, 29], period: 2.6, stagger: 0.37 });

// Node centres of a column of n nodes (plus the "+" node when it takes more).
export function chartLayout(card) {
  const inN = card.ins.length + (card.add.includes('in') ? 1 : 0);
  const outN = card.outs.length + (card.add.includes('out') ? 1 : 0);
  const height = Math.max(92, CHART.gap * Math.max(inN, outN, 1) + 30);
  const ys = (n) => Array.from({ length: n }, (_, i) => height / 2 + (i - (n - 1) / 2) * CHART.gap);
  return { height, inY: ys(inN), outY: ys(outN), midY: height / 2 };
}

const SVG = 'http://www.w3.org/2000/svg';
const svg = (tag, attrs = {}) => {
  const el = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
  return el;
};
const el = (tag, cls, text) => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};
const STATE_WORDS = { part: ' · partly covered', short: ' · not covered' };

// The chart of one card with tabs for the others; built from nodes, names as
// text. actions: {select(uid), detach(joinId), connect(side), thumbOf(node)}.
export function connectionChart(cards, preferredFlow, actions = {}) {
  const wrap = el('div', 'sim-conn');
  const card = shownCard(cards, preferredFlow);
  if (!card) return wrap;
  if (cards.length > 1) {
    const tabs = el('div', 'sim-conn-tabs');
    tabs.setAttribute('role', 'tablist');
    cards.forEach((c) => {
      const b = el('button', `sim-conn-tab${c === card ? ' is-on' : ''}`, c.title);
      b.type = 'button';
      b.dataset.flow = c.flow;
      if (c.tone === 'short' || c.tone === 'warn') b.appendChild(el('span', 'sim-conn-dot'));
      b.addEventListener('click', () => { actions.flow?.(c.flow); wrap.replaceWith(connectionChart(cards, c.flow, actions)); });
      tabs.appendChild(b);
    });
    wrap.appendChild(tabs);
  }
  const { height, inY, outY, midY } = chartLayout(card);
  const box = el('div', 'sim-conn-chart');
  box.style.width = `${CHART.width}px`;
  box.style.height = `${height}px`;
  const lines = svg('svg', { width: CHART.width, height, viewBox: `0 0 ${CHART.width} ${height}`, 'aria-hidden': 'true' });
  box.appendChild(lines);
  let n = 0;
  const link = (x1, y1, x2, y2, faint) => {
    const a = x1 + CHART.edge[1], b = x2 - CHART.edge[0];
    const d = `M${a},${y1} C${(a + b) / 2},${y1} ${(a + b) / 2},${y2} ${b},${y2}`;
    const path = svg('path', { d, class: `sim-conn-link${faint ? ' is-faint' : ''}` });
    lines.appendChild(path);
    if (faint) return;
    const dot = svg('circle', { r: 3, class: 'sim-conn-flowdot' });
    const move = svg('animateMotion', { dur: `${CHART.period}s`, repeatCount: 'indefinite', path: d, begin: `${((n++) * CHART.stagger) % CHART.period}s` });
    dot.appendChild(move);
    lines.appendChild(dot);
  };
  const place = (node, x, y) => {
    const b = el('div', `sim-conn-node${node.state && node.state !== 'ok' ? ` is-${node.state}` : ''}`);
    b.style.left = `${x - 21}px`;
    b.style.top = `${y - 21}px`;
    b.title = `${node.name}${node.qty ? ` · ${node.qty}` : ''}${node.hand ? ' · connected by hand' : ''}${STATE_WORDS[node.state] ?? ''}`;
    const src = actions.thumbOf?.(node);
    if (src) { const img = el('img'); img.src = src; img.alt = ''; b.appendChild(img); } else b.appendChild(el('span', 'sim-conn-initial', (node.name ?? '?').charAt(0)));
    b.appendChild(el('span', 'sim-conn-name', node.name));
    if (node.uid && node !== card.me) b.addEventListener('click', () => actions.select?.(node.uid));
    if (node.join) {
      const x = el('button', 'sim-conn-detach', '×');
      x.type = 'button';
      x.setAttribute('aria-label', `Detach ${node.name}`);
      x.title = `Detach ${node.name}`;
      x.dataset.join = node.join;
      x.addEventListener('click', (e) => { e.stopPropagation(); actions.detach?.(node.join); });
      b.appendChild(x);
    }
    box.appendChild(b);
  };
  const plus = (x, y, side) => {
    const b = el('button', 'sim-conn-node sim-conn-plus', '+');
    b.type = 'button';
    b.title = 'Connect something';
    b.style.left = `${x - 21}px`;
    b.style.top = `${y - 21}px`;
    b.addEventListener('click', () => actions.connect?.(side));
    box.appendChild(b);
  };
  const [cx0, cx1, cx2] = CHART.cols;
  card.ins.forEach((node, i) => { link(cx0, inY[i], cx1, midY, node.state === 'short'); place(node, cx0, inY[i]); });
  card.outs.forEach((node, i) => { link(cx1, midY, cx2, outY[i], node.state === 'short'); place(node, cx2, outY[i]); });
  if (card.add.includes('in')) plus(cx0, inY[card.ins.length], 'in');
  if (card.add.includes('out')) plus(cx2, outY[card.outs.length], 'out');
  place(card.me, cx1, midY);
  wrap.appendChild(box);
  const chip = el('div', `sim-conn-chip tone-${card.tone}`, card.chip);
  chip.title = card.say;
  wrap.append(chip, el('p', 'sim-conn-say', card.say));
  return wrap;
}

// The compact list for narrow layouts.
export function connectionList(cards, preferredFlow, actions = {}) {
  const wrap = el('div', 'sim-conn-list');
  const card = shownCard(cards, preferredFlow);
  if (!card) return wrap;
  for (const c of cards) {
    const row = el('div', `sim-conn-row tone-${c.tone}`);
    row.append(el('strong', null, `${c.title}: `), el('span', null, c.chip));
    wrap.appendChild(row);
  }
  for (const node of [...card.ins, ...card.outs]) {
    const row = el('div', 'sim-conn-row');
    row.appendChild(el('span', null, `${node.name}${node.qty ? ` · ${node.qty}` : ''}`));
    if (node.join) {
      const x = el('button', 'sim-btn sim-conn-detach', '×');
      x.type = 'button';
      x.setAttribute('aria-label', `Detach ${node.name}`);
      x.dataset.join = node.join;
      x.addEventListener('click', () => actions.detach?.(node.join));
      row.appendChild(x);
    }
    wrap.appendChild(row);
  }
  wrap.appendChild(el('p', 'sim-conn-say', card.say));
  return wrap;
}

// The inspector's block for a placed thing: the chart (the list when narrow),
// or null when it takes part in no flow.
export function connectionBlock(app, placed, { narrow = false, thumb = null } = {}) {
  const items = new Map(app.state.items.map((q) => [q.uid, app.effective(q)]));
  const county = app.county ?? {};
  const cards = connectionCards(placed.uid, {
    items,
    joins: app.joining?.joins ?? [],
    psh: county.solar_kwh_m2_day,
    rainIn: county.rainfall_in,
    rated: (uid) => items.get(uid)?.specs?.watts,
  });
  if (!cards.length) return null;
  const actions = {
    select: (uid) => app.select(uid),
    flow: (f) => { app.connFlow = f; },
    detach: (id) => app.joining.disconnect(id),
    connect: () => app.joining.start(placed.uid),
    thumbOf: (node) => (node.uid && thumb ? thumb(items.get(node.uid)?.builder) : null),
  };
  return narrow ? connectionList(cards, app.connFlow, actions) : connectionChart(cards, app.connFlow, actions);
}
