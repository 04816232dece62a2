// Tells the user, once, when local storage is full and a change (the plan, the
// simulator's autosave, a setting) could not be kept.
import { toast } from '../kit/layers.js';
import { onStorageFull } from '../kit/store.js';

export const STORAGE_FULL_TEXT = "This device's storage for Quorvel is full: your latest changes could not be saved.";

export function warnWhenStorageFull() {
  return onStorageFull(() => toast(STORAGE_FULL_TEXT, 'error', 10000));
}
