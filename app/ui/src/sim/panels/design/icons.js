// Line icons of the design panel (24-unit view box, stroke 1.7) from one
// named set, the icon of a road step, and the icon of a build part by its
// name. An unknown name draws a box.
const NS = 'http://www.w3.org/2000/svg';

const BOX = 'M4 8l8-4 8 4v8l-8 4-8-4zM4 8l8 4 8-4M12 12v8';

export const ICONS = Object.freeze({
  box: BOX,
  systems: 'M4 4h7v7H4zM13 4h7v7h-7zM4 13h7v7H4zM13 13h7v7h-7z',
  build: 'M14 4l6 6-3 3-6-6zM11 7l-7 7v6h6l7-7',
  roadmap: 'M4 20c4-2 4-6 8-8s4-6 8-8M4 20h2M18 4h2',
  location: 'M12 21s-6-6-6-11a6 6 0 0112 0c0 5-6 11-6 11zM12 12.5a2.5 2.5 0 100-5 2.5 2.5 0 000 5z',
  plan: 'M6 3h9l4 4v14H6zM15 3v4h4M9 12h7M9 16h7',
  land: 'M3 18l5-7 4 5 3-3 6 5zM3 21h18',
  shelter: 'M3 11l9-7 9 7M5 10v10h14V10M10 20v-6h4v6',
  grid: 'M12 3v18M7 7h10M5 12h14M9 3l-4 18M15 3l4 18',
  power: 'M13 2L5 13h6l-1 9 8-12h-6z',
  toilet: 'M7 3h6v7H7zM5 10h12a4 4 0 01-4 5l1 6H8l1-6a4 4 0 01-4-5z',
  water: 'M12 3s6 7 6 11a6 6 0 01-12 0c0-4 6-11 6-11z',
  kitchen: 'M5 4v7a2 2 0 004 0V4M7 11v9M16 4c-2 0-3 3-3 6h3v10',
  sleep: 'M3 18V8M3 14h18v4M21 14v-2a3 3 0 00-3-3h-7v5M6 12a1.5 1.5 0 100-3 1.5 1.5 0 000 3z',
  food: 'M12 21V11M12 11c0-4 3-7 7-7 0 4-3 7-7 7zM12 14c0-3-2-5-6-5 0 3 2 5 6 5z',
  income: 'M12 3v18M16 7c0-2-2-3-4-3s-4 1-4 3 2 3 4 3 4 1 4 3-2 3-4 3-4-1-4-3',
  other: 'M12 12h.01M6 12h.01M18 12h.01',
  trailer: 'M3 6h14v10H3zM17 13h4M7 19a2 2 0 100-4 2 2 0 000 4z',
  foundation: 'M3 15h18v5H3zM6 15V9h12v6',
  framing: 'M4 20V8l8-5 8 5v12M8 20V10M12 20V6M16 20V10M4 12h16',
  sheathing: 'M4 4h16v16H4zM4 12h16M12 4v16',
  wrap: 'M4 6c4 2 12-2 16 0v12c-4-2-12 2-16 0z',
  siding: 'M4 5h16M4 9h16M4 13h16M4 17h16M4 21h16',
  roofing: 'M2 13l10-8 10 8M5 11v2M19 11v2',
  insulation: 'M4 6c2 0 2 3 4 3s2-3 4-3 2 3 4 3 2-3 4-3M4 14c2 0 2 3 4 3s2-3 4-3 2 3 4 3 2-3 4-3',
  windows: 'M5 4h14v16H5zM12 4v16M5 12h14',
  door: 'M6 3h12v18H6zM15 12h.01',
  interior: 'M4 20V6h16v14M4 10h16M9 10v10',
  flooring: 'M3 17l9-5 9 5-9 5zM7 15l9 5M11 13l9 5',
  wiring: 'M4 12h4l2-4 4 8 2-4h4',
  plumbing: 'M4 8h8v8h8M12 8V4M20 16v4',
  tank: 'M6 5c0-1 3-2 6-2s6 1 6 2v14c0 1-3 2-6 2s-6-1-6-2zM6 5c0 1 3 2 6 2s6-1 6-2',
  gutter: 'M3 6h18l-2 4H5zM17 10v10',
  filter: 'M4 4h16l-6 8v6l-4 2v-8z',
  pump: 'M8 21V9h8v12M6 21h12M12 9V3M9 13h6',
  panel: 'M3 16l3-10h15l-3 10zM10 6l-2 10M15 6l-2 10M4.5 11h15',
  rack: 'M4 20l6-14M20 20l-6-14M7 13h10M3 20h18',
  battery: 'M5 7h13v10H5zM18 10h2v4M8 10v4M11 10v4',
  inverter: 'M4 5h16v14H4zM7 12c1-2 2-2 3 0s2 2 3 0M15 9l2 6',
  soil: 'M3 14h18M5 18h.01M9 17h.01M13 19h.01M17 17h.01M8 14c0-3 2-5 4-6 2 1 4 3 4 6',
  bed: 'M3 10h18v6H3zM5 16v3M19 16v3M7 10c1-2 2-2 3 0M14 10c1-2 2-2 3 0',
  hens: 'M8 18c-3 0-4-3-4-6 0-3 3-6 7-6 2 0 3 1 3 3l4 1-3 2c0 3-3 6-7 6zM10 18v3M13 17v4',
  fence: 'M5 21V6l2-2 2 2v15M15 21V6l2-2 2 2v15M3 10h18M3 16h18',
  vent: 'M12 12m-2 0a2 2 0 104 0 2 2 0 10-4 0M12 10c0-4 4-6 6-4M14 12c4 0 6 4 4 6M12 14c0 4-4 6-6 4M10 12c-4 0-6-4-4-6',
  stone: 'M3 18l3-8 5-3 6 2 4 9zM3 18h18',
  clay: 'M4 20h16M6 20c0-8 3-14 6-14s6 6 6 14',
  tree: 'M12 21v-7M12 3l6 9H6zM12 8l5 7H7z',
  bees: 'M12 7a3 4 0 110 10 3 4 0 010-10zM9 11h6M9 14h6M9 8L6 5M15 8l3-3',
  heat: 'M12 21c-4 0-6-3-6-6 0-4 4-6 4-10 3 2 4 4 4 6 1-1 2-2 2-3 2 2 2 4 2 7 0 3-2 6-6 6z',
  flame: 'M12 21c-4 0-6-3-6-6 0-4 4-6 4-10 3 2 4 4 4 6 1-1 2-2 2-3 2 2 2 4 2 7 0 3-2 6-6 6z',
  seat: 'M6 11V4h12v7M4 11h16v3H4zM6 14v6M18 14v6',
  tool: 'M14 6a4 4 0 005 5l-9 9-3-3 9-9a4 4 0 01-2-2zM4 4l5 5',
});

