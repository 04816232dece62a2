// The sign-up form's own sentences for the service's field errors
// ({email: ["is taken"]}), each to be shown beside its field. Words the form
// does not know stay the service's, for the form's error line. Pure.

const SENTENCES = {
  name: [
    [/blank|missing|required/i, () => 'Enter your name.'],
    [/too long.*?(\d+)/i, (n) => `Use a name of ${n} characters or fewer.`],
  ],
  email: [
    [/taken|exists|in use/i, () => 'This email already has an account. Sign in instead, or reset the password.'],
    [/invalid|blank/i, () => 'Enter your email address, like you@example.com.'],
  ],
  password: [
    [/too short.*?(\d+)/i, (n) => `Use a password of ${n} or more characters.`],
    [/too long.*?(\d+)/i, (n) => `Use a password of ${n} characters or fewer.`],
    [/blank/i, () => 'Choose a password of 8 or more characters.'],
  ],
};

export function signupProblems(fields) {
  const out = { name: null, email: null, password: null, other: [] };
  if (!fields || typeof fields !== 'object') return out;
  for (const [key, value] of Object.entries(fields)) {
    const words = (Array.isArray(value) ? value : [value]).map((v) => String(v));
    for (const word of words) {
      const rule = Object.hasOwn(SENTENCES, key) ? SENTENCES[key].find(([re]) => re.test(word)) : null;
      if (rule && !out[key]) out[key] = rule[1](rule[0].exec(word)[1]);
      else if (!rule) out.other.push(`${key.replaceAll('_', ' ')} ${word}`);
    }
  }
  return out;
}
