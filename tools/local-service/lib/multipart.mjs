// multipart/form-data bodies: text fields and uploaded files.
import { fail } from './http.mjs';

const BOUNDARY = /boundary=(?:"([^"]+)"|([^;\s]+))/i;

// Answers { fields: {name: text}, files: [{field, filename, type, bytes}] }.
export function parseMultipart(bytes, contentType) {
  if (!/^multipart\/form-data\b/i.test(contentType ?? '')) throw fail(415, 'Send the form as multipart form data.');
  const m = BOUNDARY.exec(contentType);
  if (!m) throw fail(400, 'The form has no boundary.');
  const delimiter = Buffer.from(`--${m[1] ?? m[2]}`);
  const fields = {};
  const files = [];
  let at = bytes.indexOf(delimiter);
  if (at < 0) throw fail(400, 'The form is not readable.');
  for (;;) {
    at += delimiter.length;
    // "--" after a delimiter ends the form.
    if (bytes[at] === 0x2d && bytes[at + 1] === 0x2d) break;
    if (bytes[at] === 0x0d && bytes[at + 1] === 0x0a) at += 2;
    const headEnd = bytes.indexOf('\r\n\r\n', at);
    const next = bytes.indexOf(delimiter, at);
    if (headEnd < 0 || next < 0 || headEnd > next) throw fail(400, 'The form is not readable.');
    const head = bytes.subarray(at, headEnd).toString('utf8');
    // The part's content ends before the CRLF that precedes the next delimiter.
    const content = bytes.subarray(headEnd + 4, Math.max(headEnd + 4, next - 2));
    const disposition = /content-disposition:[^\r\n]*/i.exec(head)?.[0] ?? '';
    const name = /\bname="([^"]*)"/i.exec(disposition)?.[1];
    const filename = /\bfilename="([^"]*)"/i.exec(disposition)?.[1];
    const type = /content-type:\s*([^\r\n;]+)/i.exec(head)?.[1]?.trim().toLowerCase() ?? '';
    if (name !== undefined) {
      if (filename !== undefined) {
        if (content.length) files.push({ field: name, filename, type, bytes: Buffer.from(content) });
      } else if (!(name in fields)) {
        fields[name] = content.toString('utf8');
      }
    }
    at = next;
  }
  return { fields, files };
}
