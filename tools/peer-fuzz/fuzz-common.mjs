// What the differential fuzzers of the animation runtimes share: seeded randomness, so a case
// is made again from its seed and number alone, and the frame-by-frame comparison of two
// dumps of the same text form, numbers within a tolerance.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// ---- seeded randomness ----
function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
export class Random {
  constructor(seed) { this.next = mulberry32(seed); }
  float(lo, hi) { return lo + (hi - lo) * this.next(); }
  int(lo, hi) { return lo + Math.floor(this.next() * (hi - lo + 1)); }
  chance(p) { return this.next() < p; }
  pick(items) { return items[Math.floor(this.next() * items.length)]; }
  round(lo, hi, places = 2) { return Math.round(this.float(lo, hi) * 10 ** places) / 10 ** places; }
}
export const caseSeed = (seed, index) => (Math.imul(seed ^ 0x9e3779b9, 0x85ebca6b) + Math.imul(index + 1, 0xc2b2ae35)) >>> 0;

// ---- comparison ----
const numberPattern = /-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi;
function close(a, b) {
  if (a === b) return true;
  const x = Number(a), y = Number(b);
  return Math.abs(x - y) <= 2e-3 + 1e-4 * Math.max(Math.abs(x), Math.abs(y));
}
// The first line that differs: { frame, index, oracle, ours } or null.
export function compare(expected, actual) {
  const e = expected.split('\n'), a = actual.split('\n');
  let frame = -1;
  for (let i = 0; i < Math.max(e.length, a.length); i++) {
    const x = e[i] ?? '', y = a[i] ?? '';
    if (x.startsWith('frame ')) frame = parseInt(x.slice(6), 10);
    if (x === y) continue;
    const xs = x.match(numberPattern) || [], ys = y.match(numberPattern) || [];
    const same = x.replace(numberPattern, '#') === y.replace(numberPattern, '#') && xs.length === ys.length
      && xs.every((v, k) => close(v, ys[k]));
    if (!same) return { frame, index: i, oracle: x, ours: y };
  }
  return null;
}
export const clone = (v) => JSON.parse(JSON.stringify(v));

// ---- shrinking: a smaller candidate replaces the case while the same kind of line still
// differs, within a budget of plays ----
export class Shrinker {
  // mismatchOf(case) -> { mismatch } as each fuzzer plays a case.
  constructor(c, kind, budget, mismatchOf) {
    Object.assign(this, { kind, budget, mismatchOf, tries: 0, best: clone(c) });
    this.m = this.still(this.best);
  }
  still(candidate) {
    if (this.tries++ > this.budget) return null;
    const r = this.mismatchOf(candidate);
    return r.mismatch && r.mismatch.kind === this.kind ? r.mismatch : null;
  }
  // make(copy of the best case) -> the candidate, or null when there is none to try.
  attempt(make) {
    const candidate = make(clone(this.best));
    const found = candidate && this.still(candidate);
    if (found) { this.best = candidate; this.m = found; }
    return !!found;
  }
  get spent() { return this.tries > this.budget; }
  // Play only as many frames as it takes to reach the mismatch.
  cutFrames() {
    return this.m.frame >= 0 && this.m.frame + 1 < this.best.frames
      && this.attempt((x) => { x.frames = this.m.frame + 1; return x; });
  }
  get result() { return { c: this.best, m: this.m }; }
}

// ---- the command line: the options both fuzzers take, then own(option, next) for the
// fuzzer's own (it returns false for one it does not know) ----
export function parseArgs(argv, defaults, own) {
  const o = { cases: 200, seed: 1, first: 0, out: null, jobs: 1, quiet: false, ...defaults };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => argv[++i];
    if (a === '--cases') o.cases = parseInt(next(), 10);
    else if (a === '--seed') o.seed = parseInt(next(), 10);
    else if (a === '--first') o.first = parseInt(next(), 10);
    else if (a === '--out') o.out = path.resolve(next());
    else if (a === '--jobs') o.jobs = parseInt(next(), 10);
    else if (a === '--quiet') o.quiet = true;
    else if (a === '--shrink-budget') o.shrinkBudget = parseInt(next(), 10);
    else if (a === '--shrink-limit') o.shrinkLimit = parseInt(next(), 10);
    else if (a === '--baseline') o.baseline = path.resolve(next());
    else if (a === '--write-baseline') o.writeBaseline = path.resolve(next());
    else if (a === '--worker') o.worker = true;
    else if (!own(o, a, next)) throw new Error('unknown option ' + a);
  }
  return o;
}

// ---- driving: the cases split among worker processes of the same script ----
// Each worker runs `script --worker --first F --cases N ...args` and prints its results as
// JSON ({ cases, skipped, mismatches }); a worker plays the cases of its range alone.
export async function runInWorkers(script, o, args) {
  const per = Math.ceil(o.cases / o.jobs);
  const parts = await Promise.all(Array.from({ length: o.jobs }, (_, j) => new Promise((resolve, reject) => {
    const first = o.first + j * per, cases = Math.max(0, Math.min(per, o.first + o.cases - first));
    const child = spawn(process.execPath, [script, '--worker', '--seed', String(o.seed), '--first', String(first),
      '--cases', String(cases), '--shrink-budget', String(o.shrinkBudget), '--shrink-limit', String(o.shrinkLimit), ...args]);
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    child.stderr.pipe(process.stderr);
    child.on('close', (code) => (code === 0 ? resolve(JSON.parse(text)) : reject(new Error(`worker exit ${code}`))));
  })));
  const results = { cases: 0, skipped: 0, mismatches: [] };
  for (const p of parts) { results.cases += p.cases; results.skipped += p.skipped; results.mismatches.push(...p.mismatches); }
  return results;
}

