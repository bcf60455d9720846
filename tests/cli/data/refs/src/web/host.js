// A JavaScript host.
export function run(manager) {
  manager.setEnabled("Bta", true);
  return manager.isEnabled('Beta');
}
