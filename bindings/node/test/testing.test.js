'use strict';
// Overrides for one test: their own handle, the real document and host, and
// explain() telling them apart from the document's answers.

const assert = require('node:assert/strict');
const path = require('node:path');
const {test} = require('node:test');
const {Worker} = require('node:worker_threads');

const {FeatureManager, OstraError} = require('..');
const {overrideFeatures, featuresForTest} = require('../testing.js');
const {sourceFile} = require('./support');

const document = [
  '<Features>',
  '  <Feature name="Tools" enabled="1">',
  '    <Configs><Disable platform="mac-all"/></Configs>',
  '    <Features>',
  '      <Feature name="Ruler" enabled="1"/>',
  '      <Feature name="Grid" enabled="0"/>',
  '    </Features>',
  '  </Feature>',
  '  <Feature name="Reports" enabled="0"><Features><Feature name="Export" enabled="1"/></Features></Feature>',
  '</Features>',
].join('\n');

function application(settings = {
  platform: 'win64'
}) {
  return FeatureManager.openBytes(document, settings);
}

test('an override answers for its test, explains itself, and leaves the application alone', (t) => {
  const app = application();
  t.after(() => app.close());
  const features =
      featuresForTest(t, app, {'Tools/Ruler': false, 'Reports/Export': true, 'Tools/Grid': true});
  const cases = [
    // path, answer, explanation under the overrides, the application's answer
    ['Tools/Ruler', false, {reason: 'OWN_STATE', decidedBy: 'Tools/Ruler', overridden: true}, true],
    [
      'Reports/Export', true, {reason: 'OWN_STATE', decidedBy: 'Reports/Export', overridden: true},
      false
    ],
    // enabling a child enabled its parent that was off: the override's doing too
    ['Reports', true, {reason: 'OWN_STATE', decidedBy: 'Reports', overridden: true}, false],
    // a parent that was on already reads on by the document still
    ['Tools', true, {reason: 'OWN_STATE', decidedBy: 'Tools', overridden: false}, true],
    ['Tools/Grid', true, {reason: 'OWN_STATE', decidedBy: 'Tools/Grid', overridden: true}, false],
  ];
  for (const [featurePath, answer, why, appAnswer] of cases) {
    assert.deepEqual(features.explain(featurePath), {answer, ...why}, featurePath);
    assert.equal(features.isEnabled(featurePath), answer, featurePath);
    assert.equal(app.isEnabled(featurePath), appAnswer, `${featurePath} in the application`);
    assert.equal(app.explain(featurePath).overridden, false, `${featurePath} in the application`);
  }
  assert.deepEqual(
      [...features.overrides],
      [['Tools/Ruler', false], ['Reports/Export', true], ['Tools/Grid', true]]);
});

test('a disabled parent set by an override decides for its children as an override', () => {
  const features = overrideFeatures(application(), [['Tools', false]]);
  try {
    assert.deepEqual(
        features.explain('Tools/Ruler'),
        {answer: false, reason: 'ANCESTOR_DISABLED', decidedBy: 'Tools', overridden: true});
  } finally {
    features.close();
  }
});

test('overrides start from the application\'s host, not from a default one', () => {
  const app = application({platform: 'mac64'});
  const features = overrideFeatures(app, {'Reports': true});
  try {
    assert.deepEqual(features.settings, {platform: 'mac64'});
    // The mac rule still holds here, where a Windows host reads Tools enabled.
    assert.deepEqual(
        features.explain('Tools'),
        {answer: false, reason: 'OWN_STATE', decidedBy: 'Tools', overridden: false});
    assert.deepEqual(features.explain('Tools/Ruler'), app.explain('Tools/Ruler'));
  } finally {
    features.close();
    app.close();
  }
});

test('an override the engine overrules is refused, not left silently without effect', () => {
  const refused = [
    [
      'a later child re-enables its parent', {bytes: document, platform: 'win64'},
      [['Tools', false], ['Tools/Ruler', true]]
    ],
    ['no document: every path reads enabled', {bytes: ''}, {'Tools': false}],
  ];
  for (const [name, base, overrides] of refused) {
    assert.throws(
        () => overrideFeatures(base, overrides),
        (error) => error instanceof OstraError && error.code === 'OVERRIDE' &&
            /does not hold/.test(error.message),
        name);
  }
});

test('a file source is opened again from the same file', () => {
  const file = sourceFile('examples', 'features.xml');
  const features = overrideFeatures(
      {file, platform: 'win64', language: 'en_US', licensing: 'pro'}, {QuickSearch: false});
  try {
    assert.deepEqual(features.source, {file});
    assert.equal(features.isEnabled('QuickSearch'), false);
  } finally {
    features.close();
  }
});

// Workers call into the library at the same moment, each on its own
// overrides of one document: none sees another's.
test('tests in parallel threads keep their overrides apart', async () => {
  const worker = (enabled) => new Promise((resolve, reject) => {
    const code = `
      const {parentPort, workerData} = require('node:worker_threads');
      const {overrideFeatures} = require(workerData.testing);
      const features = overrideFeatures({bytes: workerData.document, platform: 'win64'},
                                        {'Tools/Ruler': workerData.enabled});
      let agreeing = 0;
      for (let i = 0; i < 20000; ++i) if (features.isEnabled('Tools/Ruler') === workerData.enabled) ++agreeing;
      features.close();
      parentPort.postMessage(agreeing);`;
    const w = new Worker(code, {
      eval: true,
      workerData: {testing: path.join(__dirname, '..', 'testing.js'), document, enabled}
    });
    w.once('message', resolve);
    w.once('error', reject);
  });
  const counts = await Promise.all([worker(true), worker(false), worker(true), worker(false)]);
  assert.deepEqual(counts, [20000, 20000, 20000, 20000]);
});
