// Asks the manager about a literal feature name, from a source under a dot-named folder.
bool skipped(ostra::Manager& m) { return m.IsFeatureEnabled("InAHiddenFolder"); }
