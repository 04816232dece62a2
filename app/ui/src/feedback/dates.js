// Dates in the chat: the time today, "Yesterday", a weekday this week, else
// the month and day (and the year when it is not this one).

function dayNumber(d) {
  return Math.round(new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime() / 86400000);
}

export function chatDate(value, withTime = false, now = new Date(), locale = undefined) {
  const d = new Date(value);
  if (!Number.isFinite(d.getTime())) return '';
  const days = dayNumber(now) - dayNumber(d);
  const time = d.toLocaleTimeString(locale, { hour: 'numeric', minute: '2-digit' });
  let day;
  if (days === 0) day = withTime ? 'Today' : time;
  else if (days === 1) day = 'Yesterday';
  else if (days > 1 && days < 7) day = d.toLocaleDateString(locale, { weekday: 'short' });
  else {
    day = d.toLocaleDateString(locale, d.getFullYear() === now.getFullYear()
      ? { month: 'short', day: 'numeric' }
      : { month: 'short', day: 'numeric', year: 'numeric' });
  }
  if (!withTime) return day;
  return days === 0 ? time : `${day}, ${time}`;
}
