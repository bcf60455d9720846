// How long chromium takes to open each page given, from the start of the
// navigation to the page's script having drawn the grid (the ready mark),
// best of ROUNDS, in milliseconds. Used for the page-size figures in
// docs/cli.md; the same browser setup as html_pages_test.js.
//
//   node open_time.js ROUNDS PAGE.html...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const playwright = require('playwright-core');

(async () => {
  const [rounds, ...pages] = process.argv.slice(2);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ostra-chromium-'));
  const browser = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: process.env.OSTRA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  for (const page of pages) {
    let best = Infinity;
    for (let round = 0; round < Number(rounds); ++round) {
      const tab = await browser.newPage();
      const start = Date.now();
      await tab.goto('file://' + path.resolve(page));
      await tab.waitForSelector('body[data-ready="true"]', { state: 'attached' });
      // One frame drawn after the grid is in place.
      await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
      best = Math.min(best, Date.now() - start);
      await tab.close();
    }
    console.log(`${page}: ${fs.statSync(page).size} bytes, opened in ${best} ms (best of ${rounds})`);
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
})();
