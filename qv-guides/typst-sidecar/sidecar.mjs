// Typesetting helper: the program starts it on first use and sends it one
// request at a time on standard input; it answers on standard output.
//
// Every message, both ways, is a 32-bit little-endian length followed by that
// many bytes: a 32-bit little-endian header length, a JSON header, then the
// blobs the header lists, back to back.
//
// The engine is the WebAssembly build of the compiler. Its world is closed:
// no disk (the access model answers nothing), no packages (the registry knows
// none), only the fonts the program sends, no inputs, and the clock in UTC.
process.env.TZ = 'UTC';

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const pkg = path.join(here, 'node_modules', '@myriaddreamin', 'typst-ts-web-compiler', 'pkg');

// The engine logs every refused lookup on the console; those are not errors
// of ours, and standard output carries the answers.
console.log = () => {};
console.warn = () => {};
console.error = () => {};
console.info = () => {};
console.debug = () => {};

// WebAssembly memory never shrinks and this build offers no way to empty its
// memoisation cache, so a helper whose engine memory passes this bound asks
// to be replaced after answering.
const RETIRE_BYTES = 768 * 1024 * 1024;

const engine = await import(path.join(pkg, 'typst_ts_web_compiler.mjs'));
const wasmExports = engine.initSync({ module: fs.readFileSync(path.join(pkg, 'typst_ts_web_compiler_bg.wasm')) });

let compiler = null;
let fixedSources = []; // [name, text]
let fixedFiles = []; // [name, Uint8Array]
let misses = []; // paths the engine asked the (empty) disk for during one render

function writeAll(buf) {
    let off = 0;
    while (off < buf.length) {
        try {
            off += fs.writeSync(1, buf, off, buf.length - off);
        } catch (e) {
            if (e.code === 'EAGAIN') continue;
            process.exit(0); // the program went away
        }
    }
}

function send(header, blobs = []) {
    const head = Buffer.from(JSON.stringify(header), 'utf8');
    let total = 4 + head.length;
    for (const b of blobs) total += b.length;
    const prefix = Buffer.alloc(8);
    prefix.writeUInt32LE(total, 0);
    prefix.writeUInt32LE(head.length, 4);
    writeAll(Buffer.concat([prefix, head]));
    for (const b of blobs) writeAll(b);
}

function decode(payload) {
    const headLen = payload.readUInt32LE(0);
    const header = JSON.parse(payload.subarray(4, 4 + headLen).toString('utf8'));
    let at = 4 + headLen;
    const take = (n) => {
        if (!Number.isSafeInteger(n) || n < 0 || at + n > payload.length) throw new Error('malformed request');
        const b = new Uint8Array(payload.buffer, payload.byteOffset + at, n);
        at += n;
        return b;
    };
    return { header, take };
}

async function init(header, take) {
    const builder = new engine.TypstCompilerBuilder();
    // Nothing exists outside the files mapped for a render.
    await builder.set_access_model(
        {},
        () => 0,
        (p) => {
            misses.push(p);
            throw new Error('not in the document world');
        },
        (p) => p,
        () => {
            throw new Error('not in the document world');
        },
    );
    await builder.set_package_registry({}, () => undefined);
    const fontBlobs = header.fonts.map((n) => take(n));
    for (const f of fontBlobs) {
        try {
            await builder.add_raw_font(f.slice());
        } catch {
            // a face that cannot be parsed is left out
        }
    }
    fixedSources = header.sources.map(([name, n]) => [name, Buffer.from(take(n)).toString('utf8')]);
    fixedFiles = header.files.map(([name, n]) => [name, take(n).slice()]);
    compiler = await builder.build();
    return { ok: true, fonts: compiler.get_loaded_fonts() };
}

const ACCESS_DENIED =
    /message: "failed to load file \(access denied\)", trace: \[\], hints: \["cannot read file outside of project root", "you can adjust the project root with the --root argument"\]/g;

// The engine reports a file missing from the in-memory world as access denied
// with hints about a command-line option; say what it is: not found.
function notFound(text) {
    const seen = [...new Set(misses)];
    const where = seen.length === 1 ? ` (searched at ${seen[0].replace(/^\/+/, '')})` : '';
    return text.replace(ACCESS_DENIED, `message: "file not found${where.replace(/"/g, '\\"')}", trace: [], hints: []`);
}

// This engine build stamps the export with the current time; the document
// carries no timestamp, so blank those entries. Equal-length blanks keep the
// cross-reference offsets and the metadata stream's length valid.
function blankTimestamps(out) {
    // The info dictionary and the metadata stream come last: search backwards.
    const blank = (open, close) => {
        const at = out.lastIndexOf(open, undefined, 'latin1');
        if (at < 0) return;
        const end = out.indexOf(close, at + open.length, 'latin1');
        if (end >= 0 && end - at < 200) out.fill(0x20, at, end + close.length);
    };
    blank('/CreationDate (D:', ')');
    blank('/ModDate (D:', ')');
    blank('<xmp:CreateDate>', '</xmp:CreateDate>');
    blank('<xmp:ModifyDate>', '</xmp:ModifyDate>');
}

function errorText(e) {
    return typeof e === 'string' ? e : e instanceof Error ? `${e.name}: ${e.message}` : String(e);
}

