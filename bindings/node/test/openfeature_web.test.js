'use strict';
// OstraWebProvider through @openfeature/web-sdk, whose evaluations are
// synchronous and whose context is set on the SDK.

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {OpenFeature} = require('@openfeature/web-sdk');

const {OstraWebProvider} = require('../openfeature.js');
const {document, cases, picked, windows, mac} = require('./openfeature_cases');

test('every flag of the table, synchronously, the context set on the SDK', async () => {
  const provider = new OstraWebProvider({bytes: document});
  await OpenFeature.setProviderAndWait(provider, windows);
  const client = OpenFeature.getClient();
  for (const [name, type, key, defaultValue, context, expected] of cases) {
    await OpenFeature.setContext(context);
    const details = client[`get${type}Details`](key, defaultValue);
    assert.ok(!(details instanceof Promise), name);
    assert.deepEqual(picked(details), expected, name);
    assert.deepEqual(client[`get${type}Value`](key, defaultValue), expected.value, name);
  }
  assert.equal(provider.openContexts, 2);  // the context whose platform is a number opens none
  await OpenFeature.close();
});

test('a context change opens its handle before the next evaluation', async () => {
  const provider = new OstraWebProvider({bytes: document});
  await OpenFeature.setProviderAndWait('change', provider, mac);
  const client = OpenFeature.getClient('change');
  assert.equal(client.getBooleanValue('Tools', true), false);
  await OpenFeature.setContext('change', windows);
  assert.equal(provider.openContexts, 2);
  assert.equal(client.getBooleanValue('Tools', false), true);
  await OpenFeature.close();
});