// The summary: how many cases played and mismatched, then each class of mismatch (its key, or
// the known difference it is) with its smallest case; with o.out, every shrunk case written
// there as NAME-INDEX + skeletonSuffix and NAME-INDEX.txt (script, frames, the first lines
// that differ). Returns the exit status: 1 when a mismatch is of no known class.
export function report(o, results, { title, oracleName, skeletonSuffix, extraFiles = {} }) {
  const classes = new Map();
  for (const m of results.mismatches) {
    const key = m.known ? `known: ${m.known}` : m.key;
    if (!classes.has(key)) classes.set(key, []);
    classes.get(key).push(m);
  }
  const unknown = results.mismatches.filter((m) => !m.known).length;
  process.stdout.write(`${title}: seed ${o.seed}, cases ${o.first}..${o.first + o.cases - 1}: ${results.cases} played, `
    + `${results.skipped} refused by ${oracleName}, ${results.mismatches.length} mismatched (${unknown} of no known class)\n`);
  const size = (m) => JSON.stringify(m.json).length + m.sequence.length;
  for (const [key, list] of classes) {
    process.stdout.write(`  ${list.length}x ${key}\n`);
    if (o.quiet) continue;
    const m = list.reduce((a, b) => (size(a) <= size(b) ? a : b));
    process.stdout.write(`     case ${m.index}: --seq "${m.sequence}" --frames ${m.frames}\n     frame ${m.frame}\n     oracle ${m.oracle}\n     ours   ${m.ours}\n`);
  }
  if (o.out) {
    fs.mkdirSync(o.out, { recursive: true });
    for (const m of results.mismatches) {
      fs.writeFileSync(path.join(o.out, `case-${m.index}${skeletonSuffix}`), JSON.stringify(m.json, null, 1));
      fs.writeFileSync(path.join(o.out, `case-${m.index}.txt`), `${m.sequence}\n${m.frames}\nframe ${m.frame}\noracle ${m.oracle}\nours   ${m.ours}\n`);
    }
    for (const [name, text] of Object.entries(extraFiles)) fs.writeFileSync(path.join(o.out, name), text);
  }
  if (o.writeBaseline) writeBaseline(o, results);
  if (o.baseline) return againstBaseline(o, results);
  return unknown === 0 ? 0 : 1;
}

// ---- the baseline: the cases of a seeded range still open, each of no known class ----
// A fuzzer run with --baseline FILE passes while the cases mismatching outside the known
// classes are exactly those FILE lists: a case that starts to mismatch fails it, and so does a
// listed case that now plays as the reference does, so the list shrinks with each mend and
// never hides a case that broke again. --write-baseline FILE writes the list of this run.
function writeBaseline(o, results) {
  const open = results.mismatches.filter((m) => !m.known).sort((a, b) => a.index - b.index);
  const lines = [`# seed ${o.seed}, cases ${o.first}..${o.first + o.cases - 1}: the cases still mismatching, of no known class`,
    ...open.map((m) => `${m.index} ${m.key}`)];
  fs.writeFileSync(o.writeBaseline, lines.join('\n') + '\n');
}
export function readBaseline(file) {
  return new Set(fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.trim() && !l.startsWith('#'))
    .map((l) => parseInt(l, 10)));
}
function againstBaseline(o, results) {
  const listed = readBaseline(o.baseline);
  const open = new Map(results.mismatches.filter((m) => !m.known).map((m) => [m.index, m]));
  const broke = [...open.values()].filter((m) => !listed.has(m.index));
  const mended = [...listed].filter((i) => i >= o.first && i < o.first + o.cases && !open.has(i));
  for (const m of broke) {
    process.stdout.write(`case ${m.index} mismatches and is not in ${o.baseline}: ${m.key}\n`
      + `   --seq "${m.sequence}" --frames ${m.frames}\n   frame ${m.frame}\n   oracle ${m.oracle}\n   ours   ${m.ours}\n`);
  }
  for (const i of mended) process.stdout.write(`case ${i} of ${o.baseline} now plays as the reference does: take it out of the list\n`);
  process.stdout.write(`baseline: ${listed.size} listed, ${broke.length} mismatching outside it, ${mended.length} mended\n`);
  return broke.length || mended.length ? 1 : 0;
}

// A fuzzer's command line run: its own cases in this process (or, as a worker, printed as
// JSON for the parent), or split among o.jobs workers, then the summary.
export async function drive(o, { script, tool, runRange, cleanup, workerArgs, reportOptions }) {
  if (!fs.existsSync(tool)) {
    process.stderr.write(`fuzz: ${tool} is not built\n`);
    return 2;
  }
  let results;
  if (o.worker || o.jobs <= 1) {
    results = runRange(o);
    cleanup();
    if (o.worker) { process.stdout.write(JSON.stringify(results)); return 0; }
  } else {
    results = await runInWorkers(script, o, workerArgs);
  }
  return report(o, results, reportOptions);
}
