// The modern page of a tree of 10,000 shortcuts in Debian's Chromium: the
// filter, the layout at phone and desktop widths, and axe-core's rules that
// the page's size could break.
'use strict';

const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const support = require('./support');

const kShortcuts = 10000;

describe('the modern page of 10,000 shortcuts', () => {
  let work;
  let browser;
  let url;

  before(async () => {
    work = support.makeWorkFolder('linkloom-browser-large-');
    const tree = support.makeTree(work, kShortcuts);
    url = support.generatePage(work, tree, 'large.htm', ['--index']);
    browser = await support.launchBrowser(work);
  });

  after(async () => {
    await support.stopBrowser(browser);
    if (work) work.remove();
  });

  it('filters all links by title, address and folder name', async () => {
    const page = await support.openPage(browser, url);
    const { links, count } = await support.linkState(page);
    assert.equal(links.length, kShortcuts, 'the page does not hold every shortcut');
    assert.equal(support.leadingNumber(count), kShortcuts, `count before filtering: "${count}"`);
    // Words taken from the page itself, so the cases follow the tree maker.
    const deep = links.reduce((a, b) => (b.folders.length > a.folders.length ? b : a));
    const titleWord = links[kShortcuts / 2].title.split(/\s+/).find((word) => word.length >= 4)
      || links[kShortcuts / 2].title;
    const host = new URL(links.find((link) => /^https?:/.test(link.address)).address).host;
    for (const text of [titleWord, deep.folders[0], host, 'no-such-link-anywhere', '']) {
      const shown = await support.assertFilter(page, text);
      if (text === 'no-such-link-anywhere') assert.equal(shown, 0);
      else assert.ok(shown > 0, `"${text}" matched nothing`);
    }
    assert.deepEqual(page.problems, [], 'the page reported errors');
    await page.close();
  });

  it('fits phone and desktop widths', async () => {
    for (const viewport of Object.values(support.kViewports)) {
      const page = await support.openPage(browser, url, { viewport });
      const box = await support.overflow(page);
      const where = `at ${viewport.width} px`;
      assert.equal(box.innerWidth, viewport.width, `${where}: laid out ${box.innerWidth} px wide`);
      assert.deepEqual(box.outside.slice(0, 10), [], `${where}: ${box.outside.length} boxes reach past the screen`);
      assert.ok(box.scrollWidth <= box.width, `${where}: scrolls sideways (${box.scrollWidth} > ${box.width})`);
      await page.close();
    }
  });

  // Colours and contrast are the same for one link as for ten thousand, and
  // the sample page's test checks them in both schemes; here axe-core runs
  // once, on what the size changes (ids, lists, landmarks, names), leaving
  // out its colour-contrast rule, which is most of its work on a page this size.
  it('breaks no accessibility rule that the number of links could break', async () => {
    const page = await support.openPage(browser, url, { bypassCsp: true });
    const violations = await support.axeViolations(page, { skipped: ['color-contrast'] });
    if (violations.length > 0) assert.fail(`axe-core:\n${violations.join('\n')}`);
    await page.close();
  });
});
