// Pictures from the online service: loaded only from the service's own
// origin, fetched with the session (a picture in review is its owner's
// alone), so an address in a listing, card or answer cannot make the program
// call anywhere else.
import { h } from '../kit/dom.js';
import { onlineEnabled, serviceBase } from './client.js';
import { currentSession } from './session.js';

// A picture's address resolved against the service's, or null when it points
// anywhere but the service's own origin.
export function servicePictureAddress(address, base) {
  if (typeof address !== 'string' || !address.trim()) return null;
  let url;
  let home;
  try {
    home = new URL(base);
    url = new URL(address, home);
  } catch {
    return null;
  }
  return url.origin === home.origin && (url.protocol === 'https:' || url.protocol === 'http:') ? url.href : null;
}

const pictureCache = new Map();
const PICTURE_CACHE = 120;

// A blob: address of the picture, or null (elsewhere, missing, not a picture).
export async function pictureUrl(address) {
  if (!onlineEnabled()) return null;
  const key = servicePictureAddress(address, await serviceBase());
  if (!key) return null;
  if (!pictureCache.has(key)) {
    const session = currentSession();
    const ask = fetch(key, { headers: session ? { Authorization: `Bearer ${session.token}` } : {} })
      .then((res) => (res.ok ? res.blob() : null))
      .then((blob) => (blob && /^image\//.test(blob.type) ? URL.createObjectURL(blob) : null))
      .catch(() => null);
    pictureCache.set(key, ask);
    ask.then((v) => { if (!v) pictureCache.delete(key); });
    if (pictureCache.size > PICTURE_CACHE) {
      const [oldest, p] = pictureCache.entries().next().value;
      pictureCache.delete(oldest);
      p.then((v) => v && URL.revokeObjectURL(v));
    }
  }
  return pictureCache.get(key);
}

// An <img> that fills in once the picture arrives; for a picture from
// anywhere else it gives way to fallback() when given, else goes.
export function servicePicture(address, alt, cls = '', fallback = null) {
  const img = h('img', { class: cls, alt: alt ?? '', loading: 'lazy' });
  img.hidden = true;
  pictureUrl(address).then((src) => {
    if (src) {
      img.src = src;
      img.hidden = false;
    } else if (fallback) img.replaceWith(fallback());
    else img.remove();
  });
  return img;
}
