// Pioneers of simple, self-reliant living: a short curated list with the
// themes they belong to. No portraits ship with the program, so every pioneer
// is drawn as a generated monogram.

export const PIONEER_THEMES = Object.freeze([
  { id: 'nomad', label: 'Life on wheels' },
  { id: 'tiny', label: 'Tiny homes' },
  { id: 'permaculture', label: 'Permaculture' },
  { id: 'homestead', label: 'Homesteading' },
  { id: 'degrowth', label: 'Enough & degrowth' },
  { id: 'nature', label: 'Nature & place' },
  { id: 'build', label: 'Build it yourself' },
].map(Object.freeze));

const wiki = (title) => ({ label: 'Wikipedia', url: `https://en.wikipedia.org/wiki/${title}` });

export const PIONEERS = Object.freeze([
  {
    id: 'henry-david-thoreau',
    name: 'Henry David Thoreau',
    dates: '1817–1862',
    role: 'Essayist who lived two years in a cabin he built at Walden Pond',
    themes: ['nature', 'build', 'degrowth'],
    summary: 'American essayist and naturalist from Concord, Massachusetts. From July 1845 to September 1847 ' +
      'he lived alone in a one-room cabin he built himself beside Walden Pond, on land owned by Ralph Waldo ' +
      'Emerson, growing beans and keeping careful accounts of what his simple life cost. Walden, published in ' +
      '1854, tells of those two years.',
    idea: 'Living deliberately on little leaves time for what matters.',
    works: [
      { title: 'A Week on the Concord and Merrimack Rivers', year: '1849' },
      { title: 'Resistance to Civil Government (Civil Disobedience)', year: '1849' },
      { title: 'Walden; or, Life in the Woods', year: '1854' },
    ],
    links: [wiki('Henry_David_Thoreau')],
    photo: null,
  },
  {
    id: 'helen-scott-nearing',
    name: 'Helen & Scott Nearing',
    dates: 'Scott 1883–1983, Helen 1904–1995',
    role: 'Homesteading couple whose books guided the back-to-the-land movement',
    themes: ['homestead', 'build', 'degrowth'],
    summary: 'Scott Nearing, an economist dismissed from the University of Pennsylvania in 1915 for his ' +
      'radical views, and Helen Knothe, a violinist, left New York in 1932 for a run-down farm in Vermont, ' +
      'where they grew their own food, tapped maples and built in stone. In 1952 they moved to Harborside, ' +
      'Maine, and built Forest Farm. Living the Good Life (1954) became a handbook for the back-to-the-land ' +
      'movement of the 1970s.',
    idea: 'Split the day into bread labour, civic or creative work, and time with others, and earn only what you need.',
    works: [
      { title: 'Living the Good Life', year: '1954' },
      { title: 'Continuing the Good Life', year: '1979' },
      { title: 'Loving and Leaving the Good Life (Helen Nearing)', year: '1992' },
    ],
    links: [
      { label: 'Scott Nearing on Wikipedia', url: 'https://en.wikipedia.org/wiki/Scott_Nearing' },
      { label: 'Helen Nearing on Wikipedia', url: 'https://en.wikipedia.org/wiki/Helen_Nearing' },
    ],
    photo: null,
  },
  {
    id: 'bill-mollison',
    name: 'Bill Mollison',
    dates: '1928–2016',
    role: 'Co-founder of permaculture',
    themes: ['permaculture'],
    summary: 'Tasmanian naturalist and university lecturer who, with his student David Holmgren, worked out ' +
      'permaculture in the 1970s: designing farms, gardens and homes on the patterns of natural ecosystems so ' +
      'that they feed people with little outside input. He founded the Permaculture Institute, taught design ' +
      'courses around the world and received the Right Livelihood Award in 1981.',
    idea: 'Work with nature rather than against it, and give every element of a design several jobs.',
    works: [
      { title: 'Permaculture One (with David Holmgren)', year: '1978' },
      { title: "Permaculture: A Designers' Manual", year: '1988' },
    ],
    links: [wiki('Bill_Mollison')],
    photo: null,
  },
  {
    id: 'david-holmgren',
    name: 'David Holmgren',
    dates: 'Born 1955',
    role: 'Co-originator of permaculture',
    themes: ['permaculture', 'degrowth'],
    summary: 'Australian designer who wrote the first permaculture book with Bill Mollison while still a ' +
      'student in Tasmania. With his partner Su Dennett he built and lives on Melliodora, a small permaculture ' +
      'property at Hepburn in Victoria, and writes on how households and suburbs can adapt to a future of ' +
      'less energy.',
    idea: 'Retrofit the house and suburb you already have into a productive, low-energy home.',
    works: [
      { title: 'Permaculture One (with Bill Mollison)', year: '1978' },
      { title: 'Permaculture: Principles and Pathways Beyond Sustainability', year: '2002' },
      { title: 'RetroSuburbia', year: '2018' },
    ],
    links: [wiki('David_Holmgren'), { label: 'holmgren.com.au', url: 'https://holmgren.com.au' }],
    photo: null,
  },
  {
    id: 'masanobu-fukuoka',
    name: 'Masanobu Fukuoka',
    dates: '1913–2008',
    role: 'Natural farmer, author of The One-Straw Revolution',
    themes: ['permaculture', 'nature'],
    summary: 'Japanese plant scientist who left his work as a plant inspector to farm his family\'s land on ' +
      'the island of Shikoku. Over decades he developed natural farming: no ploughing, no chemical fertiliser ' +
      'or pesticide, no weeding by tillage, with rice and winter grain sown straight into a living cover of ' +
      'clover and the previous crop\'s straw.',
    idea: 'Do less: let nature do the work that farmers usually fight it to do.',
    works: [{ title: 'The One-Straw Revolution', year: '1975' }],
    links: [wiki('Masanobu_Fukuoka')],
    photo: null,
  },
  {
    id: 'wendell-berry',
    name: 'Wendell Berry',
    dates: 'Born 1934',
    role: 'Kentucky farmer, poet and essayist',
    themes: ['homestead', 'nature'],
    summary: 'Since 1965 he has farmed a hillside farm at Lanes Landing in Henry County, Kentucky, working ' +
      'it partly with horses, and has written novels, poems and essays in defence of small farms, local ' +
      'economies and the care of land and community.',
    idea: 'Good farming comes from affection for, and long attention to, one place.',
    works: [
      { title: 'The Unsettling of America: Culture & Agriculture', year: '1977' },
      { title: 'What Are People For?', year: '1990' },
    ],
    links: [wiki('Wendell_Berry')],
    photo: null,
  },
  {
    id: 'john-seymour',
    name: 'John Seymour',
    dates: '1914–2004',
    role: 'Writer who taught a generation self-sufficiency',
    themes: ['homestead'],
    summary: 'British writer who, with his wife Sally, raised a family on smallholdings in Suffolk and ' +
      'then Pembrokeshire in Wales, living largely on what they grew and made. His illustrated Complete ' +
      'Book of Self-Sufficiency showed how to keep a cow, grow grain, bake, brew and preserve on a few acres.',
    idea: 'A family on a few acres can produce most of what it needs, and live better for it.',
    works: [
      { title: 'Self-Sufficiency (with Sally Seymour)', year: '1973' },
      { title: 'The Complete Book of Self-Sufficiency', year: '1976' },
    ],
    links: [wiki('John_Seymour_(author)')],
    photo: null,
  },
  {
    id: 'e-f-schumacher',
    name: 'E. F. Schumacher',
    dates: '1911–1977',
    role: 'Economist of human scale and appropriate technology',
    themes: ['degrowth'],
    summary: 'German-born British economist who was for twenty years chief economic adviser to the National ' +
      'Coal Board. In 1966 he founded the Intermediate Technology Development Group (now Practical Action) ' +
      'to bring simple, affordable tools to poor communities, and in Small Is Beautiful he argued for an ' +
      'economics that counts people and nature.',
    idea: 'Aim for the most well-being with the least consumption, using tools at human scale.',
    works: [
      { title: 'Small Is Beautiful: A Study of Economics As If People Mattered', year: '1973' },
      { title: 'A Guide for the Perplexed', year: '1977' },
    ],
    links: [wiki('E._F._Schumacher')],
    photo: null,
  },
  {
    id: 'vicki-robin',
    name: 'Vicki Robin',
    dates: 'Your Money or Your Life, 1992',
    role: 'Co-author of Your Money or Your Life',
    themes: ['degrowth'],
    summary: 'American writer who, with Joe Dominguez, taught a nine-step programme for seeing money as the ' +
      'life energy traded for it, finding the point of enough and reaching financial independence. Their book ' +
      'Your Money or Your Life became a founding text of the frugality and voluntary simplicity movements.',
    idea: 'Money is life energy: know what you trade for it, and when you have enough.',
    works: [{ title: 'Your Money or Your Life (with Joe Dominguez)', year: '1992' }],
    links: [wiki('Your_Money_or_Your_Life')],
    photo: null,
  },
  {
    id: 'jay-shafer',
    name: 'Jay Shafer',
    dates: 'Tiny homes since 1999',
    role: 'Designer who put small homes on trailers',
    themes: ['tiny', 'build'],
    summary: 'American designer who built and lived in a very small house on a trailer in Iowa and, in 1999, ' +
      'founded the Tumbleweed Tiny House Company to sell plans for such homes; his designs and his book ' +
      'helped start the tiny-house movement.',
    idea: 'A house only needs to be as big as the life lived in it.',
    works: [{ title: 'The Small House Book', year: '2009' }],
    links: [
      { label: 'Tiny-house movement on Wikipedia', url: 'https://en.wikipedia.org/wiki/Tiny-house_movement' },
      { label: 'Tumbleweed Tiny House Company', url: 'https://www.tumbleweedhouses.com' },
    ],
    photo: null,
  },
  {
    id: 'lloyd-kahn',
    name: 'Lloyd Kahn',
    dates: 'Born 1935',
    role: 'Publisher of hand-built shelter',
    themes: ['build', 'tiny'],
    summary: 'Former shelter editor of the Whole Earth Catalog who built geodesic domes in the 1960s, then ' +
      'turned away from them towards hand-built, natural and small homes. Through Shelter Publications in ' +
      'Bolinas, California, he has published books of owner-built homes from around the world.',
    idea: 'Build your own home, by hand, from what the place gives you.',
    works: [
      { title: 'Shelter', year: '1973' },
      { title: 'Home Work: Handbuilt Shelter', year: '2004' },
      { title: 'Tiny Homes: Simple Shelter', year: '2012' },
    ],
    links: [wiki('Lloyd_Kahn'), { label: 'Shelter Publications', url: 'https://www.shelterpub.com' }],
    photo: null,
  },
  {
    id: 'mike-reynolds',
    name: 'Mike Reynolds',
    dates: 'Earthships since the 1970s',
    role: 'Architect of the Earthship',
    themes: ['build'],
    summary: 'American architect who since the 1970s has built self-sufficient homes near Taos, New Mexico, ' +
      'from rammed-earth tyres, bottles and cans: Earthships that heat and cool themselves with thermal mass ' +
      'and south-facing glass, catch their own water, treat their own sewage and make their own power.',
    idea: 'A home can be its own utility company, built from what the world throws away.',
    works: [
      { title: 'Earthship, Volume I: How to Build Your Own', year: '1990' },
      { title: 'Garbage Warrior (documentary about his work)', year: '2007' },
    ],
    links: [{ label: 'Earthship on Wikipedia', url: 'https://en.wikipedia.org/wiki/Earthship' }],
    photo: null,
  },
  {
    id: 'hassan-fathy',
    name: 'Hassan Fathy',
    dates: '1900–1989',
    role: 'Architect of mud-brick homes for the poor',
    themes: ['build', 'nature'],
    summary: 'Egyptian architect who revived mud brick, Nubian vaults and domes, courtyards and wind catchers ' +
      'so that villagers could build cool, lasting homes themselves from local earth. He designed the village ' +
      'of New Gourna near Luxor in the 1940s and told its story in Architecture for the Poor.',
    idea: 'Build with earth, by the hands of those who will live there, in forms the climate has taught.',
    works: [{ title: 'Architecture for the Poor', year: '1973' }],
    links: [wiki('Hassan_Fathy')],
    photo: null,
  },
  {
    id: 'aldo-leopold',
    name: 'Aldo Leopold',
    dates: '1887–1948',
    role: 'Ecologist of the land ethic',
    themes: ['nature'],
    summary: 'American forester and ecologist, a founder of wildlife management and of wilderness protection. ' +
      'In 1935 he bought a worn-out farm on the Wisconsin River and, with his family, replanted it, staying in ' +
      'a converted chicken coop they called the Shack. A Sand County Almanac, published in 1949 after his ' +
      'death, grew from those years.',
    idea: 'Treat land as a community you belong to, not a commodity you own.',
    works: [
      { title: 'Game Management', year: '1933' },
      { title: 'A Sand County Almanac', year: '1949' },
    ],
    links: [wiki('Aldo_Leopold')],
    photo: null,
  },
  {
    id: 'eliot-coleman',
    name: 'Eliot Coleman',
    dates: 'Born 1938',
    role: 'Organic grower who farms through the Maine winter',
    themes: ['homestead', 'permaculture'],
    summary: 'American farmer who in 1968 bought land from Scott and Helen Nearing at Harborside, Maine, and ' +
      'has since shown that unheated and lightly heated greenhouses can grow fresh vegetables through a Maine ' +
      'winter. He farms Four Season Farm there with his wife, Barbara Damrosch.',
    idea: 'Feed the soil rather than the plant, and even a cold climate can grow food all year.',
    works: [
      { title: 'The New Organic Grower', year: '1989' },
      { title: 'Four-Season Harvest', year: '1992' },
      { title: 'The Winter Harvest Handbook', year: '2009' },
    ],
    links: [wiki('Eliot_Coleman')],
    photo: null,
  },
  {
    id: 'richard-heinberg',
    name: 'Richard Heinberg',
    dates: 'Born 1950',
    role: 'Writer on energy and the end of cheap oil',
    themes: ['degrowth'],
    summary: 'American journalist and educator, senior fellow of the Post Carbon Institute, whose books on ' +
      'peak oil and resource depletion argue that societies should plan for a future with less energy: more ' +
      'local food, less consumption and stronger communities.',
    idea: 'Power down by choice, before depletion does it for us.',
    works: [
      { title: "The Party's Over: Oil, War and the Fate of Industrial Societies", year: '2003' },
      { title: 'Powerdown', year: '2004' },
      { title: 'The End of Growth', year: '2011' },
    ],
    links: [wiki('Richard_Heinberg'), { label: 'Post Carbon Institute', url: 'https://www.postcarbon.org' }],
    photo: null,
  },
  {
    id: 'bob-wells',
    name: 'Bob Wells',
    dates: 'Van dweller',
    role: 'Teacher of living cheaply on wheels',
    themes: ['nomad'],
    summary: 'American who began living in a vehicle in Alaska after a divorce left money tight, and came to ' +
      'prefer the life. Through his website and channel CheapRVliving and the yearly ' +
      'Rubber Tramp Rendezvous near Quartzsite, Arizona, he teaches people to live in a car, van or RV; he ' +
      'appears as himself in the film Nomadland and founded the charity Homes on Wheels Alliance.',
    idea: 'A van can be a home, and a cheap home can buy back your time.',
    works: [{ title: 'Nomadland (film, as himself)', year: '2020' }],
    links: [{ label: 'CheapRVliving', url: 'https://www.cheaprvliving.com' }],
    photo: null,
  },
].map((p) => Object.freeze(p)));

