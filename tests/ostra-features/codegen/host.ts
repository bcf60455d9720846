// A host that names its features by the constants codegen wrote: a path
// passed where FeaturePath is asked for must be one of them.
import { FeaturePath, TOOLS_COLOR_PICKER, TOOLS_RULER } from "./feature_paths";

function isEnabled(path: FeaturePath): boolean {
  return path.length > 0;
}

export const answers: boolean[] = [isEnabled(TOOLS_RULER), isEnabled(TOOLS_COLOR_PICKER)];
