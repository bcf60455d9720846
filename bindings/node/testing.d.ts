// Type declarations of the helpers for tests.

import type {Explanation, FeatureManager, OpenSettings, Source} from './index';

export type OverrideList = Record<string, boolean>|Map<string, boolean>|Array<[string, boolean]>;

/** Where overrides start: the application's manager, or its document and host. */
export type OverrideBase =|FeatureManager|OverriddenFeatures|(OpenSettings&{file: string})|
    (OpenSettings&{bytes: string | Uint8Array | ArrayBuffer});

export declare class OverriddenFeatures implements Iterable<[string, boolean]> {
  private constructor();
  readonly source: Source;
  readonly settings: Readonly<OpenSettings>;
  readonly closed: boolean;
  /** The overrides in force, in the order they were made. */
  readonly overrides: Map<string, boolean>;
  isEnabled(path: string): boolean;
  /** A change made here is an override too. */
  setEnabled(path: string, enabled: boolean): void;
  properties(path: string): Array<[string, string]>;
  property(path: string, name: string): string|null;
  /** `overridden` is true when an override stored the state that decided. */
  explain(path: string): Explanation;
  features(): Array<[string, boolean]>;
  [Symbol.iterator](): Iterator<[string, boolean]>;
  close(): void;
}

/**
 * A manager of its own like `base`, with `overrides` applied in order; throws when one does not
 * hold.
 */
export declare function overrideFeatures(
    base: OverrideBase, overrides: OverrideList): OverriddenFeatures;

/** overrideFeatures, closed when the node:test test `t` ends. */
export declare function featuresForTest(
    t: {after(fn: () => void): void}, base: OverrideBase,
    overrides: OverrideList): OverriddenFeatures;
