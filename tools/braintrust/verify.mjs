#!/usr/bin/env node
// Checks every Brain Trust quotation word for word against its saved source
// text and computes what the JSON files derive from that check: each quote's
// `verified`, each thinker's verified counts, and the index rows' claim and
// quote counts and themes. With --write it stores the results; otherwise it
// only reports. The interface's unit tests call checkBrainTrust() too.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { findClaim } from '../../app/ui/src/braintrust/model.js';

const here = import.meta.dirname;
export const DEFAULT_DATA = resolve(here, '../../app/ui/public/braintrust');
export const DEFAULT_TEXTS = resolve(here, '../../data/braintrust');

// Line breaks and runs of blanks count as one space; the underscores of the
// plain-text editions mark italics and are not part of the words.
export function normalizeText(text) {
  return String(text).replace(/_/g, '').replace(/\s+/g, ' ').trim();
}

// A saved text is one or more passages: an excerpt file separates them by
// "@@ ... @@" lines, and a quotation must lie inside one passage.
export function passagesOf(raw, lines) {
  let rows = raw.replace(/\r\n?/g, '\n').split('\n');
  if (lines) rows = rows.slice(lines[0] - 1, lines[1]);
  const passages = [];
  let cur = [];
  for (const row of rows) {
    if (/^@@ .* @@$/.test(row)) {
      if (cur.length) passages.push(cur.join('\n'));
      cur = [];
    } else cur.push(row);
  }
  if (cur.length) passages.push(cur.join('\n'));
  return passages.map(normalizeText);
}

export function loadTexts(textsDir = DEFAULT_TEXTS) {
  const map = JSON.parse(readFileSync(join(textsDir, 'texts.json'), 'utf8'));
  const bySource = new Map();
  for (const [source, { file, lines }] of Object.entries(map.sources)) {
    bySource.set(source, passagesOf(readFileSync(join(textsDir, 'texts', file), 'utf8'), lines));
  }
  return bySource;
}

export function isFound(passages, quote) {
  const q = normalizeText(quote);
  return q.length > 0 && Boolean(passages) && passages.some((p) => p.includes(q));
}

// Every quote-bearing record of a thinker file: root quotes, then each claim's
// quotes and facts, depth first. A fact's quotation is its `quote`.
export function quoteRecords(thinker) {
  const out = [];
  for (const q of thinker.root?.quotes ?? []) out.push({ record: q, text: q.text, where: 'root' });
  const walk = (claims) => {
    for (const c of claims ?? []) {
      for (const q of c.quotes ?? []) out.push({ record: q, text: q.text, where: c.id });
      for (const f of c.facts ?? []) out.push({ record: f, text: f.quote, where: `${c.id} fact` });
      walk(c.children);
    }
  };
  walk(thinker.claims);
  return out;
}

function primaryThemes(thinker) {
  const themes = [];
  for (const c of thinker.claims ?? []) if (c.theme && !themes.includes(c.theme)) themes.push(c.theme);
  return themes;
}

function readJson(path) {
  return JSON.parse(readFileSync(path, 'utf8'));
}

const ROW_FIELDS = ['name', 'rank', 'work', 'category', 'status', 'role', 'dates'];

// Answers { problems, files }: files maps a path to the document with every
// derived field recomputed (checked set to `today`).
export function checkBrainTrust({ dataDir = DEFAULT_DATA, textsDir = DEFAULT_TEXTS, today } = {}) {
  const texts = loadTexts(textsDir);
  const problems = [];
  const files = new Map();
  const index = readJson(join(dataDir, 'index.json'));
  const sources = readJson(join(dataDir, 'sources.json'));
  const thinkers = new Map();

  for (const name of readdirSync(join(dataDir, 'thinkers')).filter((f) => f.endsWith('.json')).sort()) {
    const path = join(dataDir, 'thinkers', name);
    const doc = readJson(path);
    if (`${doc.id}.json` !== name) problems.push(`${name}: id is ${doc.id}`);
    let total = 0;
    let ok = 0;
    for (const { record, text, where } of quoteRecords(doc)) {
      total += 1;
      if (!sources[record.source]) problems.push(`${doc.id} ${where}: unknown source ${record.source}`);
      if (!texts.has(record.source)) problems.push(`${doc.id} ${where}: no saved text for source ${record.source}`);
      const found = isFound(texts.get(record.source), text);
      if (!found) problems.push(`${doc.id} ${where}: not found word for word in ${record.source}: ${text}`);
      else ok += 1;
      record.verified = found;
    }
    doc.verified = { quotes: total, ok, checked: today ?? doc.verified?.checked ?? null };
    thinkers.set(doc.id, doc);
    files.set(path, doc);
  }

  index.thinkers.forEach((row, i) => {
    if (row.rank !== i + 1) problems.push(`index: ${row.id} has rank ${row.rank}, expected ${i + 1}`);
    const doc = thinkers.get(row.id);
    if (!doc) {
      problems.push(`index: no thinker file for ${row.id}`);
      return;
    }
    for (const key of ROW_FIELDS) {
      if (JSON.stringify(row[key]) !== JSON.stringify(doc[key])) problems.push(`index: ${row.id} ${key} differs from its file`);
    }
    if (row.status === 'researched') {
      row.claims = doc.claims.length;
      row.quotes = doc.verified.ok;
      row.themes = primaryThemes(doc);
    } else {
      row.claims = 0;
      row.quotes = 0;
    }
  });
  if (today) index.updated = today;
  files.set(join(dataDir, 'index.json'), index);

  // The product's positions and dissent must point at claims that exist.
  const profile = readJson(join(dataDir, 'quorvel.json'));
  const resolves = (ref, where) => {
    const doc = thinkers.get(ref.thinker);
    if (!doc) problems.push(`quorvel ${where}: no thinker ${ref.thinker}`);
    else if (!findClaim(doc.claims, ref.claim)) problems.push(`quorvel ${where}: ${ref.thinker} has no claim ${ref.claim}`);
  };
  const walkPositions = (list) => {
    for (const p of list ?? []) {
      for (const s of p.supports ?? []) resolves(s, p.id);
      walkPositions(p.children);
    }
  };
  walkPositions(profile.positions);
  (profile.dissent ?? []).forEach((d, i) => resolves(d, `dissent ${i + 1}`));
  return { problems, files };
}

function main() {
  const write = process.argv.includes('--write');
  const today = write ? new Date().toISOString().slice(0, 10) : undefined;
  const { problems, files } = checkBrainTrust({ today });
  for (const p of problems) console.error(p);
  if (write) {
    for (const [path, doc] of files) writeFileSync(path, JSON.stringify(doc, null, 2) + '\n');
    console.log(`wrote ${files.size} files`);
  }
  let quotes = 0;
  let ok = 0;
  for (const [, doc] of files) {
    if (doc.verified) { quotes += doc.verified.quotes; ok += doc.verified.ok; }
  }
  console.log(`${ok} of ${quotes} quotations found word for word`);
  process.exitCode = problems.length ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(import.meta.filename)) main();
