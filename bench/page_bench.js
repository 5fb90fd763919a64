// `make bench`: the modern page of 10,000 shortcuts, flat (--no-subdirs) and
// nested with --index, in Debian's Chromium: its size in bytes per link and
// the filter's work for one keystroke; and what icons from the icon cache
// add to `generate --style modern` of the nested tree, in time and bytes.
//
//   node page_bench.js --linkloom L --make-tree M [--links N] [--keystrokes K]
//                      [--check-targets]
//
// How a keystroke is measured: Chromium traces the tab (devtools.timeline)
// while puppeteer types into the filter as a user would (Input.dispatchKeyEvent),
// one key at a time, waiting after each for two animation frames so that the
// frame the key changed is painted before the next key. Per key, the work is
// the sum of the renderer main thread's slices from its keydown to the next
// key's: the key and input events' dispatch (with the style and layout the
// editor forces after it), the frames' animation callbacks (where the page
// filters, and where the harness's own waits for frames end, which cost next
// to nothing) and the frames' style, layout, pre-paint, paint and
// layerizing, the frames that lists coming into view after the change need
// included. Time spent waiting for the frame is in none of these slices, so
// it is left out. The
// keystrokes alternate between a rare letter and Backspace, so each hides or
// shows thousands of links. The figure is the 90th percentile of the keys.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawnSync } = require('node:child_process');
const support = require('../tests/browser/support');

const kTargets = { bytesPerPage: 1.2e6, keystrokeP90Ms: 16, iconTimeRatio: 1.1, iconBytes: 2e6 };
// generate runs of the icon measure, each with and without the cache, in
// turn: the icons' few milliseconds against a run that varies by about one
// from one run to the next want many.
const kIconRuns = 15;
// Letters that few of the tree maker's words hold: each keeps a few
// thousand of 10,000 links, and Backspace after it brings back the rest.
const kRareLetters = ['q', 'j', 'k', 'z', 'f', 'v', 'y', 'd', 'b', 'g'];
// The trace events that make up a keystroke's work, and the frame's.
const kInputEvents = new Set(['EventDispatch']);
// A frame's animation callbacks (the page's filter runs in one) and its
// lifecycle update, which holds its style, layout, pre-paint, paint and
// layerizing; the others are named too for a frame traced in parts.
const kFrameEvents = new Set(['FireAnimationFrame', 'WebFrameWidgetImpl::UpdateLifecycle', 'UpdateLayoutTree', 'Layout',
  'PrePaint', 'Paint', 'Layerize', 'UpdateLayer', 'IntersectionObserverController::computeIntersections',
  'HitTest']);

function options(argv) {
  const out = { links: 10000, keystrokes: 20, checkTargets: false };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i];
    if (name === '--check-targets') out.checkTargets = true;
    else if (name === '--linkloom') out.linkloom = argv[++i];
    else if (name === '--make-tree') out.makeTree = argv[++i];
    else if (name === '--links') out.links = Number(argv[++i]);
    else if (name === '--keystrokes') out.keystrokes = Number(argv[++i]);
    else throw new Error(`page_bench: unknown argument ${name}`);
  }
  if (!out.linkloom || !out.makeTree) throw new Error('page_bench: --linkloom and --make-tree are needed');
  return out;
}

// The tree maker's tree, and the same shortcuts moved into one folder.
function makeTrees(work, links) {
  const nested = support.makeTree(work, links);
  const flat = path.join(work.root, 'flat');
  fs.mkdirSync(flat);
  const copy = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const from = path.join(folder, entry.name);
      if (entry.isDirectory()) copy(from);
      else fs.copyFileSync(from, path.join(flat, entry.name));
    }
  };
  copy(nested);
  return { nested, flat };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

// The main thread's slices in `events` named in `names`, each once: one
// inside another counted slice is part of it.
function countedSlices(events, names) {
  const slices = events.filter((e) => e.ph === 'X' && names.has(e.name)).sort((a, b) => a.ts - b.ts);
  const out = [];
  let end = -1;
  for (const slice of slices) {
    if (slice.ts < end) continue;
    out.push(slice);
    end = slice.ts + slice.dur;
  }
  return out;
}