function pageCount(out) {
    // The engine writes one uncompressed page tree; its root has no parent.
    for (let at = out.indexOf('/Type /Pages', 0, 'latin1'); at >= 0; at = out.indexOf('/Type /Pages', at + 1, 'latin1')) {
        const start = out.lastIndexOf(' obj', at, 'latin1');
        const end = out.indexOf('endobj', at, 'latin1');
        if (start < 0 || end < 0) continue;
        const body = out.toString('latin1', start, end);
        if (body.includes('/Parent')) continue;
        const count = /\/Count\s+(\d+)/.exec(body);
        if (count) return Number(count[1]);
    }
    return null;
}

function render(header, take) {
    if (!compiler) throw new Error('render before init');
    const main = Buffer.from(take(header.main)).toString('utf8');
    const files = header.files.map(([name, n]) => [name, take(n)]);
    const t0 = performance.now();
    misses = [];
    compiler.reset_shadow();
    // Caller's files in order (the last of a name wins), then the fixed files,
    // which win over a caller's file of the same name; the two sources last,
    // so "main.typ" and "atlas.typ" always import as the template and the kit.
    for (const [name, bytes] of files) compiler.map_shadow('/' + name, bytes);
    for (const [name, bytes] of fixedFiles) compiler.map_shadow('/' + name, bytes);
    compiler.add_source('/main.typ', main);
    for (const [name, text] of fixedSources) compiler.add_source('/' + name, text);

    const started = performance.now();
    let world;
    try {
        world = compiler.snapshot(null, '/main.typ', null);
    } catch (e) {
        return { header: { ok: false, error: 'typesetting failed: ' + notFound(errorText(e)) } };
    }
    try {
        try {
            world.compile(0, 0);
        } catch (e) {
            return { header: { ok: false, error: 'typesetting failed: ' + notFound(errorText(e)) } };
        }
        // Where the document's own metadata says its parts landed, when asked.
        let query;
        if (typeof header.query === 'string') {
            try {
                query = world.query(0, header.query, 'value');
            } catch (e) {
                return { header: { ok: false, error: 'typesetting failed: ' + errorText(e) } };
            }
        }
        // Laid out for where things land only: no PDF.
        if (header.pdf === false) {
            const engineMs = performance.now() - started;
            return { header: { ok: true, pages: 0, pdf: 0, query, world_ms: started - t0, engine_ms: engineMs, after_ms: 0 } };
        }
        let artifact;
        try {
            artifact = world.get_artifact(1, 0);
        } catch (e) {
            return { header: { ok: false, error: 'pdf export failed: ' + errorText(e) } };
        }
        const pdf = artifact instanceof Uint8Array ? artifact : artifact?.result;
        if (!(pdf instanceof Uint8Array)) return { header: { ok: false, error: 'pdf export failed: no PDF came out' } };
        const engineMs = performance.now() - started;
        // Edited below: never in place inside the engine's memory.
        const out = pdf.buffer === wasmExports.memory.buffer ? Buffer.from(pdf) : Buffer.from(pdf.buffer, pdf.byteOffset, pdf.length);
        const pages = pageCount(out);
        if (pages === null) return { header: { ok: false, error: 'pdf export failed: the document has no page tree' } };
        blankTimestamps(out);
        const timing = { world_ms: started - t0, engine_ms: engineMs, after_ms: performance.now() - started - engineMs };
        return { header: { ok: true, pages, pdf: out.length, query, ...timing }, blobs: [out] };
    } finally {
        world.free();
        compiler.reset_shadow();
    }
}

async function handle(payload) {
    let reply;
    try {
        const { header, take } = decode(payload);
        if (header.op === 'init') reply = { header: await init(header, take) };
        else if (header.op === 'render') reply = { ...render(header, take), render: true };
        else reply = { header: { ok: false, error: 'unknown request ' + JSON.stringify(header.op) } };
    } catch (e) {
        // A panic inside the engine leaves it unusable: answer, then go.
        const fatal = e instanceof WebAssembly.RuntimeError;
        send({ ok: false, error: 'typesetting failed: ' + errorText(e), retire: fatal });
        if (fatal) process.exit(1);
        return;
    }
    reply.header.retire = reply.render === true && wasmExports.memory.buffer.byteLength > RETIRE_BYTES;
    delete reply.render;
    send(reply.header, reply.blobs);
    if (reply.header.retire) process.exit(0);
}

// Read framed requests one after another.
let chunks = [];
let buffered = 0;
let busy = Promise.resolve();
process.stdin.on('data', (chunk) => {
    chunks.push(chunk);
    buffered += chunk.length;
    for (;;) {
        if (buffered < 4) return;
        if (chunks[0].length < 4) chunks = [Buffer.concat(chunks)];
        const n = chunks[0].readUInt32LE(0);
        if (buffered < 4 + n) return;
        const all = chunks.length === 1 ? chunks[0] : Buffer.concat(chunks);
        const payload = Buffer.from(all.subarray(4, 4 + n));
        const rest = all.subarray(4 + n);
        chunks = rest.length ? [rest] : [];
        buffered = rest.length;
        busy = busy.then(() => handle(payload));
    }
});
process.stdin.on('end', () => busy.then(() => process.exit(0)));
