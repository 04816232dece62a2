// The chat's small rules, kept apart from the page so that they are tested alone.

export function badgeText(n) {
  if (!(n > 0)) return '';
  return n > 9 ? '9+' : String(n);
}

// "#/map?feedback=open" opens the chat shortly after start.
export function wantsFeedbackOpen(hash) {
  return /[?&]feedback=open(?:&|$)/.test(String(hash ?? ''));
}

// The presence line's words from the team answer.
export function presenceLine(team) {
  const members = Array.isArray(team?.team) ? team.team : [];
  const vesk = Boolean(team?.vesk);
  if (!members.length && !vesk) return '';
  const online = members.filter((m) => m.online).map((m) => String(m.name));
  if (online.length) {
    return `${online.join(' and ')}${online.length === 1 ? ' is' : ' are'} online now. `
      + `${vesk ? 'Hollis, our AI help desk, answers right away, and replies' : 'Replies'} usually come in minutes.`;
  }
  return vesk
    ? 'Hollis, our AI help desk, answers right away, and the help team reads every conversation and follows up.'
    : "The help team is away right now and will reply here when they're back.";
}

// The opening message's body without the title it begins with.
export function bodyAfterTitle(body, title) {
  const text = String(body ?? '');
  if (!title || !text.startsWith(title)) return text;
  return text.slice(title.length).replace(/^\s+/, '');
}