export const iconPath = (name) => ICONS[name] ?? BOX;

// An SVG line icon from the set, as DOM nodes.
export function iconSvg(name, size = 18, doc = globalThis.document) {
  const svg = doc.createElementNS(NS, 'svg');
  for (const [k, v] of Object.entries({
    viewBox: '0 0 24 24', width: size, height: size, fill: 'none', stroke: 'currentColor', 'stroke-width': 1.7,
    'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'aria-hidden': 'true', class: 'sim-dp-icon',
  })) svg.setAttribute(k, String(v));
  const path = doc.createElementNS(NS, 'path');
  path.setAttribute('d', iconPath(name));
  svg.appendChild(path);
  return svg;
}

const STEP_ICONS = Object.freeze({
  land: 'land', home: 'shelter', grid: 'grid', toilet: 'toilet', water: 'water', power: 'power', kitchen: 'kitchen',
  sleep: 'sleep', garden: 'food', income: 'income', other: 'other',
});
const UPGRADE_ICONS = Object.freeze({
  solar: 'panel', plugin: 'panel', battery: 'battery', station: 'battery', panelup: 'power', minisplit: 'heat', insert: 'flame',
  rain: 'tank', barrels: 'tank', compost: 'soil', roof: 'roofing', toilet: 'toilet', garden: 'food',
});

