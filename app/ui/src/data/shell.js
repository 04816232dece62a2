// Wrappers over the shell's plugins; each plugin wrapper loads on first use.
import { call } from './call.js';
import { isDesktop } from './mode.js';

export function isPhoneLayout() {
  return document.documentElement.classList.contains('m');
}

export async function pickSavePath(name) {
  if (!isDesktop) return `~/Downloads/${name}`;
  if (isPhoneLayout()) return call('export_path', { name });
  const { saveDialog } = await import('./plugins/dialog.js');
  const path = await saveDialog({ defaultPath: name, filters: [{ name: 'PDF', extensions: ['pdf'] }] });
  return typeof path === 'string' ? path : null;
}

export async function pickOpenFile(label, extensions) {
  if (!isDesktop) return null;
  const { openDialog } = await import('./plugins/dialog.js');
  const picked = await openDialog({
    multiple: false, directory: false, filters: [{ name: label, extensions }],
  });
  if (typeof picked === 'string') return picked;
  if (Array.isArray(picked) && picked.length === 1 && typeof picked[0] === 'string') return picked[0];
  return null;
}

// An address read from a pack reaches the opener only when it is an absolute
// http or https address; anything else (a bare path, javascript:, file:) is
// shown as text by the caller. Answers the normalised address, or null.
export function httpAddress(text) {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (!/^https?:\/\//i.test(trimmed)) return null;
  try {
    const url = new URL(trimmed);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname ? url.href : null;
  } catch {
    return null;
  }
}

export async function openExternal(address) {
  if (!isDesktop) {
    window.open(address, '_blank', 'noopener,noreferrer');
    return;
  }
  const { openUrl } = await import('./plugins/opener.js');
  await openUrl(address);
}

export async function openPath(path) {
  if (!isDesktop) throw new Error('Files open in the desktop app');
  const opener = await import('./plugins/opener.js');
  await opener.openPath(path);
}

// Shows the file in the file manager; only files this run saved are admitted.
export async function revealPath(path) {
  if (!isDesktop) throw new Error('Files open in the desktop app');
  const opener = await import('./plugins/opener.js');
  await opener.revealItemInDir(path);
}

export function platformFromAgent(agent) {
  if (agent.includes('Windows')) return 'windows';
  if (agent.includes('Mac OS X') || agent.includes('Macintosh')) return 'mac';
  if (/Android|iPhone|iPad/.test(agent)) return 'mobile';
  return 'linux';
}

export function platformName() {
  return isDesktop ? platformFromAgent(navigator.userAgent) : 'web';
}

const FALLBACK_VERSION = '0.1.8';
let versionAsked = null;

export function appVersion() {
  if (!isDesktop) return Promise.resolve(FALLBACK_VERSION);
  versionAsked ??= import('./plugins/app.js')
    .then(({ getVersion }) => getVersion())
    .then((v) => (typeof v === 'string' && v ? v : FALLBACK_VERSION))
    .catch(() => FALLBACK_VERSION);
  return versionAsked;
}
