// The modern page as the command line makes it from a tree it has never
// seen, in Debian's Chromium: icons from a shortcut's own icon file and
// fetched from sites on 127.0.0.1 (a favicon, and an icon a page's head
// names), the links a saved check found dead or moved marked, the order,
// the patterns left out and the depth honoured; and the page asks no one
// for anything and breaks no accessibility rule in either scheme.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { spawn, spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { describe, it, before, after } = require('node:test');
const support = require('./support');

const kServer = path.join(__dirname, '..', '..', 'src', 'testing', 'link_server.py');
// A GIF of one pixel: the shortcut's own icon.
const kOwnIcon = Buffer.from('R0lGODlhAQABAIAAAP8AAP///yH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64');

// Starts the test server with two sites (ports): the first serves a PNG
// favicon, the second none (404), but its page names an icon. Resolves to
// the child process and its ports once it says which they are.
function startServer(work) {
  const child = spawn('python3', [kServer, '2'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', (line) => resolve({ child, ports: line.trim().split(' ').map(Number) }));
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`link_server.py ended with ${code}`)));
  });
}

function shortcut(file, address, { icon = null, modified = null } = {}) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, `[InternetShortcut]\r\nURL=${address}\r\n${icon ? `IconFile=${icon}\r\n` : ''}`);
  if (modified !== null) fs.utimesSync(file, modified, modified);
}

// Runs linkloom with `args`; returns its exit status and output.
function linkloom(work, args) {
  const env = { ...work.env };
  for (const name of ['http_proxy', 'https_proxy', 'all_proxy', 'HTTP_PROXY', 'HTTPS_PROXY']) delete env[name];
  const result = spawnSync(support.programs.linkloom, args, { env, encoding: 'utf8', timeout: 120000 });
  if (result.error) throw result.error;
  return result;
}

describe('the modern page the command line makes of a new tree', () => {
  let work;
  let server;
  let browser;
  let url;
  let site;

  before(async () => {
    work = support.makeWorkFolder('linkloom-browser-fetched-');
    server = await startServer(work);
    site = (port, route) => `http://127.0.0.1:${port}${route}`;
    const [first, second] = server.ports;
    const tree = path.join(work.root, 'tree');
    const icon = path.join(work.root, 'icons', 'own.ico');
    fs.mkdirSync(path.dirname(icon), { recursive: true });
    fs.writeFileSync(icon, kOwnIcon);
    // Newest first with --sort newest: Moved, Gone, Own, Linked.
    shortcut(path.join(tree, 'Linked.url'), site(second, '/page-relative'), { modified: 1600000000 });
    shortcut(path.join(tree, 'Own.url'), site(first, '/ok'), { icon, modified: 1600000100 });
    shortcut(path.join(tree, 'Gone.url'), site(first, '/gone404'), { modified: 1600000200 });
    shortcut(path.join(tree, 'Moved.url'), site(first, '/moved301'), { modified: 1600000300 });
    shortcut(path.join(tree, 'Skip me.url'), site(first, '/ok'));
    shortcut(path.join(tree, 'Old', 'Archived.url'), site(first, '/ok'));
    shortcut(path.join(tree, 'Deep', 'Shallow.url'), site(first, '/ok'));
    shortcut(path.join(tree, 'Deep', 'Deeper', 'Deepest.url'), site(first, '/ok'));
    const choice = ['--exclude', 'Skip*', '--exclude', 'Old', '--max-depth', '1'];

    const report = path.join(work.root, 'report.json');
    const checked = linkloom(work, ['check', tree, '--format', 'json', '-o', report, '--timeout', '5', ...choice]);
    assert.equal(checked.status, 1, `check: ${checked.stderr}`);
    const page = path.join(work.root, 'page.htm');
    const made = linkloom(work, ['generate', tree, '-o', page, '--style', 'modern', '--fetch-icons',
      '--health', report, '--sort', 'newest', ...choice]);
    assert.equal(made.status, 0, `generate: ${made.stderr}`);
    url = pathToFileURL(page).href;
    browser = await support.launchBrowser(work);
  });

  after(async () => {
    await support.stopBrowser(browser);
    if (server) server.child.kill();
    if (work) work.remove();
  });

  it('shows each icon it should and asks no one for anything', async () => {
    const requests = [];
    const page = await support.openPage(browser, url, { requests });
    const tiles = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('ul.links > li')]
      .map((li) => [li.firstElementChild.firstChild.textContent,
        getComputedStyle(li.firstElementChild, '::before').backgroundImage])));
    assert.match(tiles.Own, /^url\("data:image\/gif;base64,R0lGODlh/, 'the shortcut\'s own icon');
    assert.match(tiles.Gone, /^url\("data:image\/png;base64,iVBORw0KGgo/, 'the first site\'s favicon, a PNG by its bytes');
    assert.equal(tiles.Gone, tiles.Moved, 'one site, one icon');
    assert.match(tiles.Linked, /^url\("data:image\/png;base64,iVBORw0KGgo/, 'the icon the page names');
    assert.notEqual(tiles.Linked, tiles.Gone);
    assert.deepEqual(requests.filter((request) => !request.startsWith('data:')), [url]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('keeps the order, the patterns and the depth asked for', async () => {
    const page = await support.openPage(browser, url);
    const state = await support.linkState(page);
    const titles = state.links.map((link) => link.title.replace(/ dead$/, ''));
    assert.deepEqual(titles, ['Moved', 'Gone', 'Own', 'Linked', 'Shallow']);
    const sections = await page.evaluate(() => [...document.querySelectorAll('details.section > summary')]
      .map((summary) => summary.textContent.trim()));
    assert.deepEqual(sections, ['Deep']);
    await page.close();
  });

  it('marks the links the saved check found dead or moved', async () => {
    const page = await support.openPage(browser, url);
    const marks = await page.evaluate(() => ({
      dead: [...document.querySelectorAll('li.d > a')].map((a) => [a.textContent, a.title]),
      moved: [...document.querySelectorAll('li.m .moved a')].map((a) => a.getAttribute('href')),
    }));
    assert.equal(marks.dead.length, 1);
    assert.equal(marks.dead[0][0], 'Gone dead');
    assert.match(marks.dead[0][1], /^dead \(HTTP 404\), checked \d{4}-\d\d-\d\dT/);
    assert.deepEqual(marks.moved, [site(server.ports[0], '/ok')]);
    await page.close();
  });

  it('breaks no accessibility rule in the light and the dark scheme', async () => {
    await support.assertAccessibleInBothSchemes(browser, url, 'the page');
  });
});
