import { invokePlugin } from '../call.js';

export function relaunch() {
  return invokePlugin('process', 'restart');
}
