// The simulator module: its exports and the mount function.
import './sim.css';
import './panels/inspector.css';
import './interior/editor.css';
import { SimulatorApp } from './core/app.js';

export {
  CATALOG, CATEGORIES, PRESETS, FLOWS, FLOW_IDS, GEAR_BASE_URL, gearUrl, productUrl, ioOf, flowIcon, flowLabel, flowQty,
  withAffiliate, AFFILIATE_DISCLOSURE,
} from './catalog/catalog.js';
export { PROFILES, WATER_LEVELS, climateOf, personNeeds, personFlows } from './needs/ondrel.js';
export { BIOMES } from './world/biomes.js';
export { matchBiome } from './world/match.js';
export { PALETTE } from './models/palette.js';
export { BUILDERS } from './models/builders.js';
export { renderThumbnails, startSpin, stopSpin } from './models/thumbs.js';

// Creates the simulator inside the element; the answer disposes it once (and
// carries the app for the developer page's console helpers).
export function mountSimulator(element, options = {}) {
  const app = new SimulatorApp(element, options);
  let done = false;
  const dispose = () => {
    if (done) return;
    done = true;
    app.dispose();
  };
  Object.defineProperty(dispose, 'app', { value: app });
  return dispose;
}
