// The modern page of the sample folder (examples/favorites) in Debian's
// Chromium: the filter, folding, the index, scripts off, requests, layout at
// phone and desktop widths, and axe-core's accessibility rules.
'use strict';

const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const support = require('./support');

const fs = require('node:fs');
const path = require('node:path');

const { kViewports } = support;

// A favourites-shaped tree: 87 shortcuts in 30 folders, down to 6 levels.
function makeNestedTree(work) {
  const root = path.join(work.root, 'nested');
  let made = 0;
  for (let branch = 0; branch < 5; branch++) {
    let folder = root;
    for (let level = 0; level < 6; level++) {
      folder = path.join(folder, `Topic ${branch}-${level}`);
      fs.mkdirSync(folder, { recursive: true });
      const count = branch * 6 + level < 27 ? 3 : 2;
      for (let k = 0; k < count && made < 87; k++, made++) {
        fs.writeFileSync(path.join(folder, `Site ${made}.url`),
          `[InternetShortcut]\r\nURL=https://site${made % 23}.example/page/${made}\r\n`);
      }
    }
  }
  return root;
}

describe('the modern page of the sample', () => {
  let work;
  let browser;
  const pages = {};

  before(async () => {
    work = support.makeWorkFolder('linkloom-browser-sample-');
    pages.plain = support.generatePage(work, support.programs.sample, 'plain.htm');
    pages.index = support.generatePage(work, support.programs.sample, 'index.htm', ['--index']);
    pages.table = support.generatePage(work, support.programs.sample, 'table.htm', ['--table']);
    browser = await support.launchBrowser(work);
  });

  after(async () => {
    await support.stopBrowser(browser);
    if (work) work.remove();
  });

  it('filters links by title, address and folder name as one types', async () => {
    const page = await support.openPage(browser, pages.plain);
    const start = await support.linkState(page);
    const total = start.links.length;
    assert.ok(total >= 20, `the sample page shows ${total} links`);
    assert.ok(start.links.every((link) => link.shown), 'a link is hidden before any filter');
    assert.equal(support.leadingNumber(start.count), total, `count before filtering: "${start.count}"`);
    const folder = start.links.find((link) => link.folders.length >= 2).folders[0];
    const host = new URL(start.links.find((link) => link.address.startsWith('https://')).address).host;
    // [text, matches expected by hand (undefined: as the rule says)]
    const cases = [
      ['debian', 5],  // four titles in Software/Linux and one in News
      ['  DeBiAn ', 5],  // trimmed, case ignored
      [host, undefined],  // an address's host
      ['help/latest', 1],  // only in the path of CMake Documentation's address
      ['no-such-link-anywhere', 0],
      ['', total],
    ];
    for (const [text, expected] of cases) {
      await support.assertFilter(page, text, expected);
    }
    // A nested folder's name matches every link in it, and only some of all.
    const shownByFolder = await support.assertFilter(page, folder);
    assert.ok(shownByFolder > 0 && shownByFolder < total, `folder "${folder}" matched ${shownByFolder} of ${total}`);
    await page.close();
  });

  it('clears the filter with Escape and focuses it with /', async () => {
    const page = await support.openPage(browser, pages.plain);
    const total = (await support.linkState(page)).links.length;
    await support.assertFilter(page, 'debian', 5);
    await page.keyboard.press('Escape');
    await support.waitForCount(page, total);
    const cleared = await support.linkState(page);
    assert.equal(await page.$eval('#filter', (input) => input.value), '', 'Escape left text in the filter');
    assert.ok(cleared.links.every((link) => link.shown), 'Escape left links hidden');
    assert.deepEqual((await support.sectionState(page)).filter((section) => section.hidden), []);

    await page.evaluate(() => document.activeElement.blur());
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'filter');
    await page.keyboard.press('/');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'filter', '/ did not focus the filter');
    assert.equal(await page.$eval('#filter', (input) => input.value), '', '/ was typed into the filter');
    await page.keyboard.type('gnu');
    assert.equal(await page.$eval('#filter', (input) => input.value), 'gnu');
    await page.close();
  });

  it('folds and unfolds a section when its summary is clicked', async () => {
    const page = await support.openPage(browser, pages.plain);
    const sections = await support.sectionState(page);
    assert.ok(sections.length >= 3, `${sections.length} sections`);
    assert.ok(sections.every((section) => section.open), 'a section starts folded');
    // The first section that holds links of its own and a subsection.
    const id = await page.evaluate(() => [...document.querySelectorAll('details.section')].find((section) =>
      section.querySelector(':scope > ul.links') && section.querySelector(':scope > details.section')).id);
    const selector = `details.section[id="${id}"] > summary`;
    const visibleInside = () => page.evaluate((sectionId) => {
      const section = document.getElementById(sectionId);
      return [...section.querySelectorAll('ul.links > li')].filter((li) => li.checkVisibility()).length;
    }, id);
    const all = await visibleInside();
    assert.ok(all > 0, `#${id} shows no link`);

    await page.click(selector);
    assert.equal(await page.$eval(`[id="${id}"]`, (section) => section.open), false, `#${id} stayed open`);
    assert.equal(await visibleInside(), 0, `#${id} folded still shows links`);
    assert.ok(await page.$eval(selector, (summary) => summary.checkVisibility()), 'the folded summary vanished');

    await page.click(selector);
    assert.equal(await page.$eval(`[id="${id}"]`, (section) => section.open), true, `#${id} did not open again`);
    assert.equal(await visibleInside(), all, `#${id} unfolded shows ${await visibleInside()} of ${all} links`);
    await page.close();
  });

  it('has an index whose links open and show their section', async () => {
    const page = await support.openPage(browser, pages.index, { viewport: kViewports.phone });
    const toc = await page.evaluate(() => [...document.querySelectorAll('nav.toc a')].map((a) => {
      const outer = a.parentElement.parentElement.closest('nav.toc li');
      const target = document.getElementById(a.getAttribute('href').slice(1));
      const targetParent = target && target.parentElement.closest('details.section');
      return {
        href: a.getAttribute('href'),
        text: a.textContent.trim(),
        isSection: !!target && target.matches('details.section'),
        name: target ? target.querySelector(':scope > summary').textContent.trim() : null,
        outerHref: outer ? outer.querySelector(':scope > a').getAttribute('href') : null,
        parentHref: targetParent ? `#${targetParent.id}` : null,
      };
    }));
    const sectionCount = await page.$$eval('details.section', (sections) => sections.length);
    assert.equal(toc.length, sectionCount, 'the index does not list every section once');
    for (const entry of toc) {
      assert.ok(entry.isSection, `index link ${entry.href} leads to no section`);
      assert.equal(entry.text, entry.name, `index link ${entry.href} is named unlike its section`);
      assert.equal(entry.outerHref, entry.parentHref, `index link ${entry.href} is nested unlike its section`);
    }

    // A nested section whose enclosing section is folded: following its link
    // must open the way to it and bring it into view.
    // On a phone the contents are one folded section, above the links.
    assert.equal(await page.$eval('nav.toc > details', (details) => details.open), false,
      'the contents are open on a phone');
    await page.click('nav.toc > details > summary');
    assert.equal(await page.$eval('nav.toc > details', (details) => details.open), true,
      'the contents did not open from their summary');
    const nested = toc.filter((entry) => entry.parentHref).pop();
    assert.ok(nested, 'the sample has no nested section');
    const id = nested.href.slice(1);
    await page.evaluate((parent) => { document.querySelector(parent).open = false; }, nested.parentHref);
    await page.click(`nav.toc a[href="${nested.href.replace(/["\\]/g, '\\$&')}"]`);
    await page.waitForFunction((target) => {
      const section = document.getElementById(target);
      for (let around = section; around; around = around.parentElement.closest('details')) {
        if (!around.open) return false;
      }
      const box = section.getBoundingClientRect();
      return decodeURIComponent(location.hash) === `#${target}` && box.top >= -1 && box.top < window.innerHeight;
    }, { timeout: 10000 }, id).catch(async () => {
      const state = await page.evaluate((target) => {
        const section = document.getElementById(target);
        return { hash: location.hash, open: section.open, parentOpen: section.parentElement.closest('details').open,
          top: section.getBoundingClientRect().top, height: window.innerHeight };
      }, id);
      assert.fail(`after following ${nested.href}: ${JSON.stringify(state)}`);
    });
    assert.ok(await page.evaluate(() => window.scrollY > 0), 'the page did not scroll to a section below the fold');
    await page.close();
  });

  // At 1280 x 900 the first links show without scrolling, with the contents
  // (sticky, scrolling on their own) beside the links; on a phone they fold.
  it('shows the first links on the first screen, with the contents beside them', async () => {
    const viewport = { width: 1280, height: 900, deviceScaleFactor: 1 };
    const nested = support.generatePage(work, makeNestedTree(work), 'nested.htm', ['--index']);
    for (const [name, url] of Object.entries({ plain: pages.plain, index: pages.index, nested })) {
      const page = await support.openPage(browser, url, { viewport });
      const first = await page.$eval('ul.links > li', (li) => {
        const box = li.getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, height: window.innerHeight };
      });
      assert.ok(first.top >= 0 && first.bottom <= first.height,
        `${name} page: the first link is at ${first.top.toFixed(0)}..${first.bottom.toFixed(0)} px of ${first.height}`);
      if (name !== 'plain') {
        const toc = await page.evaluate(() => {
          const nav = document.querySelector('nav.toc');
          const main = document.querySelector('main');
          return { open: nav.firstElementChild.open, right: nav.getBoundingClientRect().right,
            mainLeft: main.getBoundingClientRect().left, position: getComputedStyle(nav).position,
            overflow: getComputedStyle(nav).overflowY, fits: nav.getBoundingClientRect().height <= window.innerHeight };
        });
        assert.equal(toc.open, true, `${name} page: the contents are folded on a wide screen`);
        assert.ok(toc.right <= toc.mainLeft, `${name} page: the contents are not beside the links`);
        assert.deepEqual([toc.position, toc.overflow, toc.fits], ['sticky', 'auto', true], `${name} page: contents`);
      }
      await page.close();
    }
  });

  it('shows everything and hides the filter with scripts off', async () => {
    const page = await support.openPage(browser, pages.index, { javaScript: false });
    const state = await page.evaluate(() => ({
      links: document.querySelectorAll('ul.links > li').length,
      visible: [...document.querySelectorAll('ul.links > li')].filter((li) => li.checkVisibility()).length,
      folded: [...document.querySelectorAll('details.section')].filter((section) => !section.open).length,
      filterShown: document.querySelector('div.filter').checkVisibility(),
      inputShown: document.getElementById('filter').checkVisibility(),
    }));
    assert.ok(state.links > 0);
    assert.equal(state.visible, state.links, 'links hidden with scripts off');
    assert.equal(state.folded, 0, 'sections folded with scripts off');
    assert.equal(state.filterShown, false, 'the filter box is shown with scripts off');
    assert.equal(state.inputShown, false, 'the filter input is shown with scripts off');
    await page.close();
  });

  it('requests nothing but the page itself and runs without errors', async () => {
    for (const [name, url] of Object.entries(pages)) {
      const requests = [];
      const page = await support.openPage(browser, url, { requests });
      await support.assertFilter(page, 'news');
      assert.deepEqual(requests, [url], `the ${name} page made other requests`);
      // A style or script refused by the page's own policy shows up here too.
      assert.deepEqual(page.problems, [], `the ${name} page reported errors`);
      await page.close();
    }
  });

  it('fits phone and desktop widths, in one column on a phone and two with --table', async () => {
    for (const [name, url] of Object.entries(pages)) {
      for (const [size, viewport] of Object.entries(kViewports)) {
        const where = `${name} page at ${viewport.width} px`;
        const page = await support.openPage(browser, url, { viewport });
        const box = await support.overflow(page);
        assert.equal(box.innerWidth, viewport.width, `${where}: laid out ${box.innerWidth} px wide`);
        assert.deepEqual(box.outside, [], `${where}: links reach past the screen`);
        assert.ok(box.scrollWidth <= box.width, `${where}: scrolls sideways (${box.scrollWidth} > ${box.width})`);
        const columns = await page.evaluate(() => {
          const lists = [...document.querySelectorAll('ul.links')];
          const longest = lists.reduce((a, b) => (b.children.length > a.children.length ? b : a));
          return new Set([...longest.querySelectorAll(':scope > li')]
            .map((li) => Math.round(li.getBoundingClientRect().left))).size;
        });
        if (name === 'table') {
          assert.equal(columns, 2, `${where}: ${columns} columns with --table`);
        } else if (size === 'phone') {
          assert.equal(columns, 1, `${where}: ${columns} columns on a phone`);
        } else {
          assert.ok(columns > 1, `${where}: one column on a desktop`);
        }
        await page.close();
      }
    }
  });

  it('breaks no accessibility rule in the light and the dark scheme', async () => {
    const backgrounds = {};
    for (const [name, url] of Object.entries({ index: pages.index, table: pages.table })) {
      await support.assertAccessibleInBothSchemes(browser, url, `the ${name} page`, async (page, scheme) => {
        backgrounds[scheme] = await page.evaluate(() => {
          const painted = [document.body, document.documentElement]
            .map((element) => getComputedStyle(element).backgroundColor)
            .find((colour) => colour !== 'rgba(0, 0, 0, 0)');
          return painted || 'transparent';
        });
      });
    }
    assert.notEqual(backgrounds.dark, backgrounds.light, 'the dark scheme has the light background');
  });
});
