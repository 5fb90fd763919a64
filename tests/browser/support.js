// What the browser tests share: the programs under test, a throw-away home,
// pages made with `linkloom generate --style modern`, and Debian's Chromium
// driven through puppeteer-core, always stopped by its process id.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  throw new Error(`puppeteer-core is missing: run scripts/setup (npm ci in ${__dirname})\n${error.message}`);
}

// The programs and the sample folder, from CTest's environment.
function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (CTest sets it; see CMakeLists.txt)`);
  return value;
}

const programs = {
  get linkloom() { return required('LINKLOOM'); },
  get makeTree() { return required('LINKLOOM_MAKE_TREE'); },
  get sample() { return required('LINKLOOM_SAMPLE'); },
  get marksPage() { return required('LINKLOOM_MARKS_PAGE'); },
  chromium: process.env.LINKLOOM_CHROMIUM || '/usr/bin/chromium',
};

// A temporary folder that is also the home and the XDG folders of every
// program started from here, so no real settings are read or written; the
// time stamp is fixed, so a page comes out the same on every run. The caller
// removes the folder with `remove()`.
function makeWorkFolder(prefix) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const env = {
    ...process.env,
    HOME: root,
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
    SOURCE_DATE_EPOCH: '1700000000',
  };
  return {
    root,
    env,
    remove() { fs.rmSync(root, { recursive: true, force: true }); },
  };
}

// Runs a program to its end and fails with its output when it exits non-zero.
function run(work, program, args) {
  const result = spawnSync(program, args, { env: work.env, encoding: 'utf8', timeout: 120000 });
  if (result.error) throw result.error;
  assert.equal(result.status, 0,
    `${path.basename(program)} ${args.join(' ')} exited ${result.status}\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

// Writes the modern page of `folder` to `name` (ending in .htm, or linkloom
// adds it) with the extra generate options; returns its file:// address.
function generatePage(work, folder, name, options = []) {
  const file = path.join(work.root, name);
  run(work, programs.linkloom, ['generate', folder, '-o', file, '--style', 'modern', ...options]);
  assert.ok(fs.existsSync(file), `${file} was not written`);
  return pathToFileURL(file).href;
}

// A tree of `count` shortcuts made by the benchmark's tree maker.
function makeTree(work, count) {
  const folder = path.join(work.root, `tree-${count}`);
  run(work, programs.makeTree, [folder, String(count), '7']);
  return folder;
}

// Starts headless Chromium with a profile inside `work` and no connection of
// its own to anywhere (the machine's network is closed; the page needs none).
async function launchBrowser(work) {
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
    '--hide-scrollbars',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: programs.chromium,
    headless: true,
    pipe: true,
    userDataDir: path.join(work.root, 'chromium-profile'),
    args,
    env: work.env,
    // Generous against the slowest call measured (axe-core over the large
    // page, 13 s on an idle machine), so that a loaded one does not fail it;
    // CTest's limit for a whole file is longer still.
    protocolTimeout: 240000,
  });
}

// Switches the tab to the light or the dark scheme of the system.
async function useScheme(page, scheme) {
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
}

