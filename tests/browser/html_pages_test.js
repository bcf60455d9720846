// Opens the HTML pages of `ostra-features matrix` and `diff` in a real
// browser (the system's chromium, driven by playwright-core) and checks
// what a reviewer sees: the cells and their colours, the filter, the
// folding feature tree and a cell's explanation, which must be the text
// `ostra-features explain` prints. Screenshots are kept in OUT_DIR.
//
//   node html_pages_test.js TOOL DATA_DIR OUT_DIR
//
// Exits 77 (skipped) when chromium or playwright-core is missing, unless
// OSTRA_REQUIRE_BROWSER is set. The
// browser is taken from OSTRA_CHROMIUM, else from chromium on PATH.
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kSkipped = 77;
const [tool, dataDir, outDir] = process.argv.slice(2);

// Where the browser test must run (the CI leg that installs what it
// needs), a missing piece is a failure rather than a skip.
function skip(why) {
  console.log((process.env.OSTRA_REQUIRE_BROWSER ? 'FAILED: ' : 'SKIPPED: ') + why);
  process.exit(process.env.OSTRA_REQUIRE_BROWSER ? 1 : kSkipped);
}

function findChromium() {
  if (process.env.OSTRA_CHROMIUM) return process.env.OSTRA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

let playwright;
try {
  playwright = require('playwright-core');
} catch (error) {
  skip('playwright-core is not installed (scripts/install-deps.sh browser)');
}
const chromium = findChromium();
if (!chromium) skip('chromium is not on PATH and OSTRA_CHROMIUM is not set (scripts/install-deps.sh browser)');

const failures = [];
function expect(condition, what) {
  if (!condition) failures.push(what);
}

// The tool's output for ARGS, run in the data folder.
function runTool(args) {
  const run = spawnSync(tool, args, { cwd: dataDir, encoding: 'utf8' });
  if (run.status !== 0 && run.status !== 1) throw new Error(args.join(' ') + ': ' + run.stderr);
  return run.stdout;
}

function writePage(name, args) {
  const file = path.join(outDir, name + '.html');
  fs.writeFileSync(file, runTool(args));
  return 'file://' + file;
}

// The context options of a context as the page lists it
// ("platform=win64 language=en_US licensing=pro options=0").
function contextArgs(described) {
  const args = [];
  for (const [, key, value] of described.matchAll(/(\w+)=("(?:[^"\\]|\\.)*"|\S+)/g)) {
    args.push('--' + key, value.startsWith('"') ? JSON.parse(value) : value);
  }
  return args;
}

// What explain prints for PATH, and the properties eval gives a host, as
// the page shows them ("(none)" for none).
function explained(document, featurePath, args) {
  return runTool(['explain', document, featurePath, ...args]).trimEnd();
}
function hostProperties(document, featurePath, args) {
  const row = runTool(['eval', document, ...args]).split('\n').map((line) => line.split(/\s{2,}/))
    .find((cells) => cells[0] === featurePath);
  return row && row[2] ? row[2] : '(none)';
}

// A cell's colour and the sign it shows: '#' on, '.' off, and in a diff
// '+' off to on, '-' on to off, '*' properties that change.
const kCells = {
  '#': ['rgb(46, 125, 50)', 'none'],
  '.': ['rgb(224, 224, 224)', 'none'],
  '+': ['rgb(21, 101, 192)', '"+"'],
  '-': ['rgb(230, 81, 0)', '"\u2212"'],
  '*': ['rgb(255, 193, 7)', '"\u2022"'],
};

// Every cell of the rows a person sees, as the codes of kCells, or '?'
// for a cell that looks like none of them.
async function cellCodes(page) {
  const looks = await page.$$eval('#grid .row', (rows) => rows
    .filter((row) => row.offsetParent !== null && row.getBoundingClientRect().height > 0)
    .map((row) => Array.from(row.querySelectorAll('.c'), (cell) =>
      [getComputedStyle(cell).backgroundColor, getComputedStyle(cell, '::after').content])));
  return looks.map((row) => row.map(([colour, sign]) => {
    const code = Object.keys(kCells).find((key) => kCells[key][0] === colour && kCells[key][1] === sign);
    return code || '?';
  }).join(''));
}

// The context each column's bands name, read where a person reads them:
// the band whose box spans the column's cells, by its full text (a band
// too narrow for it cuts it short and names it on hover).
async function columnContexts(page) {
  return page.evaluate(() => {
    const bands = Array.from(document.querySelectorAll('#grid .band'), (band) => Array.from(band.querySelectorAll('.b')));
    const cells = Array.from(document.querySelectorAll('#grid .row')[0].querySelectorAll('.c'));
    return cells.map((cell) => {
      const box = cell.getBoundingClientRect();
      const middle = box.left + box.width / 2;
      const named = bands.map((spans) => {
        const over = spans.find((span) => {
          const b = span.getBoundingClientRect();
          return b.left <= middle && middle <= b.right && b.height > 0;
        });
        return over ? over.title : '?';
      });
      if (!named.some((n) => n.startsWith('options='))) named.push('options=0');
      return named.join(' ');
    });
  });
}

// What the JSON matrix names each context.
function describedContexts(json) {
  return json.contexts.map((c) => 'platform=' + c.platform + ' language=' + c.language + ' licensing=' + c.licensing +
    ' options=' + c.options);
}

// Whether the explanation panel takes room on screen.
async function explanationShows(page) {
  return page.$eval('#explanation', (box) => box.offsetParent !== null && box.getBoundingClientRect().height > 0);
}

// The names of the rows a person sees: those the browser lays out as a
// box of some height. An attribute alone says nothing of this, since a
// style rule can draw a row that is marked hidden.
async function shownRows(page) {
  return page.$$eval('#grid .row', (rows) => rows
    .filter((row) => row.offsetParent !== null && row.getBoundingClientRect().height > 0)
    .map((row) => row.querySelector('.path').textContent));
}

// Every cell's explanation is what explain prints for that feature and
// context, and then the properties eval gives that host.
async function checkEveryExplanation(page, document, names, contextList) {
  for (let i = 0; i < names.length; ++i) {
    for (let j = 0; j < contextList.length; ++j) {
      await page.locator(`#grid .row[data-i="${i}"] .c`).nth(j).click();
      const shownText = await page.textContent('#explanation');
      const args = contextArgs(contextList[j]);
      const wanted = explained(document, names[i], args) + '\nproperties a host gets: ' +
          hostProperties(document, names[i], args);
      expect(shownText === wanted, 'explanation of ' + names[i] + ' in context ' + (j + 1) + ':\n' + shownText +
             '\nexplain and eval print:\n' + wanted);
    }
  }
}

// Features below an ancestor that decides them off share its text, which
// still names each context's own values (win64 and win10 match win-all
// alike, and each is named).
async function checkAncestorTexts(browser) {
  const page = await browser.newPage();
  const args = ['--platforms', 'win64,win10,mac64', '--languages', 'de_DE,en_US'];
  await page.goto(writePage('ancestor-off', ['matrix', 'ancestor-off.xml', ...args, '--format', 'html']));
  await page.waitForSelector('body[data-ready="true"]');
  const names = await page.$$eval('#grid .row .path', (cells) => cells.map((cell) => cell.textContent));
  await checkEveryExplanation(page, 'ancestor-off.xml', names, await columnContexts(page));
  await page.close();
}

async function checkMatrix(browser) {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1100, height: 520 });
  const contexts = ['--contexts', 'ship.contexts'];
  await page.goto(writePage('matrix', ['matrix', 'basic.xml', ...contexts, '--format', 'html']));
  await page.waitForSelector('body[data-ready="true"]');

  // The grid says what the JSON matrix says, cell by cell.
  const json = JSON.parse(runTool(['matrix', 'basic.xml', ...contexts, '--format', 'json']));
  const expected = json.features.map((row) => [row.path, row.enabled.map((on) => (on ? '#' : '.')).join('')]);
  const names = await page.$$eval('#grid .row .path', (cells) => cells.map((cell) => cell.textContent));
  expect(JSON.stringify(names) === JSON.stringify(expected.map((row) => row[0])), 'matrix rows: ' + names);
  const codes = await cellCodes(page);
  expect(JSON.stringify(codes) === JSON.stringify(expected.map((row) => row[1])), 'matrix cells: ' + codes);
  // The bands over each column name its context.
  const contextList = await columnContexts(page);
  expect(JSON.stringify(contextList) === JSON.stringify(describedContexts(json)), 'matrix bands: ' + contextList);

  // The filter keeps the matches and the features that enclose them.
  await page.fill('#filter', 'gramm');
  const shown = await shownRows(page);
  expect(JSON.stringify(shown) === JSON.stringify(['Editor', 'Editor/Grammar']), 'filter shows ' + shown);
  await page.fill('#filter', '');

  // Folding a feature hides what it encloses.
  await page.click('#grid .row[data-i="0"] button');
  const afterFold = await shownRows(page);
  expect(!afterFold.includes('Editor/Spelling') && afterFold.includes('Sync'), 'folded tree shows ' + afterFold);
  await page.click('#grid .row[data-i="0"] button');

  await checkEveryExplanation(page, 'basic.xml', names, contextList);
  const grammarRow = names.indexOf('Editor/Grammar');
  await page.locator(`#grid .row[data-i="${grammarRow}"] .c`).nth(2).click();
  // From the keyboard: the arrows move from the opened cell, Enter opens.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  const keyed = await page.textContent('#explanation');
  const syncExplained = runTool(['explain', 'basic.xml', 'Sync', '--platform', 'win64', '--language', 'de_DE',
                                 '--licensing', 'home']).trimEnd();
  expect(keyed.startsWith(syncExplained + '\n'), 'explanation from the keyboard:\n' + keyed);
  // Escape closes the explanation.
  await page.keyboard.press('Escape');
  expect(!(await explanationShows(page)), 'the explanation shows after Escape');
  await page.locator(`#grid .row[data-i="${grammarRow}"] .c`).nth(2).click();
  await page.screenshot({ path: path.join(outDir, 'matrix.png'), fullPage: true });
  await page.close();
}

