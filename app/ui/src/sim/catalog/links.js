// Outside addresses of catalogue items: product pages, gear pages and the
// referral parameters every opened address passes through. Only absolute
// http and https addresses are ever handed out; anything else gives none.

export const AFFILIATE_DISCLOSURE = 'Quorvel may earn a commission from these links.';

// The maker's gear pages. Empty until the address is settled: gear items then
// have no gear page.
export const GEAR_BASE_URL = '';

// Referral parameters by vendor domain, then the common ones. Parameters with
// empty values are not set, so addresses only get normalised for now.
export const REFERRALS = Object.freeze({});
export const COMMON_REFERRAL = Object.freeze({ utm_source: '', utm_medium: '', utm_campaign: '' });

// Product pages known beyond the items' own, by id.
export const EXTRA_PRODUCT_PAGES = Object.freeze({});

// Deal, cost-guide, home-advice, forum, video and encyclopaedia sites: kept
// only when an item has no better page.
export const AGGREGATORS = Object.freeze([
  'slickdeals.net', 'camelcamelcamel.com', 'homeguide.com', 'fixr.com', 'angi.com', 'homeadvisor.com',
  'thisoldhouse.com', 'bobvila.com', 'reddit.com', 'permies.com', 'youtube.com', 'wikipedia.org',
]);
const SHOP_SEARCH_PATHS = ['/s?', '/s/', '/sch/', '/catalogsearch/', '/searchpage'];
const SEARCH_KEYS = ['k', 'q', 'query', 'search', 'searchTerm', 'Ntt', 'st'];

// The parsed address when it is an absolute http or https one, else null.
export function webUrl(address) {
  if (typeof address !== 'string' || !address.trim()) return null;
  let url;
  try { url = new URL(address.trim()); } catch { return null; }
  return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
}

const bareHost = (url) => url.hostname.replace(/^www\./i, '').toLowerCase();
const onDomain = (host, domain) => host === domain || host.endsWith(`.${domain}`);

export function hostOf(address) {
  const url = webUrl(address);
  return url ? bareHost(url) : '';
}

export function referralAddress(address, referrals, common) {
  const url = webUrl(address);
  if (!url) return '';
  const host = bareHost(url);
  const set = (params) => {
    for (const [key, value] of Object.entries(params ?? {})) if (value) url.searchParams.set(key, value);
  };
  for (const [domain, params] of Object.entries(referrals ?? {})) if (onDomain(host, domain)) set(params);
  set(common);
  return url.href;
}

export function withAffiliate(address) {
  return referralAddress(address, REFERRALS, COMMON_REFERRAL);
}

function isSearchPage(url) {
  const path = (url.pathname + url.search).toLowerCase();
  if (path.includes('/search') || SHOP_SEARCH_PATHS.some((p) => path.includes(p))) return true;
  return SEARCH_KEYS.some((k) => url.searchParams.has(k));
}

const isAggregator = (url) => AGGREGATORS.some((d) => onDomain(bareHost(url), d));

// The best product page of an item as {url, host}, or null.
export function bestProductPage(item, priceChecks = {}) {
  if (!item) return null;
  const own = Array.isArray(item.priceSources) && item.priceSources.length ? item.priceSources : priceChecks[item.id]?.priceSources;
  const candidates = [
    item.productUrl,
    EXTRA_PRODUCT_PAGES[item.id],
    ...(Array.isArray(own) ? own.map((s) => s?.url) : []),
    item.affiliate_url,
    ...(Array.isArray(item.links) ? item.links.map((l) => l?.url) : []),
  ].map(webUrl).filter(Boolean);
  if (!candidates.length) return null;
  const best = candidates.find((u) => !isSearchPage(u) && !isAggregator(u)) ?? candidates[0];
  return { url: best.href, host: bareHost(best) };
}

// The page a "more about it" link opens: the vendor's own address for pack,
// vendor and owned things, else the maker's gear page.
export function gearUrl(item) {
  if (!item) return '';
  if (item.source === 'pack' || item.source === 'vendor' || item.owned) return webUrl(item.affiliate_url)?.href ?? '';
  if (!webUrl(GEAR_BASE_URL)) return '';
  return `${GEAR_BASE_URL}/${encodeURIComponent(item.id)}`;
}
