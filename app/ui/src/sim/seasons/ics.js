// iCalendar text for the chores and garden calendars: escaped values, lines
// folded at 75 octets without splitting a character, CRLF line ends. Pure.

const enc = new TextEncoder();
const octets = (s) => enc.encode(s).length;

// A text value: line breaks of any kind become "\n", other control characters
// are dropped (typed names reach the file), and backslash, semicolon and comma
// are escaped.
export function icsEscape(text) {
  return String(text ?? '')
    .replace(/\r\n|\r|\n/g, '\n')
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u0009\u000B-\u001F\u007F]/g, '')
    .replace(/[\\;,]/g, (c) => `\\${c}`)
    .replace(/\n/g, '\\n');
}

// One content line folded: the first piece at most 75 octets, each further
// one at most 74 after CRLF and a space; a character is never split.
export function foldLine(line) {
  if (octets(line) <= 75) return line;
  const pieces = [];
  let piece = '';
  let size = 0;
  let limit = 75;
  for (const ch of line) {
    const n = octets(ch);
    if (size + n > limit) {
      pieces.push(piece);
      piece = '';
      size = 0;
      limit = 74;
    }
    piece += ch;
    size += n;
  }
  pieces.push(piece);
  return pieces.join('\r\n ');
}

// The whole file: the calendar's header lines, the events (each a list of
// lines, without BEGIN/END), the end; CRLF after every line.
export function icsCalendar({ prodId, name }, events) {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', `PRODID:${prodId}`, 'CALSCALE:GREGORIAN', `X-WR-CALNAME:${icsEscape(name)}`];
  for (const ev of events) lines.push('BEGIN:VEVENT', ...ev, 'END:VEVENT');
  lines.push('END:VCALENDAR');
  return `${lines.map(foldLine).join('\r\n')}\r\n`;
}

const pad = (n, w = 2) => String(n).padStart(w, '0');

// yyyymmdd of a local date.
export const icsDate = (d) => `${pad(d.getFullYear(), 4)}${pad(d.getMonth() + 1)}${pad(d.getDate())}`;
// yyyymmddThhmm00 of a local time, without a zone.
export const icsLocalTime = (d) => `${icsDate(d)}T${pad(d.getHours())}${pad(d.getMinutes())}00`;
// yyyymmddThhmm00Z of the UTC time.
export const icsStamp = (d) =>
  `${pad(d.getUTCFullYear(), 4)}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(d.getUTCHours())}${pad(d.getUTCMinutes())}00Z`;

// A key made safe for a UID: anything but letters, digits and hyphens becomes a hyphen.
export const uidPart = (key) => String(key ?? '').replace(/[^A-Za-z0-9-]/g, '-');

// Saves calendar text through a download link; the link's object address is
// released after 2 seconds.
export function saveCalendar(text, fileName) {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/calendar' }));
  const a = Object.assign(document.createElement('a'), { href: url, download: fileName });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}
