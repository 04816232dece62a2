// The Help page's how-tos and glossary. Pure: no DOM.

// A step is text, or {text, to} for a link inside the program.
export const HOW_TOS = [
  ['01', 'Make your Ondrel Plan', [
    { text: 'Open Plan from the left-hand bar.', to: '/plan' },
    "Answer thirteen short questions in five parts: why you want it, where you'll do it, what you'll live in, who's coming and how you'll get there.",
    'Add the money and the timeline. Each card ticks itself off as you fill it in.',
    'Export it as a master plan PDF to print or share (in the desktop app).',
  ]],
  ['02', 'Find a good county on the Ondrel Map', [
    { text: 'Open the Ondrel Map.', to: '/map' },
    'Pick a layer (Ondrel Score, land cost, rainfall and more). Greener means better on that measure.',
    'Click a state to zoom in, then click a county to open its profile: rules, climate, land and costs.',
    'Or press ⌘K (Ctrl+K on Windows) anywhere and type a county or state name.',
  ]],
  ['03', 'Compare counties side by side', [
    { text: 'Open Explore.', to: '/explore' },
    'Filter for the rules and climate you need.',
    'Tick up to four counties and press Compare.',
  ]],
  ['04', 'See your homestead in the Simulator', [
    { text: 'Open the Simulator.', to: '/sim' },
    'Start from a preset, such as the Stage 5 homestead, and set the lot size, the landscape and the time of day.',
    'Drag to look around, scroll to zoom. The design saves itself, and your plan takes its cost from it.',
  ]],
  ['05', 'Take a screenshot for a bug report', [
    'Mac: press Shift + Command + 4 and drag over the problem. Add Control to copy it instead of saving a file.',
    "Windows: press Windows + Shift + S and drag over the problem. It's copied straight away.",
    'Open Report a bug and paste with Command + V or Ctrl + V. You can also drop the file in or choose it.',
  ]],
  ['06', 'Get the latest version', [
    "The desktop app checks for updates by itself. When one is ready you'll see a Restart to update card.",
    'Every update we ship is listed, with what changed, on our release log.',
    'The web edition is always the latest version: just reload the page.',
  ]],
  ['07', 'Sign in or create an account', [
    'Press Sign in at the top right. An account is free.',
    'You need one for Listings and Connect, and to keep your Plan in sync across devices.',
    'Your data packs and guides work without one.',
  ]],
].map(([number, question, steps]) => ({ number, question, steps }));

export const TERMS = [
  ['Wren', 'Your off-grid guide, an AI persona. Wren answers questions about places, land, rules and systems in Ask Wren, once you are signed in.'],
  ['Hollis', 'The AI help desk in the feedback chat. Hollis helps with using the app, bug reports and feature ideas, and the help team follows up on every conversation.'],
  ['Ondrel Plan', "Your plan for an off-grid life: why, where, what you'll live in, who's coming, the money and the timeline. You can print it as a master plan PDF."],
  ['Ondrel Score', "A 0 to 10 rating of a county for living on your own land: a weighted blend of ten factors (building rules, land cost, water, soil and growing season, weather, natural disasters, pollution, solar power, cost of living and taxes, and being remote but reachable). A state is rated from its counties. The free data has no scores; they come with a data pack."],
  ['Grade', 'The Ondrel Score as a letter: A is 6.5 and up, B 5.5 to 6.4, C 4.5 to 5.4, D 3.5 to 4.4, F below 3.5.'],
  ['Striped (no data)', 'A county with no figure for the measure you picked. The map draws it with stripes and the pages show “—”: nothing is estimated or filled in.'],
  ['Ondrel Map', 'The map of every county, coloured by the layer you choose.'],
  ['Layer / overlay', 'One measure drawn on the map, such as the Ondrel Score, land cost or rainfall.'],
  ['County profile', 'The page for one county: its score, zoning and building rules, water, climate, land prices, hazards and towns.'],
  ['Zoning', 'Local rules on what you can build and live in. We mark each rule allowed, conditional, sometimes, prohibited or no regulation.'],
  ['Unincorporated', "Land outside any city or town limits. County rules apply there, and they're often looser."],
  ['ADU', 'Accessory dwelling unit: a second small home on the same lot, like a cabin behind a house.'],
  ['Explore', 'The county table: filter by rules and climate, sort, and compare up to four counties.'],
  ['Simulator', 'A 3D model of your homestead, built from your answers: home, power, water, food and costs.'],
  ['Zero Dollar Ondrel Plan', 'A staged way to go off-grid without debt: start small on the road, pay gear off, then buy land with what you save.'],
  ['Ondrel Math', "The monthly-cost comparison in your plan's How part and in the printed plan: what life on the road or on your land costs against renting, and the hours of work each takes."],
  ['Brain Trust', 'Farmers, engineers, economists and writers whose ideas shape Quorvel, mapped claim by claim in their own words.'],
  ['Data pack', 'The county data of one year, kept on your computer so the app works offline. The free data that comes with Quorvel covers every county with some figures; the rest come with a data pack.'],
  ['Guide', 'A printable PDF for a state or a county, with the full county detail.'],
  ['Systems guide', 'A how-to guide for one off-grid system, such as solar power, water catchment or composting toilets.'],
  ['Bug report', "Tell us when something breaks. Add a screenshot and we'll see what you saw."],
  ['Feature request', 'An idea for something new or better. We read every one.'],
  ['Feedback', 'The button at the top right: report a bug, suggest a feature or ask a question, and see every earlier conversation. Hollis answers at once and the help team replies too.'],
  ['Release log', 'The list of every update we have published and what changed, on our website.'],
  ['App status', 'A live check of the app, the website and our servers, on our website.'],
].map(([term, definition]) => ({ term, definition }));

// Terms whose name or definition contains the query, in any letter case.
export function matchTerms(query, terms = TERMS) {
  const q = String(query ?? '').toLowerCase();
  if (!q) return terms;
  return terms.filter((t) => t.term.toLowerCase().includes(q) || t.definition.toLowerCase().includes(q));
}

export function unreadText(n) {
  if (!Number.isFinite(n) || n <= 0) return '';
  return n === 1 ? '1 new reply from us. ' : `${n} new replies from us. `;
}
