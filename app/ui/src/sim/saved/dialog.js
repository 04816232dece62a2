// The "Your designs" dialog: save the current design under a name, on this
// device or in the signed-in account, and load, delete or move saved ones.
// Every text, design names above all, goes into the page as a text node.
//
// host: current() (the design with its view keys), apply(layout) (load it as
// one undo step, frame it and close the dialog), modal(node) (show node in
// the simulator's modal; answers its card), close(), toast(text),
// icon(name, size) (an element).
import { h, clearChildren } from '../../kit/dom.js';
import { designsRequest, currentSession, UNREACHABLE } from '../../online/index.js';
import { openableDesign } from './read.js';
import {
  NAME_MAX, accountRow, currentMarker, designName, deviceDesigns, deviceRow, isMarked, newCid, removeDevice, rowLine,
  saveDevice, saveTarget, setMarker,
} from './store.js';
import './saved.css';

export const TEXT = Object.freeze({
  title: 'Your designs',
  checking: 'Checking your account…',
  unreachable: "Can't reach your account right now. Designs on this device still work.",
  placeholder: 'Name this design',
  saveAccount: 'Save to account',
  save: 'Save',
  account: 'In your account',
  device: 'On this device',
  accountEmpty: 'Nothing saved to your account yet.',
  deviceEmpty: 'No saved design yet. Name this one above to keep it.',
  load: 'Load',
  move: 'Move to account',
  moveTitle: 'Move to your account',
  cannotOpen: "That design couldn't be opened.",
});

const q = (name) => `“${name}”`;
export const words = {
  saveOver: (name) => `Save over ${q(name)} in your account?`,
  savedAccount: (name) => `Saved ${q(name)} to your account`,
  savedDevice: (name) => `Saved ${q(name)} on this device`,
  deviceFull: (name) => `Couldn't save ${q(name)} on this device: its storage is full.`,
  deleteDevice: (name) => `Delete ${q(name)} from this device?`,
  deleteAccount: (name) => `Delete ${q(name)} from your account? This can't be undone.`,
  deleted: (name) => `Deleted ${q(name)}`,
  moved: (name) => `Moved ${q(name)} to your account`,
  notDeleted: (name) => `Couldn't delete ${q(name)} on this device.`,
  deleteLabel: (name) => `Delete ${name}`,
};

// Only whole-number ids go into a path.
const designPath = (id) => (/^[0-9]{1,16}$/.test(String(id)) ? `/designs/${id}` : null);

// The words of a failed call: fetch's own network error becomes ours.
function failure(err) {
  if (err instanceof TypeError || !err?.message) return UNREACHABLE;
  return err.message;
}

