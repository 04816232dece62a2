// The questionnaire's host on the simulator core: the saved plan inputs,
// the county list and the open county, place lookups on the "places"
// service, and finishing, which stores the plan and lays it out on the lot.
import { rawGet, rawSet } from '../../kit/store.js';
import { CATALOG } from '../catalog/catalog.js';
import { DEPLOY_KEY, readDeploy } from '../core/pin.js';
import { siteLayout } from '../homes/layout.js';
import { serviceAddress } from '../lot/services.js';
import { parseCoordinates } from './landpin.js';
import { PlaceSearch, locatePlace } from '../survey/places.js';

export const DEPLOY_WAIT_MS = 25000;
const DEPLOY_FAILED = 'Something went wrong building the plan';

// The deployed plan's record. Marks belong to the old plan's steps; the
// savings log is the user's money and stays.
function storeDeployed(inputs, now = Date.now()) {
  const old = readDeploy(rawGet(DEPLOY_KEY));
  const funds = Array.isArray(old?.funds) ? old.funds : [];
  try {
    rawSet(DEPLOY_KEY, JSON.stringify({ v: 1, inputs, deployedAt: now, marks: {}, funds }));
  } catch (err) {
    console.warn('[sim] the plan could not be stored', err);
  }
}

const timeout = (promise, ms) => new Promise((resolve, reject) => {
  const t = setTimeout(() => reject(new Error('timed out')), ms);
  Promise.resolve(promise).then((v) => { clearTimeout(t); resolve(v); }, (e) => { clearTimeout(t); reject(e); });
});

// The page's address follows the plan's county, and a reload no longer
// asks the questions again; the address is replaced, so the page is not
// routed anew.
export function addressAfterFinish(hash, fips) {
  const m = /^#\/sim(?:\?(.*))?$/.exec(String(hash ?? ''));
  if (!m) return null;
  const query = new URLSearchParams(m[1] ?? '');
  if (fips) query.set('county', fips);
  query.delete('survey');
  const text = query.toString();
  return `#/sim${text ? `?${text}` : ''}`;
}

function followInAddress(fips) {
  const next = addressAfterFinish(globalThis.location?.hash, fips);
  if (next && next !== location.hash) history.replaceState(history.state, '', next);
}

export function surveyHost(app) {
  const options = app.options ?? {};
  const counties = typeof options.counties === 'function' ? () => options.counties() : undefined;
  const countyList = async () => { try { return (await counties?.()) ?? []; } catch { return []; } };
  const placesBase = () => serviceAddress('places').catch(() => '');
  const search = new PlaceSearch({ fetch: (...args) => globalThis.fetch(...args), base: placesBase, counties: countyList });
  return {
    catalog: CATALOG,
    placesBase,
    saved: () => readDeploy(rawGet(DEPLOY_KEY))?.inputs ?? {},
    counties,
    county: () => app.county,
    findPlace: (text) => (typeof options.findPlace === 'function' ? options.findPlace(text) : []),
    locate: async (text, hint) => locatePlace(text, hint, { search: (t) => search.search(t, 'address'), counties: await countyList(), parse: parseCoordinates }),
    async pickPlace(fips) {
      const county = typeof options.getPlace === 'function' ? await options.getPlace(fips) : null;
      if (!county || app.disposed) return false;
      app.setCounty(county);
      return true;
    },
    open: (address) => app.open(address),
    mood: (word) => app.mood(word),
    cancel: () => {},
    // Stores the plan, pins its land and lays the homestead out: the lot's
    // changes are one undo step (the questionnaire covers the lot meanwhile).
    async finish(inputs) {
      storeDeployed(inputs);
      followInAddress(inputs.place?.id ?? null);
      // A plan without the pin (an upgrade, or land to buy elsewhere) takes the lot off it.
      if (!inputs.pin && app.landPin?.pin) app.forgetPin();
      if (inputs.mode === 'retrofit') return {};
      const mark = app.history.mark();
      try {
        if (inputs.pin && (app.landPin?.pin?.lat !== inputs.pin.lat || app.landPin?.pin?.lon !== inputs.pin.lon)) app.setPin(inputs.pin, inputs.parcel ?? null);
        const layout = siteLayout(inputs, app.county, null);
        await timeout(app.deploy({ ...layout, families: Array.isArray(inputs.families) ? inputs.families : [] }), DEPLOY_WAIT_MS);
      } catch (err) {
        console.error('[sim] deploy failed', err);
        return { error: DEPLOY_FAILED };
      } finally {
        app.history.fold(mark);
        app.afterChange();
      }
      return {};
    },
  };
}
