import { invokePlugin } from '../call.js';

export function openUrl(url) {
  return invokePlugin('opener', 'open_url', { url });
}
export function openPath(path) {
  return invokePlugin('opener', 'open_path', { path });
}
