// Text checks that run on whatever a caller sends. Each one is a single pass
// over the text (no backtracking pattern), so a long hostile string costs
// only its length.

export const EMAIL_MAX = 254;

const SPACE = /\s/;

// name@domain.tld: one "@", no spaces, a dot inside the domain. Longer than
// an address can be is not one.
export function isEmail(value) {
  if (typeof value !== 'string' || value.length > EMAIL_MAX) return false;
  if (SPACE.test(value)) return false;
  const at = value.indexOf('@');
  if (at <= 0 || at !== value.lastIndexOf('@')) return false;
  const domain = value.slice(at + 1);
  return domain.length >= 3 && domain.slice(1, -1).includes('.');
}

// Somewhere in the text, a run without spaces of the form x@y.z.
export function hasEmailAddress(text) {
  for (const word of String(text).split(/\s+/)) {
    const parts = word.split('@');
    for (let i = 1; i < parts.length; i += 1) {
      const domain = parts[i];
      if (parts[i - 1] && domain.length >= 3 && domain.slice(1, -1).includes('.')) return true;
    }
  }
  return false;
}

// Characters a name may not hold: controls (NUL among them), the marks and
// overrides that reorder text (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069),
// and the invisible joiners and spaces (U+200B-U+200D, U+2060, U+FEFF).
const HIDDEN = /[\p{Cc}\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u2069\ufeff]/u;

export function hasHiddenCharacters(text) {
  return HIDDEN.test(String(text));
}

export const HIDDEN_NAME = "can't contain control, invisible or direction-changing characters";
