// `make screenshots`: the modern page of the sample folder in Debian's
// Chromium at phone and desktop widths, in the light and the dark scheme.
//
//   node screenshots.js LINKLOOM SAMPLE_FOLDER OUTPUT_FOLDER [MARKS_PAGE]
//
// Writes OUTPUT_FOLDER/modern-{light,dark}-{390,1280}.png and, given the
// modern_page_marks program, OUTPUT_FOLDER/modern-marks-{light,dark}-1280.png:
// a page with icons and dead and moved links. The pages are made in a
// throw-away home, so no real settings are read or written.
'use strict';

const path = require('node:path');
const { pathToFileURL } = require('node:url');
const support = require('./support');

async function main() {
  const [linkloom, sample, output, marksPage] = process.argv.slice(2);
  if (!linkloom || !sample || !output) {
    console.error('usage: node screenshots.js LINKLOOM SAMPLE_FOLDER OUTPUT_FOLDER');
    return 2;
  }
  process.env.LINKLOOM = linkloom;
  const work = support.makeWorkFolder('linkloom-screenshots-');
  let browser;
  try {
    const url = support.generatePage(work, sample, 'links.htm', ['--index']);
    browser = await support.launchBrowser(work);
    for (const scheme of ['light', 'dark']) {
      for (const viewport of Object.values(support.kViewports)) {
        const page = await support.openPage(browser, url, { viewport, scheme });
        const file = path.join(output, `modern-${scheme}-${viewport.width}.png`);
        await page.screenshot({ path: file });
        console.log(file);
        await page.close();
      }
    }
    if (marksPage) {
      const file = path.join(work.root, 'marks.htm');
      support.run(work, marksPage, [file]);
      for (const scheme of ['light', 'dark']) {
        const viewport = { width: 1280, height: 560, deviceScaleFactor: 1 };
        const page = await support.openPage(browser, pathToFileURL(file).href, { viewport, scheme });
        const shot = path.join(output, `modern-marks-${scheme}-1280.png`);
        await page.screenshot({ path: shot });
        console.log(shot);
        await page.close();
      }
    }
    return 0;
  } finally {
    await support.stopBrowser(browser);
    work.remove();
  }
}

main().then((code) => { process.exitCode = code; }, (error) => {
  console.error(error);
  process.exitCode = 1;
});
