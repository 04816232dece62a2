// Background update check of the desktop window.
import { h } from '../kit/dom.js';
import { errorText } from '../data/call.js';

const FIRST_CHECK_MS = 8000;
const EVERY_MS = 21600000;

let card = null;

export function progressText(downloaded, total) {
  if (!total) return 'Downloading…';
  return `Downloading ${Math.round((downloaded / total) * 100)}%`;
}

export function failureText(error) {
  return `The update didn't finish (${errorText(error).slice(0, 120)}). You can also download the newest version from the Quorvel website.`;
}

export function showCard(update, plugin) {
  const line = h('div', { class: 'upd-line' },
    `Version ${update.version}` + (update.body ? `: ${update.body}` : ''));
  const go = h('button', { class: 'btn btn-primary', type: 'button' }, 'Restart to update');
  const later = h('button', { class: 'btn btn-quiet', type: 'button' }, 'Later');
  card = h('div', { class: 'upd', role: 'status', 'aria-live': 'polite' },
    h('strong', null, 'A new version of Quorvel is ready'), line, h('div', { class: 'upd-actions' }, go, later));
  document.body.appendChild(card);
  requestAnimationFrame(() => card?.classList.add('in'));

  later.addEventListener('click', () => {
    card?.remove();
    card = null;
  });
  go.addEventListener('click', async () => {
    go.disabled = true;
    later.disabled = true;
    let total = 0;
    let downloaded = 0;
    try {
      await plugin.downloadAndInstall((ev) => {
        if (ev?.event === 'Started') {
          total = Number(ev.data?.contentLength) || 0;
          go.textContent = progressText(downloaded, total);
        } else if (ev?.event === 'Progress') {
          downloaded += Number(ev.data?.chunkLength) || 0;
          go.textContent = progressText(downloaded, total);
        } else if (ev?.event === 'Finished') {
          go.textContent = 'Installing…';
        }
      });
      const { relaunch } = await import('../data/plugins/process.js');
      await relaunch();
    } catch (err) {
      go.disabled = false;
      later.disabled = false;
      go.textContent = 'Try again';
      line.textContent = failureText(err);
    }
  });
  return card;
}

// Answers false when the build has no update feed: nothing to check again.
export async function runCheck() {
  if (card) return true;
  try {
    const plugin = await import('../data/plugins/updater.js');
    const update = await plugin.check();
    if (update?.configured === false) return false;
    if (!update || card) return true;
    showCard(update, plugin);
  } catch {
    // No network or a bad manifest: the check stays silent.
  }
  return true;
}

export function initUpdater() {
  setTimeout(async () => {
    if (await runCheck()) setInterval(runCheck, EVERY_MS);
  }, FIRST_CHECK_MS);
}
