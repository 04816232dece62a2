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

// The picture type from the file's first bytes, not from what the sender says.
export function pictureType(bytes) {
  if (bytes.length > 8 && bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png';
  if (bytes.length > 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'image/jpeg';
  if (bytes.length > 12 && bytes.subarray(0, 4).toString('latin1') === 'RIFF' && bytes.subarray(8, 12).toString('latin1') === 'WEBP') return 'image/webp';
  return null;
}
