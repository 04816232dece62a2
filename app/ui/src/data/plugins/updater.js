import { invokePlugin } from '../call.js';
import { bridge } from '../mode.js';

// Answers the newer release ({version, body}), null when there is none, or
// {configured: false} when this build has no update feed.
export async function check() {
  const update = await invokePlugin('updater', 'check');
  if (update && update.configured === false) return { configured: false };
  return update && typeof update.version === 'string' ? update : null;
}

// Progress reaches the page as shell events while the download runs.
export async function downloadAndInstall(onEvent) {
  const unlisten = await bridge.listen('updater:progress', (e) => onEvent(e.payload));
  try {
    await invokePlugin('updater', 'download_and_install');
  } finally {
    if (typeof unlisten === 'function') unlisten();
  }
}
