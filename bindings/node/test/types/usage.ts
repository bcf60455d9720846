// Compiled, never run, by types.test.js: the package used as a TypeScript
// host would, so that a declaration that drifts from the code fails here.
import {OpenFeature as Server} from '@openfeature/server-sdk';
import {OpenFeature as Web} from '@openfeature/web-sdk';

import {FeatureManager, OstraError, Reason} from '../..';
import {OstraServerProvider, OstraWebProvider} from '../../openfeature';
import {featuresForTest, overrideFeatures} from '../../testing';

const features: FeatureManager =
    FeatureManager.openFile('features.xml', {platform: 'win64', strict: true});
const on: boolean = features.isEnabled('Tools/Ruler');
const pairs: Array<[string, string]> = features.properties('Tools');
const unit: string|null = features.property('Tools', 'unit');
const why = features.explain('Tools/Ruler');
const reason: Reason = why.reason;
const decidedBy: string = why.decidedBy;
for (const [path, enabled] of features)
  console.log(path, enabled, on, pairs, unit, reason, decidedBy);
features.close();

try {
  FeatureManager.openBytes(new Uint8Array([60]));
} catch (error) {
  if (error instanceof OstraError) console.log(error.code, error.line, error.column, error.message);
}

const overridden = overrideFeatures(features, {'Tools/Ruler': false});
const overriddenByTest: boolean = overridden.explain('Tools/Ruler').overridden;
console.log(overriddenByTest, FeatureManager.open(null).isEnabled('Any'));
featuresForTest({after: () => undefined}, {bytes: '<Features/>', platform: 'linux'}, [['A', true]]);

async function main(): Promise<void> {
  await Server.setProviderAndWait(
      new OstraServerProvider({file: 'features.xml'}, {maxContexts: 8}));
  const client = Server.getClient();
  const details = await client.getBooleanDetails('Tools/Ruler', false, {platform: 'win64'});
  console.log(details.flagMetadata['decidedBy'], await client.getNumberValue('Tools#zoom', 1));
  await Web.setProviderAndWait(new OstraWebProvider({bytes: '<Features/>'}), {platform: 'win64'});
  const unitName: string = Web.getClient().getStringValue('Tools#unit', 'mm');
  console.log(unitName);
}
void main();
