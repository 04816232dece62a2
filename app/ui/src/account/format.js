// Texts of the Account page. Pure.

// "2026-10-21" is a calendar day, not midnight UTC.
export function memberSinceText(value, locale) {
  if (typeof value !== 'string' || !value) return null;
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  const date = day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])) : new Date(value);
  if (Number.isNaN(date.getTime())) return null;
  return `Member since ${date.toLocaleDateString(locale, { month: 'long', day: 'numeric', year: 'numeric' })}`;
}
