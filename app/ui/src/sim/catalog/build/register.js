// Build-table configurations as catalogue items: one item per configuration
// id, priced with the place's delivered costs.
import { CATALOG, byId, registerItem, customItem, customBuildCost } from '../catalog.js';
import { configScale } from './scale.js';
import { buildType, normalConfig, customBuild, configId, defaultConfig, presetPicks, pricedInFull, BUILD_VENDOR, BUILD_TYPES } from './rules.js';

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The flows of the catalogue thing drawn with the same model, when one has them.
function borrowedIo(builder) {
  const from = CATALOG.find((i) => i.builder === builder && i.io && !String(i.id).startsWith('cfg:'));
  return from ? from.io : undefined;
}

// The catalogue item of a configuration under the given id (its own by default).
export function configItem(raw, ctx, id = null) {
  const type = isObj(raw) ? buildType(raw.b) : null;
  if (!type) return null;
  const config = normalConfig(type, raw);
  const record = customBuild(type, config);
  const item = customItem(record, ctx, { id: id ?? configId(config), vendor: BUILD_VENDOR, io: borrowedIo(type.builder) });
  item.source = 'custom';
  item.buildConfig = config;
  const s = configScale(type, config.dims);
  if (s.long !== 1 || s.short !== 1 || s.y !== 1) item.sizeScale = s;
  return item;
}

// Registers (or reprices) every configuration of a design's cfgs map; bad
// records are dropped with a warning. Answers the ids registered.
export function registerConfigs(cfgs, ctx) {
  const out = [];
  for (const [id, raw] of Object.entries(isObj(cfgs) ? cfgs : {})) {
    if (!id.startsWith('cfg:')) continue;
    const item = configItem(raw, ctx, id);
    if (!item) { console.warn('[sim] dropped a build configuration', id); continue; }
    const have = byId.get(id);
    if (have) Object.assign(have, item);
    else registerItem(item);
    out.push(id);
  }
  return out;
}

// The "from" price of a type: its cheap preset at the default size, in the
// mode; null while that bill is not whole (a sum of some parts is no price).
export function fromPrice(type, ctx, mode) {
  const base = defaultConfig(type);
  const config = { ...base, pick: presetPicks(type, base, 'cheap') };
  if (!pricedInFull(type, config)) return null;
  const cost = customBuildCost(customBuild(type, config), ctx);
  return mode === 'direct' ? cost.direct : cost.diy;
}

export { BUILD_TYPES };
