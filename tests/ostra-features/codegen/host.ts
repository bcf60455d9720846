// A host that names its features by the constants codegen wrote: a path
// passed where FeaturePath is asked for must be one of them, and each
// passes where the Node.js package asks for a path.
import type { FeatureManager } from "@OSTRA_NODE_PACKAGE@/index";
import { FeaturePath, TOOLS_COLOR_PICKER, TOOLS_RULER } from "./feature_paths";

function isEnabled(features: FeatureManager, path: FeaturePath): boolean {
  return features.isEnabled(path);
}

export function answers(features: FeatureManager): boolean[] {
  return [isEnabled(features, TOOLS_RULER), isEnabled(features, TOOLS_COLOR_PICKER)];
}
