'use strict';
// The examples of docs/node.md that an output block follows, run as a host
// would run them: in a folder holding examples/features.xml, requiring the
// package by its name.

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const {sourceFile} = require('./support');

function examplesOf(markdown) {
  const examples = [];
  const block = /```js\n([\s\S]*?)```\n\n```output\n([\s\S]*?)```/g;
  for (let match; (match = block.exec(markdown)) !== null;) {
    examples.push({code: match[1], output: match[2]});
  }
  return examples;
}

test('the examples of docs/node.md print what the page shows', () => {
  const examples = examplesOf(fs.readFileSync(sourceFile('docs', 'node.md'), 'utf8'));
  assert.ok(examples.length > 0, 'docs/node.md shows no example with its output');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ostra-node-doc-'));
  try {
    fs.copyFileSync(sourceFile('examples', 'features.xml'), path.join(dir, 'features.xml'));
    fs.mkdirSync(path.join(dir, 'node_modules'));
    fs.symlinkSync(
        path.resolve(__dirname, '..'), path.join(dir, 'node_modules', 'ostra-features'), 'dir');
    examples.forEach(({code, output}, index) => {
      const file = path.join(dir, `example${index}.js`);
      fs.writeFileSync(file, code);
      const run = spawnSync(process.execPath, [file], {cwd: dir, encoding: 'utf8'});
      assert.equal(run.stderr, '', `example ${index}`);
      assert.equal(run.stdout, output, `example ${index}`);
    });
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
