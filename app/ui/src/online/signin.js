// The sign-in modal with its three forms: sign in, create an account, and
// ask for a password reset.
import { accent, appendChildren, clearChildren, fig, h } from '../kit/dom.js';
import { modal, toast } from '../kit/layers.js';
import { isDesktop } from '../data/mode.js';
import { errorText } from '../data/call.js';
import { register, requestPasswordReset, signIn } from './account.js';
import { signupProblems } from './signup-words.js';
import { currentSession } from './session.js';
import './online.css';

const FORMS = {
  signin: { button: 'Sign in', sending: 'Signing in…', heading: 'Welcome *back.*' },
  signup: { button: 'Create account', sending: 'Creating your account…', heading: 'Join *Quorvel.*' },
  forgot: { button: 'Email me a reset link', sending: 'Sending…', heading: 'Reset your *password.*' },
};

const DEFAULT_LEDE = isDesktop
  ? 'Listings and Connect need a free Quorvel account. Your data packs and guides work without one.'
  : 'A free account lets you post in Listings and Connect, and keeps your Plan and Journey in sync across devices.';

function field(label, input, problem) {
  return h('label', { class: 'si-field' }, h('span', { class: 'si-label' }, label), input, problem);
}

// Answers true once the user has signed in or registered, false when the
// modal was closed otherwise.
export function openSignIn(message, form = 'signin') {
  return new Promise((resolve) => {
    let done = false;
    let email = '';
    const box = h('div', { class: 'signin' });
    const close = modal(box, { label: 'Quorvel account', onClose: () => resolve(done) });

    function link(text, onClick) {
      return h('button', { class: 'link', type: 'button', onClick }, text);
    }

    function show(name) {
      const spec = FORMS[name] ?? FORMS.signin;
      clearChildren(box);
      const nameInput = h('input', {
        class: 'si-input', type: 'text', name: 'name', placeholder: 'Your name', autocomplete: 'off', required: true,
        'data-1p-ignore': true, 'data-lpignore': 'true', 'data-bwignore': true, 'data-form-type': 'other',
      });
      const emailInput = h('input', {
        class: 'si-input', type: 'email', name: 'email', placeholder: 'you@example.com', autocomplete: 'username',
        required: true, value: email,
      });
      emailInput.addEventListener('input', () => { email = emailInput.value; });
      const passwordInput = name === 'forgot' ? null : h('input', {
        class: 'si-input', type: 'password', name: 'password', required: true,
        ...(name === 'signup'
          ? { placeholder: 'At least 8 characters', autocomplete: 'new-password', minLength: 8 }
          : { placeholder: 'Password', autocomplete: 'current-password' }),
      });
      const error = h('p', { class: 'si-error', role: 'alert' });
      // Registration problems show beside the field they are about.
      const inputs = { name: nameInput, email: emailInput, password: passwordInput };
      const problems = {};
      for (const key of Object.keys(inputs)) {
        problems[key] = h('span', { class: 'si-field-error', id: `si-${name}-${key}-error`, role: 'alert' });
        inputs[key]?.setAttribute('aria-describedby', problems[key].id);
      }
      const showProblems = (found) => {
        for (const key of Object.keys(inputs)) {
          problems[key].textContent = found?.[key] ?? '';
          if (found?.[key]) inputs[key]?.setAttribute('aria-invalid', 'true');
          else inputs[key]?.removeAttribute('aria-invalid');
        }
      };
      const button = h('button', { class: 'btn btn-primary si-submit', type: 'submit' }, spec.button);
      const formEl = h('form', { class: 'si-form' },
        name === 'signup' ? field('Name', nameInput, problems.name) : null,
        field('Email', emailInput, problems.email),
        passwordInput ? field('Password', passwordInput, problems.password) : null,
        error,
        button);

      const links = h('div', { class: 'si-links' });
      if (name === 'signin') {
        links.append(
          h('span', null, 'No account yet? ', link('Create one', () => show('signup'))),
          link('Forgot password?', () => show('forgot')));
      } else if (name === 'signup') {
        links.append(h('span', null, 'Have an account? ', link('Sign in', () => show('signin'))));
      } else {
        links.append(link('Back to sign in', () => show('signin')));
      }

      const lede = name === 'forgot'
        ? "Enter the email on your account and we'll send a link to choose a new password."
        : (message || DEFAULT_LEDE);

      formEl.addEventListener('submit', async (e) => {
        e.preventDefault();
        error.textContent = '';
        showProblems(null);
        button.disabled = true;
        button.textContent = spec.sending;
        const address = emailInput.value.trim();
        try {
          if (name === 'forgot') {
            await requestPasswordReset(address);
            clearChildren(box);
            box.append(
              fig('·', 'Quorvel account'),
              h('h2', { class: 'si-title' }, accent('Check your *email.*')),
              h('p', { class: 'si-lede' }, `If ${address} has a Quorvel account, a reset link is on its way.`),
              h('button', { class: 'btn btn-primary', type: 'button', onClick: () => show('signin') }, 'Back to sign in'));
            return;
          }
          const password = passwordInput.value;
          const session = name === 'signup'
            ? await register(nameInput.value.trim(), address, password)
            : await signIn(address, password);
          passwordInput.value = '';
          const who = session?.user?.name ?? currentSession()?.user?.name ?? '';
          toast(name === 'signup' ? `Welcome, ${who}` : `Signed in as ${who}`, 'ok');
          done = true;
          close();
        } catch (err) {
          const found = name === 'signup' ? signupProblems(err?.fields) : null;
          if (found && (found.name || found.email || found.password)) {
            showProblems(found);
            error.textContent = found.other.join('. ');
            (found.name ? nameInput : found.email ? emailInput : passwordInput).focus();
          } else {
            error.textContent = errorText(err);
          }
          button.disabled = false;
          button.textContent = spec.button;
        }
      });

      appendChildren(box, [
        fig('·', 'Quorvel account'),
        h('h2', { class: 'si-title' }, accent(spec.heading)),
        h('p', { class: 'si-lede' }, lede),
        formEl,
        links,
        !isDesktop && name !== 'forgot'
          ? h('p', { class: 'si-note' }, 'Preview mode: any email and a 4+ character password will do.')
          : null]);
      setTimeout(() => {
        if (!formEl.contains(document.activeElement)) (name === 'signup' ? nameInput : emailInput).focus();
      }, 30);
    }

    show(form);
  });
}

// Runs the action now when signed in, else after a successful sign-in.
export async function requireSignIn(message, action) {
  if (currentSession()) return action();
  if (await openSignIn(message)) return action();
  return undefined;
}
