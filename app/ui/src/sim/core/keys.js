// Keyboard shortcuts: what a key press does, and the hints shown for them.

export function isMac(platform = globalThis.navigator?.platform ?? '') {
  return /mac|iphone|ipad/i.test(platform);
}

// Ctrl and Alt on Linux and Windows, the Mac symbols on a Mac.
export function shortcutText(keys, mac = isMac()) {
  if (mac) return keys.replace('Shift+', '⇧').replace('Ctrl+', '⌘').replace('Alt+', '⌥');
  return keys;
}

export const undoLabel = (mac) => `Undo (${shortcutText('Ctrl+Z', mac)})`;
export const redoLabel = (mac) => `Redo (${shortcutText('Shift+Ctrl+Z', mac)})`;
export const editHint = (mac) => `R rotate · Del remove · ${shortcutText('Ctrl+Z', mac)} undo`;

// A key event to an action name, or null. selected: a thing is selected.
export function keyAction(e, { selected = false, segment = false } = {}) {
  const mod = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (mod && key === 'z') return e.shiftKey ? 'redo' : 'undo';
  if (mod && key === 'y') return 'redo';
  if (mod && key === 'd') return 'duplicate';
  if (mod || e.altKey) return null;
  if (key === 'Escape') return 'escape';
  if ((key === 'Delete' || key === 'Backspace') && segment && !selected) return 'deleteSegment';
  if (!selected) return null;
  if (key === 'r') return e.shiftKey ? 'rotateBack' : 'rotate';
  if (key === 'Delete' || key === 'Backspace') return 'delete';
  if (key === 'f') return 'frame';
  return null;
}

export function isTextTarget(el) {
  if (!el || !el.tagName) return false;
  const tag = el.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || tag === 'select' || el.isContentEditable === true;
}