async function checkDiff(browser) {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1100, height: 720 });
  await page.goto(writePage('diff', ['diff', 'basic.xml', 'basic-new.xml', '--contexts', 'ship.contexts', '--format', 'html']));
  await page.waitForSelector('body[data-ready="true"]');
  // Only what changed: the changed features (Editor encloses Editor/Grammar).
  const names = await page.$$eval('#grid .row .path', (cells) => cells.map((cell) => cell.textContent));
  expect(JSON.stringify(names) === JSON.stringify(['Editor', 'Editor/Grammar', 'Sync', 'Share']), 'diff rows: ' + names);
  const codes = await cellCodes(page);
  expect(JSON.stringify(codes) === JSON.stringify(['********', '##++##++', '#####+#+', '++++++++']), 'diff cells: ' + codes);
  // The change lines are those diff prints, folded until asked for.
  // A folded list keeps its lines laid out but skips drawing them, which
  // checkVisibility() tells.
  const shownLines = () => page.$$eval('#changes li', (items) => items
    .filter((item) => item.checkVisibility() && item.getBoundingClientRect().height > 0)
    .map((item) => item.textContent));
  expect((await shownLines()).length === 0, 'change lines show before they are unfolded');
  await page.click('#changes summary');
  const lines = await shownLines();
  const printed = runTool(['diff', 'basic.xml', 'basic-new.xml', '--contexts', 'ship.contexts']).split('\n').slice(1, 5)
    .map((line) => line.split(/\s{2,}/).join(' '));
  expect(JSON.stringify(lines) === JSON.stringify(printed), 'change lines: ' + lines + ' for ' + printed);
  // The filter reaches them.
  await page.fill('#filter', 'sync');
  const filteredLines = await shownLines();
  expect(JSON.stringify(filteredLines) === JSON.stringify(printed.filter((line) => line.startsWith('Sync '))),
         'change lines for "sync": ' + filteredLines);
  await page.fill('#filter', '');
  const added = await page.$eval('#grid .row.added .mark', (mark) => mark.offsetWidth > 0 && mark.textContent);
  expect(added && added.includes('added'), 'added mark: ' + added);
  // Hovering a cell names it in the bar above the grid, and the grid stays
  // where it is: the bar keeps to one line however long the context.
  const sync = names.indexOf('Sync');
  const gridTop = () => page.$eval('#gridbox', (box) => box.getBoundingClientRect().top);
  const topBefore = await gridTop();
  await page.locator(`#grid .row[data-i="${sync}"] .c`).nth(5).hover();
  const hovered = await page.textContent('#status');
  expect(hovered.startsWith('Sync \u00D7 platform=mac64 language=en_US licensing=home'), 'status on hover: ' + hovered);
  const topAfter = await gridTop();
  expect(topAfter === topBefore, 'the grid moved on hover from ' + topBefore + ' to ' + topAfter);
  // Every cell: after OLD what explain prints for OLD and the properties
  // eval gives a host of it, after NEW the same of NEW.
  const contextList = await columnContexts(page);
  for (let i = 0; i < names.length; ++i) {
    for (let j = 0; j < contextList.length; ++j) {
      await page.locator(`#grid .row[data-i="${i}"] .c`).nth(j).click();
      const shownText = await page.textContent('#explanation');
      const args = contextArgs(contextList[j]);
      const side = (label, document, which) => label + ' ' + document + '\n' + explained(document, names[i], args) +
          '\nproperties a host gets (' + which + '): ' + hostProperties(document, names[i], args);
      const cut = shownText.indexOf('\n\nNEW ');
      const [oldPart, newPart] = [shownText.slice(0, cut), shownText.slice(cut + 2)];
      const [oldWanted, newWanted] = [side('OLD', 'basic.xml', 'old'), side('NEW', 'basic-new.xml', 'new')];
      expect(cut > 0 && oldPart === oldWanted, 'OLD part of ' + names[i] + ' in context ' + (j + 1) + ':\n' +
             oldPart + '\nexplain and eval print:\n' + oldWanted);
      expect(cut > 0 && newPart === newWanted, 'NEW part of ' + names[i] + ' in context ' + (j + 1) + ':\n' +
             newPart + '\nexplain and eval print:\n' + newWanted);
    }
  }
  // Sync in context 6 (mac64, en_US, home) open for the screenshot.
  await page.locator(`#grid .row[data-i="${sync}"] .c`).nth(5).click();
  await page.screenshot({ path: path.join(outDir, 'diff.png'), fullPage: true });
  await page.close();
}

