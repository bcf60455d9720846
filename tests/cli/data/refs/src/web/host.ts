// A TypeScript host.
export function run(manager: { isEnabled(path: string): boolean }, name: string): number {
  const quoteOrSlash = /["'`]/;
  let on = manager.isEnabled("Reports/Export") ? 1 : 0;
  on += manager.isEnabled(`Sarch`) ? 1 : 0;
  on += manager.isEnabled(`Beta/${name}`) ? 1 : 0;
  return on + (quoteOrSlash.test(name) ? 1 : 0);
}
