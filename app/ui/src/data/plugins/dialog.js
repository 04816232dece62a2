import { invokePlugin } from '../call.js';

export function openDialog(options) {
  return invokePlugin('dialog', 'open', { options });
}
export function saveDialog(options) {
  return invokePlugin('dialog', 'save', { options });
}