// A road step's icon; upgrade steps have their own table.
export const stepIcon = (id) => STEP_ICONS[id] ?? UPGRADE_ICONS[id] ?? 'box';

// Name fragments to part icons, the first match winning.
const PART_PATTERNS = [
  [['trailer', 'wheel', 'van', 'chassis'], 'trailer'],
  [['found', 'footing', 'pier', 'pad', 'base', 'plinth', 'platform', 'skid'], 'foundation'],
  [['frame', 'stud', 'post', 'strut', 'rafter', 'lattice', 'hub', 'beam', 'joist'], 'framing'],
  [['sheath', 'subfloor', 'osb', 'plywood'], 'sheathing'],
  [['wrap', 'membrane', 'waterproof', 'vapor', 'underlay', 'liner', 'barrier'], 'wrap'],
  [['siding', 'wall', 'side', 'skin', 'enclosure', 'cladding'], 'siding'],
  [['roof', 'cover', 'shade', 'canopy', 'lid'], 'roofing'],
  [['insul'], 'insulation'],
  [['window', 'glaz'], 'windows'],
  [['door', 'gate', 'hatch'], 'door'],
  [['interior', 'ceiling', 'finish'], 'interior'],
  [['floor'], 'flooring'],
  [['wir', 'electric', 'cable', 'controller', 'charge'], 'wiring'],
  [['plumb', 'pipe', 'valve', 'drain', 'hose', 'fitting'], 'plumbing'],
  [['tank', 'storage', 'barrel', 'tote', 'cistern', 'digester', 'tub'], 'tank'],
  [['gutter', 'downspout'], 'gutter'],
  [['filter', 'screen', 'flush'], 'filter'],
  [['pump'], 'pump'],
  [['panel', 'solar', 'module'], 'panel'],
  [['rack', 'mount', 'tower', 'pole'], 'rack'],
  [['batter'], 'battery'],
  [['inverter'], 'inverter'],
  [['soil', 'fill', 'mulch', 'compost', 'cob', 'mass'], 'soil'],
  [['bed', 'mattress', 'bunk'], 'bed'],
  [['hen', 'nest', 'roost', 'feeder', 'waterer', 'coop', 'chicken'], 'hens'],
  [['fence', 'run', 'rail'], 'fence'],
  [['vent', 'fan', 'chimney', 'exhaust', 'flue'], 'vent'],
  [['stone', 'brick', 'block', 'paver', 'patio', 'ring', 'hearth'], 'stone'],
  [['clay', 'plaster', 'render', 'lime', 'dome'], 'clay'],
  [['tree', 'plant', 'guild', 'seed'], 'tree'],
  [['hive', 'bee'], 'bees'],
  [['pond', 'water'], 'water'],
  [['heat', 'stove', 'fire', 'burner', 'cook', 'grill', 'oven', 'core', 'riser'], 'heat'],
  [['seat', 'bench', 'chair', 'counter', 'shelv'], 'seat'],
  [['turbine', 'wind'], 'vent'],
  [['bag', 'bale', 'straw'], 'box'],
  [['gear', 'tool', 'rental', 'excavat', 'dig'], 'tool'],
  [['sink', 'kitchen'], 'kitchen'],
  [['toilet'], 'toilet'],
  [['well', 'casing', 'drill'], 'pump'],
];

export function partIcon(name, note = '') {
  const text = `${String(name ?? '')} ${String(note ?? '')}`.toLowerCase();
  for (const [words, icon] of PART_PATTERNS) if (words.some((w) => text.includes(w))) return icon;
  return 'box';
}