// Rows that come late in a document's order (a feature NEW adds under a
// parent OLD has, a feature declared a second time further down) are drawn
// under their parent, and the filter and the fold follow the parent.
async function checkTreeOrder(browser) {
  const pages = [
    ['tree-diff', ['diff', 'tree-old.xml', 'tree-new.xml', '--platforms', 'win64', '--format', 'html'], 'A/new'],
    ['tree-matrix', ['matrix', 'tree-twice.xml', '--platforms', 'win64', '--format', 'html'], 'A/y'],
  ];
  for (const [name, args, late] of pages) {
    const page = await browser.newPage();
    await page.goto(writePage(name, args));
    await page.waitForSelector('body[data-ready="true"]');
    const rows = await shownRows(page);
    const depths = await page.$$eval('#grid .row .name', (cells) => cells.map((c) => c.style.paddingLeft));
    expect(JSON.stringify(rows) === JSON.stringify(['A', 'A/x', late, 'B']), name + ' rows: ' + rows);
    expect(depths[rows.indexOf(late)] === depths[rows.indexOf('A/x')], name + ' indentation: ' + depths);
    if (name === 'tree-diff') {
      // The nested row's "(added)" mark is not cut off by the name column.
      const mark = await page.$eval('#grid .row.added .name', (cell) =>
        [cell.querySelector('.mark').textContent, cell.scrollWidth, cell.clientWidth]);
      expect(mark[0].includes('added') && mark[1] <= mark[2], 'nested added mark (content, scroll, client width): ' + mark);
    }
    await page.fill('#filter', late.slice(2));
    const filtered = await shownRows(page);
    expect(JSON.stringify(filtered) === JSON.stringify(['A', late]), name + ' filter shows ' + filtered);
    await page.fill('#filter', '');
    await page.click('#grid .row[data-i="0"] button');
    const folded = await shownRows(page);
    expect(JSON.stringify(folded) === JSON.stringify(['A', 'B']), name + ' folded A shows ' + folded);
    await page.close();
  }
}

