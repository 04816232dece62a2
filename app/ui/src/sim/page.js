// The developer page sim.html: the simulator alone, full window.
import { mountSimulator } from './index.js';
import { fetchCounty, simulatorOptions } from './host/options.js';

const query = new URLSearchParams(location.search);
const el = document.getElementById('sim');
el.setAttribute('preset', query.toString());
const county = query.has('nocounty') ? null : await fetchCounty(query.get('fips'));
mountSimulator(el, simulatorOptions(county));
