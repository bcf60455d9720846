'use strict';
// Where the tests find the repository's shared files: OSTRA_SOURCE_DIR when a
// copy of the package runs them elsewhere, or else the tree that holds this
// package.

const fs = require('node:fs');
const path = require('node:path');

function sourceDir() {
  const named = process.env.OSTRA_SOURCE_DIR;
  const dir = named ? path.resolve(named) : path.resolve(__dirname, '..', '..', '..');
  if (!fs.existsSync(path.join(dir, 'tests', 'data', 'binding_cases.json'))) {
    throw new Error(`no repository at '${dir}': set OSTRA_SOURCE_DIR to the source tree`);
  }
  return dir;
}

function sourceFile(...parts) { return path.join(sourceDir(), ...parts); }

module.exports = {sourceDir, sourceFile};
