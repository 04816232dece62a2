// The plan's copy in the cloud: one {answers, updated_at} per account. The
// client decides which copy is newer; the service keeps what it was sent.
import { invalid } from '../lib/http.mjs';

const isRecord = (v) => v === null || (typeof v === 'object' && !Array.isArray(v));

export default function plan() {
  const copies = new Map();

  function put({ body, user }) {
    const errors = {};
    const { answers, updated_at: updatedAt } = body;
    if (!answers || typeof answers !== 'object' || Array.isArray(answers)
      || !isRecord(answers.plan ?? null) || !isRecord(answers.journey ?? null)) {
      errors.answers = ['must hold plan and journey, each an object or null'];
    }
    if (typeof updatedAt !== 'string' || !Number.isFinite(Date.parse(updatedAt))) {
      errors.updated_at = ['is not a date and time'];
    }
    if (Object.keys(errors).length) throw invalid(errors);
    const copy = { answers: { plan: answers.plan ?? null, journey: answers.journey ?? null }, updated_at: updatedAt };
    copies.set(user.id, copy);
    return { body: copy };
  }

  return [
    {
      method: 'GET', path: '/me/plan', auth: true,
      handler: ({ user }) => ({ body: copies.get(user.id) ?? { answers: null, updated_at: null } }),
    },
    { method: 'PUT', path: '/me/plan', auth: true, handler: put },
  ];
}