export function openSavedDesigns(host, { request = designsRequest, session = currentSession, now = Date.now } = {}) {
  const st = {
    account: null, // summaries, once listed
    checking: false,
    unreachable: false,
    busy: false,
    error: '',
    local: deviceDesigns(), // read once, and again after each change here
  };
  const signedIn = () => !!session();
  const toAccount = () => signedIn() && Array.isArray(st.account);

  const input = h('input', {
    class: 'sv-name', type: 'text', maxlength: NAME_MAX, required: true, placeholder: TEXT.placeholder,
    'aria-label': TEXT.placeholder, value: currentMarker()?.name ?? '',
    // The simulator's keys leave text fields alone, Escape included.
    onKeydown: (e) => { if (e.key === 'Escape') host.close(); },
  });
  const saveBtn = h('button', { type: 'submit', class: 'sim-btn sv-save' }, TEXT.save);
  const form = h('form', { class: 'sv-form', onSubmit: (e) => { e.preventDefault(); save(); } }, input, saveBtn);
  const checkingLine = h('p', { class: 'sv-checking', hidden: true }, TEXT.checking);
  const noteLine = h('p', { class: 'sv-note', hidden: true }, TEXT.unreachable);
  const errorLine = h('p', { class: 'sv-error', role: 'alert' });
  const confirmBox = h('div', { class: 'sv-confirm', role: 'alertdialog', hidden: true });
  const accountSection = h('section', { class: 'sv-section', dataset: { where: 'account' } });
  const deviceSection = h('section', { class: 'sv-section', dataset: { where: 'device' } });
  const root = h('div', { class: 'sv-dialog', role: 'document' },
    h('header', { class: 'sv-head' }, h('h2', { class: 'sv-title' }, TEXT.title)),
    checkingLine, noteLine, form, errorLine, confirmBox, accountSection, deviceSection);

  const card = host.modal(root);
  card?.setAttribute('aria-label', TEXT.title);
  const open = () => root.isConnected;

  function showError(text) {
    st.error = text;
    errorLine.textContent = text;
  }

  // A yes/no question inside the dialog; answers true for yes.
  function ask(question, yes) {
    return new Promise((resolve) => {
      const done = (answer) => {
        confirmBox.hidden = true;
        clearChildren(confirmBox);
        resolve(answer);
      };
      clearChildren(confirmBox);
      confirmBox.append(
        h('p', null, question),
        h('div', { class: 'sv-confirm-row' },
          h('button', { type: 'button', class: 'sim-btn sv-yes', onClick: () => done(true) }, yes),
          h('button', { type: 'button', class: 'sim-btn sv-no', onClick: () => done(false) }, 'Cancel')));
      confirmBox.hidden = false;
      confirmBox.querySelector('.sv-yes').focus();
    });
  }

  async function busyWith(fn) {
    st.busy = true;
    showError('');
    paint();
    try {
      await fn();
    } catch (err) {
      showError(failure(err));
    } finally {
      st.busy = false;
      if (open()) paint();
    }
  }

  async function loadList(first) {
    try {
      const answer = await request('GET', '/designs');
      const list = Array.isArray(answer?.designs) ? answer.designs : [];
      st.account = list.filter((s) => s && typeof s === 'object' && designPath(s.id));
      st.unreachable = false;
    } catch (err) {
      if (first) st.account = null;
      // A 401 has signed out: say so. A first list that fails otherwise has
      // its own line; a later one shows its message.
      if (first && signedIn()) st.unreachable = true;
      else showError(failure(err));
    } finally {
      st.checking = false;
      if (open()) paint();
    }
  }

  async function save() {
    if (st.busy) return;
    const name = designName(input.value);
    if (!name) return;
    const layout = host.current();
    if (toAccount()) {
      const { match, ask: askFirst } = saveTarget(st.account, name);
      if (askFirst && !(await ask(words.saveOver(name), 'Save over'))) return;
      await busyWith(async () => {
        const path = match ? designPath(match.id) : null;
        const body = { name, layout: { ...layout, savedAt: now() } };
        const answer = path ? await request('PATCH', path, body) : await request('POST', '/designs', body);
        setMarker({ kind: 'cloud', id: answer?.id ?? match?.id, name: answer?.name ?? name });
        host.toast(words.savedAccount(name));
        await loadList(false);
      });
      return;
    }
    showError('');
    const saved = saveDevice(name, layout, { now: now() });
    if (!saved.ok) {
      showError(words.deviceFull(name));
      return;
    }
    st.local = deviceDesigns();
    setMarker({ kind: 'local', name });
    host.toast(words.savedDevice(name));
    paint();
  }

  function apply(layout, marker) {
    const clean = openableDesign(layout);
    if (!clean) {
      showError(TEXT.cannotOpen);
      return;
    }
    setMarker(marker);
    host.apply(clean);
  }

  function loadDevice(entry) {
    showError('');
    apply(entry.layout, { kind: 'local', name: entry.name });
  }

  function loadAccount(summary) {
    return busyWith(async () => {
      const path = designPath(summary.id);
      const design = path ? await request('GET', path) : null;
      // The dialog was closed meanwhile: nothing to load into.
      if (!open()) return;
      apply(design?.layout, { kind: 'cloud', id: summary.id, name: String(design?.name ?? summary.name) });
    });
  }

  async function deleteDevice(entry) {
    if (st.busy || !(await ask(words.deleteDevice(entry.name), 'Delete'))) return;
    showError('');
    if (!removeDevice(entry.name)) {
      showError(words.notDeleted(entry.name));
      return;
    }
    st.local = deviceDesigns();
    if (isMarked('local', entry.name)) setMarker(null);
    host.toast(words.deleted(entry.name));
    paint();
  }

  async function deleteAccount(summary) {
    if (st.busy || !(await ask(words.deleteAccount(summary.name), 'Delete'))) return;
    await busyWith(async () => {
      const path = designPath(summary.id);
      if (path) await request('DELETE', path);
      if (isMarked('cloud', summary.id)) setMarker(null);
      host.toast(words.deleted(summary.name));
      await loadList(false);
    });
  }

  function moveToAccount(entry) {
    return busyWith(async () => {
      const clean = openableDesign(entry.layout);
      if (!clean) throw new Error(TEXT.cannotOpen);
      const { cid, ...layout } = entry.layout;
      const clientId = typeof cid === 'string' && cid ? cid : newCid(now());
      const answer = await request('POST', '/designs', { name: entry.name, layout, client_id: clientId });
      // Only now that the account holds it does the device copy go.
      removeDevice(entry.name);
      st.local = deviceDesigns();
      if (isMarked('local', entry.name)) setMarker({ kind: 'cloud', id: answer?.id, name: answer?.name ?? entry.name });
      host.toast(words.moved(entry.name));
      await loadList(false);
    });
  }

  function row({ name, items, acres, at }, current, actions) {
    return h('li', { class: current ? 'sv-row is-current' : 'sv-row', 'aria-current': current ? 'true' : null },
      h('div', { class: 'sv-row-text' }, h('strong', { class: 'sv-row-name' }, name), h('span', { class: 'sv-row-line' }, rowLine({ items, acres, at }))),
      h('div', { class: 'sv-row-actions' }, actions));
  }

  function deleteButton(name, onClick) {
    const label = words.deleteLabel(name);
    return h('button', { type: 'button', class: 'sim-btn sv-delete', 'aria-label': label, title: label, disabled: st.busy, onClick },
      host.icon('close', 14));
  }

  function paint() {
    saveBtn.textContent = toAccount() || (signedIn() && st.checking) ? TEXT.saveAccount : TEXT.save;
    saveBtn.disabled = st.busy || st.checking;
    checkingLine.hidden = !st.checking;
    noteLine.hidden = !st.unreachable;
    errorLine.textContent = st.error;

    clearChildren(accountSection);
    const summaries = Array.isArray(st.account) ? st.account : [];
    if ((signedIn() && !st.checking && !st.unreachable) || summaries.length) {
      accountSection.hidden = false;
      accountSection.append(h('h3', null, TEXT.account), summaries.length
        ? h('ul', { class: 'sv-list' }, summaries.map((s) => {
          const r = accountRow(s);
          return row(r, isMarked('cloud', s.id), [
            h('button', { type: 'button', class: 'sim-btn sv-load', disabled: st.busy, onClick: () => loadAccount(s) }, TEXT.load),
            deleteButton(r.name, () => deleteAccount(s)),
          ]);
        }))
        : h('p', { class: 'sv-empty' }, TEXT.accountEmpty));
    } else {
      accountSection.hidden = true;
    }

    clearChildren(deviceSection);
    deviceSection.append(h('h3', null, TEXT.device), st.local.length
      ? h('ul', { class: 'sv-list' }, st.local.map((entry) => row(deviceRow(entry), isMarked('local', entry.name), [
        h('button', { type: 'button', class: 'sim-btn sv-load', disabled: st.busy, onClick: () => loadDevice(entry) }, TEXT.load),
        toAccount() ? h('button', {
          type: 'button', class: 'sim-btn sv-move', title: TEXT.moveTitle, disabled: st.busy, onClick: () => moveToAccount(entry),
        }, TEXT.move) : null,
        deleteButton(entry.name, () => deleteDevice(entry)),
      ])))
      : h('p', { class: 'sv-empty' }, TEXT.deviceEmpty));
  }

  st.checking = signedIn();
  paint();
  input.focus();
  input.select();
  if (st.checking) loadList(true);
  return { root, card };
}
