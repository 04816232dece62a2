// A small flow chip: the kind's icon, its label and the daily amount.
import { h } from '../../kit/dom.js';
import { flowIcon, flowLabel, flowQty } from '../catalog/catalog.js';

export function flowChip(line) {
  const qty = flowQty(line);
  return h('span', { class: 'sim-flow-chip', title: line.note ?? '' },
    h('span', { html: flowIcon(line.flow, 12) }), flowLabel(line), qty ? h('b', null, qty) : null);
}