// A diff of a subtree renamed, of a parent whose children only follow it
// as it turns off, of a subtree added and of a feature removed while off:
// the rename is one folded row and one change line, the followers and the
// features added with their parent are grouped under it in the grid and in
// the change lines, and the removed feature is not marked as changing.
async function checkGrouping(browser) {
  const page = await browser.newPage();
  const contexts = ['--platforms', 'win64,mac64', '--languages', 'en_US,de_DE'];
  await page.goto(writePage('grouping', ['diff', 'grouping-old.xml', 'grouping-new.xml', ...contexts, '--format', 'html']));
  await page.waitForSelector('body[data-ready="true"]');
  const rows = await shownRows(page);
  expect(JSON.stringify(rows) === JSON.stringify(['Panel', 'Old', 'Measure', 'Extra']), 'grouped rows: ' + rows);
  const codes = await cellCodes(page);
  expect(JSON.stringify(codes) === JSON.stringify(['##--', '....', '####', '++++']), 'grouped cells: ' + codes);
  const marks = await page.$$eval('#grid .row .mark', (items) => items.map((item) => item.textContent.trim()));
  expect(JSON.stringify(marks) === JSON.stringify(['(removed)', '(renamed from Ruler, 2 features)', '(added)', '(added)', '(added)']),
         'marks: ' + marks);
  const groups = await page.$$eval('#grid .row button.follow', (items) => items.map((item) => item.textContent.trim()));
  expect(JSON.stringify(groups) === JSON.stringify(['3 follow \u25B8', '2 added with it \u25B8']), 'groups: ' + groups);
  // The followers, and what the rename holds, on request.
  await page.click('#grid .row[data-i="0"] button.follow');
  await page.click('#grid .row.renamed button.fold');
  await page.click('#grid .row.added button.follow');
  const opened = await shownRows(page);
  expect(JSON.stringify(opened) === JSON.stringify(['Panel', 'Panel/A', 'Panel/B', 'Panel/C', 'Old', 'Measure', 'Measure/Grid',
    'Extra', 'Extra/One', 'Extra/Two']), 'opened rows: ' + opened);
  const openedCodes = await cellCodes(page);
  expect(JSON.stringify(openedCodes.slice(1, 4)) === JSON.stringify(['##--', '##--', '##--']) &&
         openedCodes[6] === '#.#.', 'opened cells: ' + openedCodes);
  // A renamed cell explains OLD by the feature it was.
  await page.locator('#grid .row.renamed .c').nth(0).click();
  const explanation = await page.textContent('#explanation');
  expect(explanation.startsWith('OLD grouping-old.xml\nRuler: on\n') && explanation.includes('\n\nNEW grouping-new.xml\nMeasure: on\n'),
         'renamed explanation:\n' + explanation);
  // The change lines: one for the rename, the followers' under Panel's.
  await page.click('#changes summary');
  const topLines = await page.$$eval('#changes > ul > li', (items) => items.map((item) => item.firstChild.textContent + ' ' +
    item.childNodes[1].textContent.trim()));
  expect(JSON.stringify(topLines) === JSON.stringify(['Panel on \u2192 off', 'Old removed, was off',
    'Measure renamed from Ruler (2 features), answers unchanged', 'Extra added, on']), 'top change lines: ' + topLines);
  const followerLines = await page.$$eval('#changes li li', (items) => items.map((item) => item.firstChild.textContent));
  expect(JSON.stringify(followerLines) === JSON.stringify(['Panel/A', 'Panel/B', 'Panel/C', 'Extra/One', 'Extra/Two']),
         'follower lines: ' + followerLines);
  await page.screenshot({ path: path.join(outDir, 'grouping.png'), fullPage: true });
  await page.close();
}

// The page's policy runs its own script and no other: a script element
// that an escaping slip let into the page stays inert.
async function checkScriptPolicy(browser) {
  const file = path.join(outDir, 'injected.html');
  const html = runTool(['matrix', 'basic.xml', '--platforms', 'win64', '--format', 'html']);
  fs.writeFileSync(file, html.replace('</h1>', '</h1><script>document.body.dataset.injected = "ran";</script>'));
  const page = await browser.newPage();
  await page.goto('file://' + file);
  await page.waitForSelector('body[data-ready="true"]');
  const injected = await page.evaluate(() => document.body.dataset.injected || 'inert');
  expect(injected === 'inert', 'a script let into the page ' + injected);
  await page.close();
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ostra-chromium-'));
  // A fresh profile each run; playwright-core passes it as --user-data-dir.
  const browser = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromium,
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    await checkMatrix(browser);
    await checkAncestorTexts(browser);
    await checkDiff(browser);
    await checkTreeOrder(browser);
    await checkGrouping(browser);
    await checkScriptPolicy(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures.length !== 0) {
    console.error(failures.join('\n'));
    process.exit(1);
  }
  console.log('html pages: all checks passed; screenshots in ' + outDir);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
