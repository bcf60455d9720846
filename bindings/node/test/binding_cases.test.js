'use strict';
// The shared table of cases (tests/data/binding_cases.json), which the C++
// and Python tests run too, run through this package: each case one test.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');

const {FeatureManager, OstraError} = require('..');
const {overrideFeatures} = require('../testing');
const {sourceFile, bundledListsBuiltIn} = require('./support');

const tablePath = sourceFile('tests', 'data', 'binding_cases.json');
const table = JSON.parse(fs.readFileSync(tablePath, 'utf8'));
const bundledLists = bundledListsBuiltIn();

function documentOf(testCase) {
  return testCase.document === undefined ? '' : table.documents[testCase.document].join('\n');
}

// What the case opens, as overrideFeatures takes it: {file} or {bytes},
// and the settings.
function sourceOf(testCase) {
  const settings = {
    ...(testCase.context || {}),
    options: testCase.options || 0,
    strict: testCase.strict === true
  };
  if (testCase.document_file !== undefined) {
    return {file: path.join(path.dirname(tablePath), testCase.document_file), ...settings};
  }
  return {bytes: documentOf(testCase), ...settings};
}

function open(testCase) {
  const {file, bytes, ...settings} = sourceOf(testCase);
  return file !== undefined ? FeatureManager.openFile(file, settings) :
                              FeatureManager.openBytes(bytes, settings);
}

function checkQuery(features, query) {
  const where = `path ${JSON.stringify(query.path)}`;
  assert.equal(features.isEnabled(query.path), query.enabled, where);
  assert.deepEqual(
      features.explain(query.path), {
        answer: query.enabled,
        reason: query.reason,
        decidedBy: query.decided_by,
        overridden: query.overridden === true
      },
      where);
  assert.deepEqual(features.properties(query.path), query.properties, where);
  if (query.property !== undefined) {
    const [name, value] = query.property;
    assert.equal(features.property(query.path, name), value, `${where}, property ${name}`);
  }
}

function runCase(testCase) {
  if (testCase.error !== undefined) {
    assert.throws(() => open(testCase), (error) => {
      assert.ok(error instanceof OstraError);
      assert.deepEqual(
          {code: error.code, line: error.line, column: error.column, message: error.message},
          testCase.error);
      return true;
    });
    return;
  }
  if (testCase.refused !== undefined) {
    assert.throws(() => overrideFeatures(sourceOf(testCase), testCase.override), (error) => {
      assert.ok(error instanceof OstraError);
      assert.deepEqual(
          {code: error.code, message: error.message},
          {code: 'OVERRIDE', message: testCase.refused});
      return true;
    });
    return;
  }
  const features = testCase.override !== undefined ?
      overrideFeatures(sourceOf(testCase), testCase.override) :
      open(testCase);
  try {
    for (const [featurePath, enabled] of testCase.set || [])
      features.setEnabled(featurePath, enabled);
    for (const query of testCase.queries || []) checkQuery(features, query);
    if (testCase.features !== undefined) assert.deepEqual([...features], testCase.features);
  } finally {
    features.close();
  }
}

for (const testCase of table.cases) {
  const skip = testCase.needs_bundled_lists === true && !bundledLists &&
      'the library was built with other built-in lists';
  test(testCase.name, {skip}, () => runCase(testCase));
}
