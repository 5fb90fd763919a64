// The modern page with icons and what a saved check found of its links
// (written by modern_page_marks through LinkMarks) in Debian's Chromium:
// icons and letter tiles drawn without a request, dead links struck through
// and named dead, moved links with where they went, the choice of health
// beside the filter, and axe-core's rules in both schemes.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { describe, it, before, after } = require('node:test');
const support = require('./support');

describe('the modern page with icons and link health', () => {
  let work;
  let browser;
  let url;

  before(async () => {
    work = support.makeWorkFolder('linkloom-browser-marks-');
    const file = path.join(work.root, 'marks.htm');
    support.run(work, support.programs.marksPage, [file]);
    url = pathToFileURL(file).href;
    browser = await support.launchBrowser(work);
  });

  after(async () => {
    await support.stopBrowser(browser);
    if (work) work.remove();
  });

  // The links the page gives an icon: by their hosts' classes, or by an
  // icon's class where a host's links differ (www.debian.org's).
  const kIconed = ['Wikipedia', 'Tokyo - Wikipedia', 'Debian News', 'Debian Packages'];

  it('draws icons and letter tiles without a request or an error', async () => {
    for (const viewport of Object.values(support.kViewports)) {
      const requests = [];
      const page = await support.openPage(browser, url, { viewport, requests });
      const tiles = await page.evaluate(() => [...document.querySelectorAll('ul.links > li')].map((li) => {
        const before = getComputedStyle(li.firstElementChild, '::before');
        const after = getComputedStyle(li.firstElementChild, '::after');
        return { title: li.firstElementChild.firstChild.textContent, classes: li.className,
          image: before.backgroundImage, letter: before.content, host: after.content,
          width: li.firstElementChild.getBoundingClientRect().width };
      }));
      assert.deepEqual(tiles.filter((tile) => /\bi\d/.test(tile.classes)).map((tile) => tile.title),
        ['Debian News'], 'links of a host whose links differ carry an icon\'s class');
      for (const tile of tiles) {
        if (kIconed.includes(tile.title)) {
          assert.match(tile.image, /^url\("data:image\/svg\+xml;base64,/, `${tile.title}: no icon`);
          assert.equal(tile.letter, '"" / ""', `${tile.title}: an icon with a letter`);
        } else {
          assert.equal(tile.image, 'none', `${tile.title}: an image without an icon`);
          // The host's first letter past a "www.", hidden from screen readers
          // (empty alternative).
          const host = JSON.parse(tile.host).replace(/^www\./i, '');
          assert.equal(tile.letter, `"${host[0].toUpperCase()}" / ""`, `${tile.title}: tile of ${host}`);
        }
      }
      // A data: address is read from the page itself, not asked of anyone.
      assert.deepEqual(requests.filter((request) => !request.startsWith('data:')), [url],
        'the page made other requests');
      assert.deepEqual(page.problems, [], 'the page reported errors');
      await page.close();
    }
  });

  it('shows dead links struck through and moved links with where they went', async () => {
    const page = await support.openPage(browser, url);
    const state = await page.evaluate(() => ({
      dead: [...document.querySelectorAll('li.d > a')].map((a) => ({ text: a.textContent, title: a.title,
        line: getComputedStyle(a.querySelector('s')).textDecorationLine })),
      moved: [...document.querySelectorAll('li.m')].map((li) => ({ text: li.querySelector('.moved').textContent,
        links: [...li.querySelectorAll('.moved a')].map((a) => a.getAttribute('href')) })),
    }));
    assert.deepEqual(state.dead, [
      { text: 'Old Homepage dead', title: '404 Not Found, checked 2026-12-14', line: 'line-through' },
      { text: 'Daily Wire Service dead', title: 'Could not resolve host, checked 2026-12-14', line: 'line-through' },
    ]);
    assert.deepEqual(state.moved, [
      { text: 'moved to https://lwn.net/', links: ['https://lwn.net/'] },
      { text: 'moved to javascript:x()', links: [] },
    ]);
    // A screen reader hears "dead" in the link's name. The link is brought
    // into view first: a list the browser has not laid out yet (out of view,
    // content-visibility: auto) gives its links no names.
    await page.evaluate(() => new Promise((resolve) => {
      document.querySelector('li.d > a').scrollIntoView();
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    }));
    const snapshot = await page.accessibility.snapshot();
    const names = [];
    const walk = (node) => {
      if (node.role === 'link') names.push(node.name);
      (node.children || []).forEach(walk);
    };
    walk(snapshot);
    assert.ok(names.some((name) => /^Old Homepage dead\b/.test(name)), `link names: ${names.join(' | ')}`);
    await page.close();
  });

  it('shows only dead or moved links when asked beside the filter', async () => {
    const page = await support.openPage(browser, url);
    const total = (await support.linkState(page)).links.length;
    const cases = [['d', 2], ['m', 2], ['dm', 4], ['', total]];
    for (const [value, expected] of cases) {
      await page.select('.filter select', value);
      await support.waitForCount(page, expected);
      const shown = (await support.linkState(page)).links.filter((link) => link.shown).length;
      assert.equal(shown, expected, `health "${value}": ${shown} links shown`);
    }
    await page.select('.filter select', 'd');
    await support.typeFilter(page, 'news', 1);  // the filter's text and the health together
    const both = (await support.linkState(page)).links.filter((link) => link.shown).map((link) => link.title);
    assert.deepEqual(both, ['Daily Wire Service']);
    assert.equal(await page.$eval('.filter select', (select) => select.getAttribute('aria-label')), 'Show links');
    await page.close();
  });

  it('breaks no accessibility rule in the light and the dark scheme', async () => {
    await support.assertAccessibleInBothSchemes(browser, url, 'the page');
  });
});
