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

function sourceFile(...parts) {
  return path.join(sourceDir(), ...parts);
}

// Whether the library carries the built-in lists of the repository's data/,
// which some cases name, judged by the sizes its build identity gives.
function bundledListsBuiltIn() {
  const sizes = ['always_on_features.txt', 'suppressible_features.txt'].map((name) => {
    const lines = fs.readFileSync(sourceFile('data', name), 'utf8').split('\n');
    return lines.map((line) => line.trim()).filter((line) => line && !line.startsWith('#')).length;
  });
  const {libraryBuildId} = require('..');
  return libraryBuildId().includes(`+always-on.${sizes[0]}.suppressible.${sizes[1]}.sha256.`);
}

module.exports = {
  sourceDir,
  sourceFile,
  bundledListsBuiltIn
};
