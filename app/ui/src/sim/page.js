// The developer page sim.html: the simulator alone, full window; with the
// query "gallery" the model gallery instead.
import { mountSimulator } from './index.js';
import { fetchCounty, simulatorOptions } from './host/options.js';
import { installConsoleHelpers } from './models/devtools.js';

const query = new URLSearchParams(location.search);
const el = document.getElementById('sim');
if (query.has('gallery')) {
  const { mountGallery } = await import('./models/gallery.js');
  mountGallery(el, query);
} else {
  el.setAttribute('preset', query.toString());
  const county = query.has('nocounty') ? null : await fetchCounty(query.get('fips'));
  installConsoleHelpers(mountSimulator(el, simulatorOptions(county)));
}
