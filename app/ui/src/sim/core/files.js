// Pictures and outside addresses. Pure.
import { withAffiliate, webUrl } from '../catalog/catalog.js';

export function pictureName(date = new Date()) {
  const p = (n) => String(n).padStart(2, '0');
  return `quorvel-homestead-${date.getFullYear()}-${p(date.getMonth() + 1)}-${p(date.getDate())}.png`;
}

// The address to open, or null: only absolute http and https addresses leave
// the program (pack links and saved lines are outside text).
export function outsideAddress(url) {
  if (!webUrl(typeof url === 'string' ? url : '')) return null;
  const address = withAffiliate(url);
  return webUrl(address) ? address : null;
}
