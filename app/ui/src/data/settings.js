// Addresses of outside web sites the interface links to, with their production
// values. Tests and builds that need others change them here only.
export const SITES = Object.freeze({
  wikipedia: 'https://en.wikipedia.org',
  zillow: 'https://www.zillow.com',
  landwatch: 'https://www.landwatch.com',
  hipcamp: 'https://www.hipcamp.com',
  harvesthosts: 'https://www.harvesthosts.com',
  boondockers: 'https://www.boondockerswelcome.com',
  countyHealthRankings: 'https://www.countyhealthrankings.org',
});
