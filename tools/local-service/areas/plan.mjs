// The plan's copy in the cloud: one {answers, updated_at, version} per
// account. A write names the version it was based on; one based on an older
// version is refused with 409 so that the device merges first instead of
// overwriting another device's changes. The service stamps each write with
// its own clock: a device's clock never decides which copy is newer.
import { fail, invalid } from '../lib/http.mjs';

// The plan records are a few levels deep; far deeper is refused before
// storing, since such a copy could not be written back out.
export const MAX_DEPTH = 32;
export const STALE = 'Your plan was changed on another device. Fetch it again before saving.';

const isRecord = (v) => v === null || (typeof v === 'object' && !Array.isArray(v));

// Whether no object or array in value sits deeper than max (the value itself
// is level 1). Walked without recursion, whatever the nesting.
export function withinDepth(value, max) {
  const stack = [[value, 1]];
  while (stack.length) {
    const [v, depth] = stack.pop();
    if (v === null || typeof v !== 'object') continue;
    if (depth > max) return false;
    for (const child of Object.values(v)) stack.push([child, depth + 1]);
  }
  return true;
}

const EMPTY = Object.freeze({ answers: null, updated_at: null, version: 0 });

export default function plan(service) {
  const copies = new Map();

  function put({ body, user }) {
    const errors = {};
    const { answers, version } = body;
    if (!answers || typeof answers !== 'object' || Array.isArray(answers)
      || !isRecord(answers.plan ?? null) || !isRecord(answers.journey ?? null)) {
      errors.answers = ['must hold plan and journey, each an object or null'];
    } else if (!withinDepth(answers, MAX_DEPTH)) {
      errors.answers = [`are nested too deeply (at most ${MAX_DEPTH} levels)`];
    }
    if (!Number.isSafeInteger(version) || version < 0) {
      errors.version = ['must be the version this copy was based on (0 for none)'];
    }
    if (Object.keys(errors).length) throw invalid(errors);
    const current = copies.get(user.id) ?? EMPTY;
    if (version !== current.version) throw fail(409, STALE);
    const copy = {
      answers: { plan: answers.plan ?? null, journey: answers.journey ?? null },
      updated_at: new Date(service.now()).toISOString(),
      version: current.version + 1,
    };
    copies.set(user.id, copy);
    return { body: copy };
  }

  return [
    {
      method: 'GET', path: '/me/plan', auth: true,
      handler: ({ user }) => ({ body: copies.get(user.id) ?? EMPTY }),
    },
    { method: 'PUT', path: '/me/plan', auth: true, handler: put },
  ];
}
