'use strict';
// OstraServerProvider through @openfeature/server-sdk.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const {OpenFeature} = require('@openfeature/server-sdk');

const {OstraServerProvider} = require('../openfeature.js');
const {document, cases, picked, windows, mac} = require('./openfeature_cases');
const {bundledListsBuiltIn} = require('./support');

let domains = 0;
async function clientOf(provider) {
  const domain = `ostra-${++domains}`;
  await OpenFeature.setProviderAndWait(domain, provider);
  return OpenFeature.getClient(domain);
}

test('every flag of the table, through the SDK', async (t) => {
  const client = await clientOf(new OstraServerProvider({bytes: document}));
  for (const [name, type, key, defaultValue, context, expected] of cases) {
    const details = await client[`get${type}Details`](key, defaultValue, context);
    assert.deepEqual(picked(details), expected, name);
    assert.deepEqual(
        await client[`get${type}Value`](key, defaultValue, context), expected.value, name);
  }
});

test(
    'a compiled-in always-on feature is STATIC, and no document DEFAULT',
    {skip: !bundledListsBuiltIn() && 'the library has other built-in lists'}, async () => {
      const client = await clientOf(new OstraServerProvider({bytes: '<Features/>'}));
      assert.deepEqual(
          picked(await client.getBooleanDetails('Canvas', false, windows)),
          {value: true, reason: 'STATIC', variant: 'on', decidedBy: 'Canvas'});
    });

test('without a document every path reads enabled, as DEFAULT', async () => {
  const client = await clientOf(new OstraServerProvider({bytes: ''}));
  assert.deepEqual(
      picked(await client.getBooleanDetails('Any/Path', false, windows)),
      {value: true, reason: 'DEFAULT', variant: 'on', decidedBy: 'Any/Path'});
});

test(
    'a rejected document fails the provider, with its place, and every flag after it', async () => {
      const provider =
          new OstraServerProvider({bytes: '<Features>\n  <Feature name=Tools/>\n</Features>'});
      await assert.rejects(
          OpenFeature.setProviderAndWait('rejected', provider),
          (error) => error.code === 'PROVIDER_FATAL' &&
              /^the feature document was rejected: line 2, column 17: expected ' or "$/.test(
                  error.message));
      const details =
          await OpenFeature.getClient('rejected').getBooleanDetails('Tools', true, windows);
      assert.equal(details.value, true);
      assert.equal(details.reason, 'ERROR');
      assert.equal(details.errorCode, 'PROVIDER_FATAL');
    });

test('a file that cannot be read fails the provider with the system\'s reason', async () => {
  const missing = path.join(os.tmpdir(), `ostra-missing-${process.pid}.xml`);
  const provider = new OstraServerProvider({file: missing});
  await assert.rejects(
      OpenFeature.setProviderAndWait('unreadable', provider),
      (error) => error.code === 'PROVIDER_FATAL' &&
          error.message.startsWith('the feature document could not be read: ') &&
          error.message.includes(missing));
});

test('one handle per context, the file read once', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ostra-provider-'));
  const file = path.join(dir, 'features.xml');
  fs.writeFileSync(file, document);
  const provider = new OstraServerProvider({file});
  fs.rmSync(dir, {recursive: true});  // contexts seen later still find the bytes read at the start
  const client = await clientOf(provider);
  for (const context of [windows, mac, windows, {...mac}, {}]) {
    await client.getBooleanValue('Tools', false, context);
  }
  assert.equal(provider.openContexts, 3);
  assert.equal(await client.getBooleanValue('Tools', true, mac), false);
  assert.equal(await client.getBooleanValue('Tools', false, windows), true);
});

test(
    'the handles are bounded: the context used longest ago is closed, and reopened when it comes back',
    async () => {
      const provider = new OstraServerProvider({bytes: document}, {maxContexts: 2});
      const client = await clientOf(provider);
      const hosts = [windows, mac, {platform: 'linux'}, windows, mac];
      const answers = [];
      for (const context of hosts)
        answers.push(await client.getBooleanValue('Tools', false, context));
      assert.deepEqual(answers, [true, false, true, true, false]);
      assert.equal(provider.openContexts, 2);
    });

test(
    'a test\'s overrides answer in every context, as STATIC and marked, beside a provider without them',
    async () => {
      const overridden = await clientOf(
          new OstraServerProvider({bytes: document}, {overrides: {'Tools/Ruler': false}}));
      const plain = await clientOf(new OstraServerProvider({bytes: document}));
      for (const context of [windows, {platform: 'linux'}]) {
        assert.deepEqual(
            (await overridden.getBooleanDetails('Tools/Ruler', true, context)).flagMetadata,
            {decidedBy: 'Tools/Ruler', ostraReason: 'OWN_STATE', overridden: true});
        assert.deepEqual(
            picked(await overridden.getBooleanDetails('Tools/Ruler', true, context)),
            {value: false, reason: 'STATIC', variant: 'off', decidedBy: 'Tools/Ruler'});
        assert.deepEqual(
            picked(await plain.getBooleanDetails('Tools/Ruler', false, context)),
            {value: true, reason: 'TARGETING_MATCH', variant: 'on', decidedBy: 'Tools/Ruler'});
      }
      // Overrides that do not hold fail the provider before any test relies on them.
      const refused = new OstraServerProvider(
          {bytes: document}, {overrides: [['Tools', false], ['Tools/Ruler', true]]});
      await assert.rejects(
          OpenFeature.setProviderAndWait('refused', refused),
          (error) => error.code === 'PROVIDER_FATAL' && /does not hold/.test(error.message));
    });

test('closing the SDK closes the handles', async () => {
  const provider = new OstraServerProvider({bytes: document});
  const client = await clientOf(provider);
  await client.getBooleanValue('Tools', false, windows);
  await OpenFeature.close();
  assert.equal(provider.openContexts, 0);
});