const BY_ID = new Map(PIONEERS.map((p) => [p.id, p]));

export const pioneerById = (id) => BY_ID.get(id) || null;

export function pioneerInitials(name) {
  const clean = String(name).replace(/\([^)]*\)/g, ' ').replace(/&/g, ' ');
  const words = clean.split(/\s+/).filter((w) => /^\p{Lu}/u.test(w));
  if (words.length >= 2) return (words[0][0] + words[words.length - 1][0]).toUpperCase();
  const one = words[0] || clean.trim();
  return one.slice(0, 2).toUpperCase();
}

function hashId(id) {
  let h = 0;
  for (const ch of String(id)) {
    for (let i = 0; i < ch.length; i++) h = (Math.imul(31, h) + ch.charCodeAt(i)) >>> 0;
  }
  return h;
}

const HUES = [152, 132, 40, 168, 96, 24, 190];

export function monogramTone(id) {
  const h = hashId(id);
  return { hue: HUES[h % HUES.length], sunX: 140 + (h % 30) };
}

const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');

export function pioneerMonogram(pioneer, size = 200) {
  const { hue, sunX } = monogramTone(pioneer.id);
  return `<svg class="mono" width="${size}" height="${size}" viewBox="0 0 200 200" role="img" ` +
    `aria-label="${esc(pioneer.name)} (illustration)">` +
    `<rect width="200" height="200" fill="hsl(${hue} 30% 22%)"/>` +
    `<circle cx="${sunX}" cy="62" r="18" fill="#e8b64c" opacity=".85"/>` +
    `<path d="M0 150 C40 126 80 122 120 136 S180 146 200 132 V200 H0Z" fill="hsl(${hue} 32% 30%)"/>` +
    `<path d="M0 172 C50 154 110 156 150 166 S190 170 200 162 V200 H0Z" fill="hsl(${hue} 34% 38%)"/>` +
    '<path d="M30 164 V148 L42 138 L54 148 V164 Z M39 164 V155 H45 V164" fill="none" stroke="#ede9da" ' +
    'stroke-width="2.5" stroke-linejoin="round"/>' +
    '<text x="100" y="112" text-anchor="middle" dominant-baseline="middle" font-family="Fraunces, serif" ' +
    `font-style="italic" font-size="64" fill="#ede9da">${esc(pioneerInitials(pioneer.name))}</text></svg>`;
}

export function pioneerPortrait(pioneer, size = 64, extraClasses = '') {
  const extra = extraClasses ? ` ${extraClasses}` : '';
  if (pioneer.photo && pioneer.photo.file) {
    const img = document.createElement('img');
    img.className = `th-img${extra}`;
    img.src = `/${pioneer.photo.file}`;
    img.alt = `Portrait of ${pioneer.name}`;
    img.width = size;
    img.height = size;
    img.loading = 'lazy';
    return img;
  }
  const span = document.createElement('span');
  span.className = `th-img th-mono${extra}`;
  span.style.width = `${size}px`;
  span.style.height = `${size}px`;
  span.setAttribute('role', 'img');
  span.setAttribute('aria-label', `${pioneer.name} (illustrated monogram)`);
  span.innerHTML = pioneerMonogram(pioneer, size);
  return span;
}
