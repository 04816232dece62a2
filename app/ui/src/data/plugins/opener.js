import { invokePlugin } from '../call.js';

export function openUrl(url) {
  return invokePlugin('opener', 'open_url', { url });
}
export function openPath(path) {
  return invokePlugin('opener', 'open_path', { path });
}
export function revealItemInDir(path) {
  return invokePlugin('opener', 'reveal_item_in_dir', { paths: [path] });
}
