// Saved simulator designs, kept per account: a name and the layout the
// simulator saved. Only the owner reads, changes or deletes one; another
// account's design answers as if it did not exist. A move from a device sends
// the device design's client id, and a retried move answers the design the
// first one made instead of storing a copy.
import { HttpError, fail } from '../lib/http.mjs';
import { accountOwner, sizeOf } from '../lib/quota.mjs';
import { hasHiddenCharacters } from '../lib/text.mjs';

export const NAME_MAX = 60;
export const LAYOUT_MAX = 512 * 1024;
export const DESIGNS_MAX = 100;
export const CLIENT_ID_MAX = 64;
const GONE = 'That design is gone.';
const NOT_SAVED = "The design couldn't be saved.";

// A refusal the simulator reads: {error, details}.
function refuse(status, error, details) {
  return new HttpError(status, { error, details });
}

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function nameProblem(name) {
  if (typeof name !== 'string') return 'Give the design a name';
  const n = [...name.trim()].length;
  if (n === 0) return 'Give the design a name';
  if (n > NAME_MAX) return `A design's name can be at most ${NAME_MAX} characters`;
  if (hasHiddenCharacters(name)) return "A design's name can't contain control, invisible or direction-changing characters";
  return null;
}

// A layout's problem, or null, and its size (the bytes of its JSON text),
// measured once: the record's size is counted from it.
function layoutCheck(layout) {
  if (!isObj(layout) || layout.v !== 1 || !Array.isArray(layout.items)) return { problem: 'The layout must be a version-1 design with its list of things' };
  const bytes = Buffer.byteLength(JSON.stringify(layout));
  return { bytes, problem: bytes > LAYOUT_MAX ? `The layout is too large (at most ${LAYOUT_MAX / 1024} KB)` : null };
}

// What sizeOf counts for a record, its layout measured apart: the layout's
// text stands where "null" does.
const recordBytes = (fields, layoutBytes) => sizeOf({ ...fields, layout: null }) - 4 + layoutBytes;

function check(problems) {
  const details = problems.filter(Boolean);
  if (details.length) throw refuse(422, NOT_SAVED, details);
}

const acresOf = (layout) => (typeof layout.acres === 'number' && Number.isFinite(layout.acres) && layout.acres > 0 ? layout.acres : null);

export default function designs(service) {
  const records = service.records('designs', GONE);
  const iso = () => new Date(service.now()).toISOString();

  // Ids are whole numbers; anything else names no design.
  function mine(id, user) {
    const d = /^[1-9][0-9]{0,15}$/.test(id) ? records.get(id) : null;
    if (!d || d.owner_id !== user.id) throw fail(404, GONE);
    return d;
  }

  const summary = (d) => ({ id: d.id, name: d.name, item_count: d.layout.items.length, acres: acresOf(d.layout), updated_at: d.updated_at });
  const own = (user) => records.list((d) => d.owner_id === user.id);

  function create({ body, user }) {
    const clientId = body.client_id;
    if (clientId !== undefined && clientId !== null) {
      if (typeof clientId !== 'string' || !clientId || clientId.length > CLIENT_ID_MAX) {
        throw refuse(422, NOT_SAVED, [`client_id must be a text of 1 to ${CLIENT_ID_MAX} characters`]);
      }
      const earlier = own(user).find((d) => d.client_id === clientId);
      if (earlier) return { body: { id: earlier.id, name: earlier.name } };
    }
    const layout = layoutCheck(body.layout);
    check([nameProblem(body.name), layout.problem]);
    if (own(user).length >= DESIGNS_MAX) {
      throw refuse(422, NOT_SAVED, [`Your account holds ${DESIGNS_MAX} designs, the most it can. Delete one to save another`]);
    }
    const fields = { name: body.name.trim(), layout: body.layout, updated_at: iso() };
    if (typeof clientId === 'string') fields.client_id = clientId;
    const bytes = recordBytes(fields, layout.bytes);
    service.storage.charge(accountOwner(user.id), bytes);
    const d = records.add(user.id, { ...fields, bytes });
    return { status: 201, body: { id: d.id, name: d.name } };
  }

  function change({ body, params, user }) {
    const d = mine(params.id, user);
    const hasName = body.name !== undefined;
    const hasLayout = body.layout !== undefined;
    if (!hasName && !hasLayout) throw refuse(422, NOT_SAVED, ['Send a name, a layout or both']);
    const layout = hasLayout ? layoutCheck(body.layout) : null;
    check([hasName ? nameProblem(body.name) : null, layout?.problem]);
    const next = { name: hasName ? body.name.trim() : d.name, layout: hasLayout ? body.layout : d.layout, updated_at: iso() };
    if (d.client_id) next.client_id = d.client_id;
    const size = layout ? recordBytes(next, layout.bytes) : sizeOf(next);
    const bytes = service.storage.resize(accountOwner(user.id), d.bytes, size);
    records.update(d.id, user.id, { ...next, bytes });
    return { body: { id: d.id, name: next.name } };
  }

  return [
    {
      method: 'GET', path: '/designs', auth: true,
      handler: ({ user }) => ({
        body: { designs: own(user).sort((a, b) => b.updated_at.localeCompare(a.updated_at) || b.id - a.id).map(summary) },
      }),
    },
    {
      method: 'GET', path: '/designs/:id', auth: true,
      handler: ({ params, user }) => {
        const d = mine(params.id, user);
        return { body: { id: d.id, name: d.name, layout: d.layout, updated_at: d.updated_at } };
      },
    },
    { method: 'POST', path: '/designs', auth: true, handler: create },
    { method: 'PATCH', path: '/designs/:id', auth: true, handler: change },
    {
      method: 'DELETE', path: '/designs/:id', auth: true,
      handler: ({ params, user }) => {
        const d = mine(params.id, user);
        records.remove(d.id, user.id);
        service.storage.release(accountOwner(user.id), d.bytes);
        return { status: 204 };
      },
    },
  ];
}
