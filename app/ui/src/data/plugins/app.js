import { invokePlugin } from '../call.js';

export function getVersion() {
  return invokePlugin('app', 'version');
}