// The renderer main thread of the page's process: the thread that ran the
// input event dispatch.
function mainThreadEvents(trace) {
  const dispatch = trace.traceEvents.find((e) => e.name === 'EventDispatch' && e.args && e.args.data &&
    e.args.data.type === 'input');
  if (!dispatch) throw new Error('page_bench: the trace holds no input event');
  return trace.traceEvents.filter((e) => e.pid === dispatch.pid && e.tid === dispatch.tid);
}

// Types the keystrokes into the page's filter, tracing; returns each key's
// work in ms.
async function measureKeystrokes(browser, url, count, work) {
  const page = await support.openPage(browser, url);
  await page.focus('#filter');
  const keys = [];
  for (let i = 0; keys.length < count; i++) keys.push(kRareLetters[i % kRareLetters.length], 'Backspace');
  keys.length = count;
  const file = path.join(work.root, 'trace.json');
  const nextFrames = () => page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
  await nextFrames();
  await page.tracing.start({ path: file, categories: ['devtools.timeline'] });
  const marks = [];
  for (const key of keys) {
    marks.push(await page.evaluate(() => performance.timeOrigin + performance.now()));
    await page.keyboard.press(key);
    await nextFrames();
  }
  marks.push(await page.evaluate(() => performance.timeOrigin + performance.now()));
  await page.tracing.stop();
  const events = mainThreadEvents(JSON.parse(fs.readFileSync(file, 'utf8')));
  await page.close();
  // Each key's window: from its first key event's dispatch to the next key's.
  const starts = countedSlices(events, kInputEvents).filter((e) => e.args.data.type === 'keydown')
    .map((e) => e.ts);
  if (starts.length !== keys.length) {
    throw new Error(`page_bench: ${starts.length} keydown events traced for ${keys.length} keys`);
  }
  starts.push(Infinity);
  const counted = countedSlices(events, new Set([...kInputEvents, ...kFrameEvents]));
  const times = [];
  for (let k = 0; k < keys.length; k++) {
    const inside = counted.filter((e) => e.ts >= starts[k] && e.ts < starts[k + 1]);
    times.push(inside.reduce((sum, e) => sum + e.dur, 0) / 1000);
  }
  return times;
}

// A 16 x 16 PNG of one colour, `seed` choosing it: about as small as a
// site's icon gets, and a different one for each seed.
function tinyPng(seed) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body) >>> 0);
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(16, 0);
  header.writeUInt32BE(16, 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // truecolour
  const row = Buffer.alloc(1 + 16 * 3);
  for (let x = 0; x < 16; x++) row.writeUIntBE((seed * 2654435761 + x * 40503) & 0xffffff, 1 + x * 3, 3);
  const pixels = zlib.deflateSync(Buffer.concat(Array(16).fill(row)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', pixels), chunk('IEND', Buffer.alloc(0))]);
}

// Fills the icon cache of `cacheHome` with an icon of its own for each site
// of the tree's shortcuts, as a run of --fetch-icons leaves it; returns the
// number of sites.
function fillIconCache(tree, cacheHome) {
  const icons = path.join(cacheHome, 'linkloom', 'icons');
  fs.mkdirSync(icons, { recursive: true });
  const sites = new Set();
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const file = path.join(folder, entry.name);
      if (entry.isDirectory()) { walk(file); continue; }
      const url = /\r\nURL=([^\r]+)/.exec(fs.readFileSync(file, 'latin1'));
      if (!url) continue;
      const address = new URL(url[1]);
      const scheme = address.protocol.slice(0, -1);
      sites.add(`${scheme}_${address.hostname}_${address.port || (scheme === 'https' ? 443 : 80)}`);
    }
  };
  walk(tree);
  let seed = 0;
  for (const site of sites) fs.writeFileSync(path.join(icons, site), tinyPng(++seed));
  return sites.size;
}

function median(values) {
  return percentile(values, 50);
}

