'use strict';
// The TypeScript declarations checked by the compiler against a file that
// uses every part of the package, and against both SDKs' provider types.

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const path = require('node:path');
const {test} = require('node:test');

test('the declarations compile against a host that uses them and against the SDKs', () => {
  const tsc = require.resolve('typescript/bin/tsc');
  const result = spawnSync(
      process.execPath,
      [
        tsc,
        '--noEmit',
        '--strict',
        '--target',
        'es2022',
        '--module',
        'commonjs',
        '--moduleResolution',
        'node10',
        '--esModuleInterop',
        '--types',
        'node',
        path.join(__dirname, 'types', 'usage.ts'),
      ],
      {encoding: 'utf8'});
  assert.equal(result.status, 0, result.stdout + result.stderr);
});
