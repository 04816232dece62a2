// Storage quotas: what each owner (an account, or a device or address for
// feedback sent signed out) keeps on the service, and the service's whole
// store. State lives in memory, so these bound its memory.
import { fail } from './http.mjs';

export const DEFAULT_QUOTAS = {
  perOwner: 64 * 1024 * 1024,
  total: 512 * 1024 * 1024,
};

const size = (bytes) => (bytes >= 1024 * 1024 ? `${Math.round(bytes / (1024 * 1024))} MB` : `${Math.round(bytes / 1024)} KB`);

export function createQuota({ perOwner, total } = DEFAULT_QUOTAS) {
  const used = new Map();
  let all = 0;

  return {
    // Counts bytes against an owner, or refuses them (413) when they would
    // go over the owner's share or fill the service.
    charge(owner, bytes) {
      const n = Math.max(0, Math.ceil(bytes));
      const mine = used.get(owner) ?? 0;
      if (mine + n > perOwner) {
        throw fail(413, `This would go over your storage limit of ${size(perOwner)}. Delete listings, photos or posts you no longer need, then try again.`);
      }
      if (all + n > total) {
        throw fail(413, 'The service is out of room for new pictures and posts. Try again later.');
      }
      used.set(owner, mine + n);
      all += n;
    },
    // Moves an owner's count for one stored thing from `before` bytes to
    // `after` (an edit, a replaced picture); a growth that does not fit is
    // refused as charge refuses it. Answers `after`.
    resize(owner, before, after) {
      if (after > before) this.charge(owner, after - before);
      else this.release(owner, before - after);
      return after;
    },
    release(owner, bytes) {
      const n = Math.min(used.get(owner) ?? 0, Math.max(0, Math.ceil(bytes)));
      if (n === 0) return;
      const left = (used.get(owner) ?? 0) - n;
      if (left > 0) used.set(owner, left); else used.delete(owner);
      all -= n;
    },
    used(owner) { return owner === undefined ? all : used.get(owner) ?? 0; },
    limits: { perOwner, total },
  };
}

// The owner an account's storage is counted under.
export const accountOwner = (id) => `account ${id}`;

// The bytes a stored record takes, roughly: its JSON text.
export const sizeOf = (record) => Buffer.byteLength(JSON.stringify(record ?? null));
