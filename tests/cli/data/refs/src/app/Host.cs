// A C# host.
class Host {
  static bool Run(Manager manager) {
    string verbatim = @"IsFeatureEnabled(""InVerbatim"")";
    return manager.IsFeatureEnabled("Sync") && manager.IsFeatureEnabled("Synk") && verbatim != "";
  }
}
