// In-memory collections. Accounts are keyed by id and by email; the records
// that areas add (listings, designs, Connect items...) carry their owner's
// id, and only that account may change or remove them.
import { fail } from './http.mjs';

export function createUsers() {
  const byId = new Map();
  const byEmail = new Map();
  let next = 1;

  return {
    add(fields) {
      const key = fields.email.toLowerCase();
      if (byEmail.has(key)) return null;
      const user = { ...fields, id: next++ };
      byId.set(user.id, user);
      byEmail.set(key, user.id);
      return user;
    },
    get(id) { return byId.get(id) ?? null; },
    byEmail(email) {
      const id = byEmail.get(String(email).toLowerCase());
      return id === undefined ? null : byId.get(id);
    },
    get size() { return byId.size; },
  };
}

export function createRecords(notFound = 'Not found') {
  const items = new Map();
  let next = 1;

  function owned(id, userId) {
    const item = items.get(Number(id));
    if (!item) throw fail(404, notFound);
    if (item.owner_id !== userId) throw fail(403, "That isn't yours to change.");
    return item;
  }

  return {
    add(ownerId, fields) {
      const item = { ...fields, id: next++, owner_id: ownerId };
      items.set(item.id, item);
      return item;
    },
    get(id) { return items.get(Number(id)) ?? null; },
    list(filter = () => true) { return [...items.values()].filter(filter); },
    update(id, userId, changes) {
      const item = owned(id, userId);
      const { id: _id, owner_id: _owner, ...rest } = changes;
      Object.assign(item, rest);
      return item;
    },
    remove(id, userId) {
      owned(id, userId);
      items.delete(Number(id));
    },
  };
}