// Closes the browser, then ends its process by id should it still be there.
async function stopBrowser(browser) {
  if (!browser) return;
  const child = browser.process();
  let timer;
  try {
    await Promise.race([browser.close(), new Promise((resolve) => { timer = setTimeout(resolve, 10000); })]);
  } catch {
    // The process is ended below either way.
  } finally {
    clearTimeout(timer);
  }
  if (child && child.pid && child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(child.pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
}

const kViewports = {
  phone: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
  desktop: { width: 1280, height: 800, deviceScaleFactor: 1 },
};

// A new tab showing `url`. `javaScript: false` loads it with scripts off,
// `bypassCsp: true` lets a test inject a script of its own (axe-core), and
// `scheme` emulates the system's colour preference.
// `requests` collects the address of every request the tab makes.
async function openPage(browser, url, { viewport = kViewports.desktop, javaScript = true, bypassCsp = false,
  scheme = 'light', requests = null } = {}) {
  const page = await browser.newPage();
  if (requests) page.on('request', (request) => requests.push(request.url()));
  page.setDefaultTimeout(120000);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.problems = problems;
  await page.setViewport(viewport);
  await page.setJavaScriptEnabled(javaScript);
  if (bypassCsp) await page.setBypassCSP(true);
  await useScheme(page, scheme);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The links as the page shows them: per item of a list of links, whether it
// is shown (neither it nor what is around it is left out of the layout), its title, its address and the names of the
// sections it is in; also what the filter's count says.
async function linkState(page) {
  return page.evaluate(() => {
    const links = [...document.querySelectorAll('ul.links > li')].map((li) => {
      const folders = [];
      for (let section = li.closest('details.section'); section;
        section = section.parentElement.closest('details.section')) {
        const heading = section.querySelector(':scope > summary');
        folders.push(heading ? heading.textContent.trim() : '');
      }
      // A link is the item's first child: an <a>, or a <span> without an
      // address; its title is that child's first node.
      const link = li.firstElementChild;
      return {
        shown: li.checkVisibility(),
        title: link && link.firstChild ? link.firstChild.textContent : '',
        address: link && link.tagName === 'A' ? link.getAttribute('href') : '',
        folders,
      };
    });
    const count = document.getElementById('filter-count');
    return { links, count: count ? count.textContent.trim() : null };
  });
}

// Each section: its id, whether it carries `hidden`, and the positions (in
// page order of all links) of the links anywhere inside it.
async function sectionState(page) {
  return page.evaluate(() => {
    const all = [...document.querySelectorAll('ul.links > li')];
    return [...document.querySelectorAll('details.section')].map((section) => ({
      id: section.id,
      hidden: section.hasAttribute('hidden'),
      open: section.open,
      links: [...section.querySelectorAll('ul.links > li')].map((li) => all.indexOf(li)),
    }));
  });
}

// Whether `link` matches `text` as the filter defines it: the trimmed text,
// ignoring case, inside the title, the address or a folder's name.
function matches(link, text) {
  const needle = text.trim().toLowerCase();
  if (needle === '') return true;
  return [link.title, link.address, ...link.folders].some((field) => field.toLowerCase().includes(needle));
}

// Types `text` into the empty filter and waits until the count shows `expected`
// matching links.
async function typeFilter(page, text, expected) {
  await page.click('#filter', { count: 3 });
  await page.keyboard.press('Backspace');
  await page.type('#filter', text);
  await waitForCount(page, expected);
}

// The number the count text begins with ("12 of 27 links"; a large one may
// carry group separators, "10,000"), or NaN.
function leadingNumber(text) {
  const found = /^\s*(\d{1,3}(?:[,.\u00a0\u202f]\d{3})+|\d+)(?!\d)/.exec(text || '');
  return found ? Number(found[1].replace(/\D/g, '')) : NaN;
}

// Waits until the filter's count begins with `expected` (the page may update
// it a moment after the last key).
async function waitForCount(page, expected) {
  const deadline = Date.now() + 120000;
  let text = '';
  for (;;) {
    text = await page.$eval('#filter-count', (element) => element.textContent).catch(() => '(no #filter-count)');
    if (leadingNumber(text) === expected) return;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the filter count never began with ${expected}; it says "${text}"`);
}

// Types `text` into the filter and checks the result against the filter's
// rule: exactly the matching links are shown, the count begins with their
// number, and exactly the sections without a match are hidden. Returns the
// number of matches; `expected`, when given, must be that number.
async function assertFilter(page, text, expected) {
  const before = await linkState(page);
  const wanted = before.links.map((link) => matches(link, text));
  const wantedCount = wanted.filter(Boolean).length;
  if (expected !== undefined) {
    assert.equal(wantedCount, expected, `the page holds ${wantedCount} links matching "${text}", not ${expected}`);
  }
  await typeFilter(page, text, wantedCount);
  const after = await linkState(page);
  const wrong = after.links
    .filter((link, i) => link.shown !== wanted[i])
    .map((link) => `${link.shown ? 'shown' : 'hidden'}: "${link.title}" <${link.address}> in [${link.folders}]`);
  assert.deepEqual(wrong.slice(0, 10), [], `filter "${text}": ${wrong.length} link(s) shown or hidden wrongly`);
  assert.equal(leadingNumber(after.count), wantedCount, `filter "${text}": count text "${after.count}"`);
  const sections = await sectionState(page);
  const wrongSections = sections
    .filter((section) => section.hidden !== !section.links.some((i) => wanted[i]))
    .map((section) => `#${section.id} ${section.hidden ? 'hidden' : 'shown'}`);
  assert.deepEqual(wrongSections, [], `filter "${text}": sections shown or hidden wrongly`);
  return wantedCount;
}

// Boxes of every link, and of what is inside it, that reach past the
// viewport's sides; and how far the document scrolls sideways.
async function overflow(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const outside = [];
    for (const element of document.querySelectorAll('ul.links > li, ul.links > li *')) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      if (box.left < -0.5 || box.right > width + 0.5) {
        const li = element.closest('ul.links > li');
        outside.push(`${element.tagName.toLowerCase()}${element.className ? '.' + element.className : ''} of ` +
          `"${li.textContent.slice(0, 60)}": ${box.left.toFixed(1)}..${box.right.toFixed(1)} (viewport ${width})`);
      }
    }
    return {
      width,
      innerWidth: window.innerWidth,
      scrollWidth: Math.max(document.documentElement.scrollWidth, document.body.scrollWidth),
      outside,
    };
  });
}

// Runs axe-core in the page (which must be opened with `bypassCsp`) and
// returns its violations as readable lines, one per element (at most five
// per rule). `skipped` names rules left out.
async function axeViolations(page, { skipped = [] } = {}) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  }
  const violations = await page.evaluate(async (skippedRules) => {
    const rules = Object.fromEntries(skippedRules.map((rule) => [rule, { enabled: false }]));
    const result = await window.axe.run(document, { resultTypes: ['violations'], rules });
    return result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      help: violation.help,
      nodes: violation.nodes.map((node) => ({ target: node.target.join(' '), summary: node.failureSummary })),
    }));
  }, skipped);
  const lines = [];
  for (const violation of violations) {
    lines.push(`${violation.id} (${violation.impact}): ${violation.help} — ${violation.nodes.length} element(s)`);
    for (const node of violation.nodes.slice(0, 5)) {
      lines.push(`  ${node.target}`);
      lines.push(`    ${String(node.summary).replace(/\n/g, '\n    ')}`);
    }
    if (violation.nodes.length > 5) lines.push(`  ... and ${violation.nodes.length - 5} more`);
  }
  return lines;
}

// Fails when axe-core finds a violation on `url` in the light or the dark
// scheme, naming `what` and the scheme; `each(page, scheme)`, when given,
// runs in each scheme after the rules.
async function assertAccessibleInBothSchemes(browser, url, what, each = async () => {}) {
  const page = await openPage(browser, url, { bypassCsp: true });
  for (const scheme of ['light', 'dark']) {
    await useScheme(page, scheme);
    const violations = await axeViolations(page);
    if (violations.length > 0) assert.fail(`axe-core on ${what}, ${scheme} scheme:\n${violations.join('\n')}`);
    await each(page, scheme);
  }
  await page.close();
}

module.exports = {
  programs,
  run,
  makeWorkFolder,
  generatePage,
  makeTree,
  launchBrowser,
  stopBrowser,
  kViewports,
  openPage,
  useScheme,
  linkState,
  sectionState,
  matches,
  typeFilter,
  assertFilter,
  waitForCount,
  leadingNumber,
  overflow,
  axeViolations,
  assertAccessibleInBothSchemes,
};
