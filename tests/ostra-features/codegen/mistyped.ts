// Mistyped paths: tsc must refuse both, the name and the string.
import { FeaturePath, TOOLS_RULLER } from "./feature_paths";

export const wrong: FeaturePath = "Tools/Rular";
export const alsoWrong: string = TOOLS_RULLER;