// One run of `generate --style modern` of `tree` to `page`, with the cache of
// `cacheHome`; returns its time in ms.
function timedGenerate(work, tree, page, cacheHome) {
  const start = process.hrtime.bigint();
  const result = spawnSync(process.env.LINKLOOM, ['generate', tree, '-o', page, '--style', 'modern', '-q'],
    { env: { ...work.env, XDG_CACHE_HOME: cacheHome }, encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (result.status !== 0) throw new Error(`page_bench: generate exited ${result.status}\n${result.stderr}`);
  return ms;
}

// What the cache's icons add to the nested tree's page: time (medians of
// runs with and without them, taken in turn) and bytes.
function measureIcons(work, tree, links, checkTargets) {
  const withIcons = path.join(work.root, 'cache-full');
  const without = path.join(work.root, 'cache-empty');
  fs.mkdirSync(without);
  const sites = fillIconCache(tree, withIcons);
  const pages = { with: path.join(work.root, 'icons.htm'), without: path.join(work.root, 'plain.htm') };
  const times = { with: [], without: [] };
  timedGenerate(work, tree, pages.with, withIcons);  // the tree and the cache in memory first
  for (let run = 0; run < kIconRuns; run++) {
    times.without.push(timedGenerate(work, tree, pages.without, without));
    times.with.push(timedGenerate(work, tree, pages.with, withIcons));
  }
  const ratio = median(times.with) / median(times.without);
  const added = fs.statSync(pages.with).size - fs.statSync(pages.without).size;
  console.log(`page icons: ${links} links of ${sites} sites, an icon each from the cache`);
  console.log(`page icons: generate ${median(times.with).toFixed(1)} ms with them, ` +
    `${median(times.without).toFixed(1)} ms without (medians of ${kIconRuns}), ratio ${ratio.toFixed(3)}`);
  console.log(`page icons: ${added} bytes added (${(added / sites).toFixed(1)} a site)`);
  if (!checkTargets) return true;
  const timeOk = ratio <= kTargets.iconTimeRatio;
  const bytesOk = added <= kTargets.iconBytes;
  console.log(`target page icons time ratio <= ${kTargets.iconTimeRatio}: ${timeOk ? 'met' : 'MISSED'}`);
  console.log(`target page icons bytes added <= ${kTargets.iconBytes}: ${bytesOk ? 'met' : 'MISSED'}`);
  return timeOk && bytesOk;
}

async function main() {
  const args = options(process.argv.slice(2));
  process.env.LINKLOOM = args.linkloom;
  process.env.LINKLOOM_MAKE_TREE = args.makeTree;
  const work = support.makeWorkFolder('linkloom-page-bench-');
  let browser;
  let ok = true;
  try {
    const trees = makeTrees(work, args.links);
    const pages = {
      flat: support.generatePage(work, trees.flat, 'flat.htm', ['--no-subdirs']),
      nested: support.generatePage(work, trees.nested, 'nested.htm', ['--index']),
    };
    browser = await support.launchBrowser(work);
    for (const [name, url] of Object.entries(pages)) {
      const bytes = fs.statSync(new URL(url)).size;
      const times = await measureKeystrokes(browser, url, args.keystrokes, work);
      const p90 = percentile(times, 90);
      console.log(`page ${name}: ${args.links} links, ${bytes} bytes, ${(bytes / args.links).toFixed(1)} bytes a link`);
      console.log(`page ${name}: filter keystroke p90 ${p90.toFixed(1)} ms, worst ${Math.max(...times).toFixed(1)} ms ` +
        `(${times.length} keys: ${times.map((t) => t.toFixed(1)).join(' ')})`);
      if (args.checkTargets) {
        const bytesOk = bytes <= kTargets.bytesPerPage;
        const p90Ok = p90 <= kTargets.keystrokeP90Ms;
        console.log(`target page ${name} bytes <= ${kTargets.bytesPerPage}: ${bytesOk ? 'met' : 'MISSED'}`);
        console.log(`target page ${name} keystroke p90 <= ${kTargets.keystrokeP90Ms} ms: ${p90Ok ? 'met' : 'MISSED'}`);
        ok = ok && bytesOk && p90Ok;
      }
    }
    // The browser is done with: the icons are timed without it running.
    await support.stopBrowser(browser);
    browser = undefined;
    ok = measureIcons(work, trees.nested, args.links, args.checkTargets) && ok;
  } finally {
    if (browser) await support.stopBrowser(browser);
    work.remove();
  }
  return ok ? 0 : 1;
}

main().then((code) => { process.exitCode = code; }, (error) => {
  console.error(error);
  process.exitCode = 1;
});
