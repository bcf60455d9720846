'use strict';
// What the package costs beside what it wraps, timed side by side in one
// run, in alternating rounds, as ratios (median over the rounds):
//   query     FeatureManager.isEnabled beside a bare koffi call of the same
//             C function on the same handle and path
//   explain   FeatureManager.explain beside a bare koffi call of
//             ostra_manager_explain_feature_n
//   resolve   the provider's own boolean resolution (the explanation, the
//             check that a document declares the path, the details) beside
//             FeatureManager.isEnabled
//   server    a boolean evaluation through @openfeature/server-sdk with
//             OstraServerProvider beside the SDK's no-op provider
//   web       the same through @openfeature/web-sdk with OstraWebProvider
// Prints one line per figure; with --check, exits 1 when a query costs more
// than 1.5 times the bare call.

const koffi = require('koffi');
const {FeatureManager, findLibrary} = require('..');
const {OstraServerProvider, OstraWebProvider} = require('../openfeature.js');
const server = require('@openfeature/server-sdk');
const web = require('@openfeature/web-sdk');

const ROUNDS = 15;
const document = [
  '<Features>',
  '  <Feature name="Tools" enabled="1"><Features>',
  '    <Feature name="Ruler" enabled="1"><Properties><Property name="ticks" value="10"/></Properties></Feature>',
  '  </Features></Feature>',
  '</Features>',
].join('\n');
const context = {
  platform: 'win64',
  language: 'en_US',
  licensing: 'pro'
};
const featurePath = 'Tools/Ruler';

function bare() {
  const lib = koffi.load(findLibrary());
  const Manager = koffi.pointer('bare_manager', koffi.opaque());
  const Decision = koffi.struct('bare_decision', {
    struct_size: 'uint32_t',
    enabled: 'int32_t',
    reason: 'int32_t',
    reserved: 'uint32_t',
    decided_by_size: 'uint64_t'
  });
  const open = lib.func(
      'int ostra_manager_open_memory(const char *data, size_t size, ' +
      'const char *platform, const char *language, const char *licensing, ' +
      'int options, _Out_ bare_manager **out, void *error)');
  const isEnabled = lib.func(
      'int ostra_manager_is_feature_enabled_n(bare_manager *manager, ' +
      'const char *path, size_t size)');
  const explain = lib.func(
      'int ostra_manager_explain_feature_n(bare_manager *manager, ' +
      'const char *path, size_t size, _Inout_ bare_decision *out)');
  const close = lib.func('void ostra_manager_close(bare_manager *manager)');
  const out = [null];
  const bytes = Buffer.from(document);
  if (open(
          bytes, bytes.length, context.platform, context.language, context.licensing, 0, out,
          null) !== 0) {
    throw new Error('the bare open failed');
  }
  return {handle: out[0], isEnabled, explain, close, decisionSize: koffi.sizeof(Decision)};
}

function timeSync(count, body) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i) body();
  return Number(process.hrtime.bigint() - start);
}

async function timeAsync(count, body) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i) await body();
  return Number(process.hrtime.bigint() - start);
}

// A provider of the SDK's own no-op class: the SDK's NOOP_PROVIDER itself
// stands for "no provider set" and answers PROVIDER_NOT_READY for a domain.
function noopOf(sdk) {
  return new sdk.NOOP_PROVIDER.constructor();
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Alternates the two sides, round after round, after one round to warm up.
async function ratio(count, measured, baseline) {
  await measured(count);
  await baseline(count);
  const ratios = [];
  for (let round = 0; round < ROUNDS; ++round) {
    const b = await baseline(count);
    const m = await measured(count);
    ratios.push(m / b);
  }
  return median(ratios);
}

async function main() {
  const raw = bare();
  const features = FeatureManager.openBytes(document, context);
  let sink = 0;
  const queries = 200000;
  const query = await ratio(queries, (n) => timeSync(n, () => {
                                       sink += features.isEnabled(featurePath) ? 1 : 0;
                                     }), (n) => timeSync(n, () => {
                                           sink += raw.isEnabled(
                                               raw.handle, featurePath,
                                               Buffer.byteLength(featurePath, 'utf8'));
                                         }));
  const explain = await ratio(
      queries / 4,
      (n) => timeSync(n, () => {
        sink += features.explain(featurePath).answer ? 1 : 0;
      }), (n) => timeSync(n, () => {
            const decision = {struct_size: raw.decisionSize};
            raw.explain(raw.handle, featurePath, Buffer.byteLength(featurePath, 'utf8'), decision);
            sink += decision.enabled;
          }));

  const provider = new OstraWebProvider({bytes: document});
  const resolve = await ratio(
      queries / 4,
      (n) => timeSync(n, () => {
        sink += provider.resolveBooleanEvaluation(featurePath, false, context).value ? 1 : 0;
      }), (n) => timeSync(n, () => {
            sink += features.isEnabled(featurePath) ? 1 : 0;
          }));
  await provider.onClose();

  await server.OpenFeature.setProviderAndWait('ostra', new OstraServerProvider({bytes: document}));
  await server.OpenFeature.setProviderAndWait('noop', noopOf(server));
  const ostraServer = server.OpenFeature.getClient('ostra');
  const noopServer = server.OpenFeature.getClient('noop');
  const evaluations = 20000;
  const serverRatio = await ratio(
      evaluations,
      (n) => timeAsync(n, () => ostraServer.getBooleanValue(featurePath, false, context)),
      (n) => timeAsync(n, () => noopServer.getBooleanValue(featurePath, false, context)));

  await web.OpenFeature.setProviderAndWait(
      'ostra', new OstraWebProvider({bytes: document}), context);
  await web.OpenFeature.setProviderAndWait('noop', noopOf(web), context);
  const ostraWeb = web.OpenFeature.getClient('ostra');
  const noopWeb = web.OpenFeature.getClient('noop');
  const webRatio =
      await ratio(evaluations, (n) => timeSync(n, () => {
                                 sink += ostraWeb.getBooleanValue(featurePath, false) ? 1 : 0;
                               }), (n) => timeSync(n, () => {
                                     sink += noopWeb.getBooleanValue(featurePath, false) ? 1 : 0;
                                   }));

  features.close();
  raw.close(raw.handle);
  await server.OpenFeature.close();
  await web.OpenFeature.close();

  console.log(`query    isEnabled / bare koffi call          ${query.toFixed(2)}`);
  console.log(`explain  explain / bare koffi call            ${explain.toFixed(2)}`);
  console.log(`resolve  provider's resolve / isEnabled        ${resolve.toFixed(2)}`);
  console.log(`server   ostra provider / no-op provider      ${serverRatio.toFixed(2)}`);
  console.log(`web      ostra provider / no-op provider      ${webRatio.toFixed(2)}`);
  if (sink < 0) console.log(sink);
  if (process.argv.includes('--check') && query > 1.5) {
    console.error(`a query costs ${query.toFixed(2)} times the bare call, above 1.5`);
    process.exitCode = 1;
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
