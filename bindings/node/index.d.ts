// Type declarations of the ostra feature manager's Node package.

/** The rule that decided a query, as the C header names it without its prefix. */
export type Reason =
    |'NO_CONFIGURATION'|'ALWAYS_ON'|'SUPPRESSED'|'ANCESTOR_DISABLED'|'OWN_STATE'|'NOT_STORED';

export declare const Reason: Readonly<{[R in Reason]: R}>;

/** The host a manager answers for, and how its document is read. */
export interface OpenSettings {
  platform?: string;
  language?: string;
  licensing?: string;
  /** Option bits; bit 0 switches off the suppressible features. */
  options?: number;
  /** Refuse documents that other XML tools refuse (mismatched end tags and the like). */
  strict?: boolean;
}

export interface Explanation {
  /** The answer isEnabled gives. */
  answer: boolean;
  reason: Reason;
  /** The path, or the ancestor of it, that decided. */
  decidedBy: string;
  /** Whether a test override stored the state that decided. */
  overridden: boolean;
}

/** What a manager was opened from: a file name, or a copy of the bytes. */
export type Source = {
  file: string
}|{bytes: Uint8Array};

/**
 * A failure of the library: code 'PARM' (a rejected document or an unreadable
 * file) or 'CANT' (memory ran out), and 'CLOSED' for a manager used after close.
 */
export declare class OstraError extends Error {
  readonly name: 'OstraError';
  readonly code: 'PARM'|'CANT'|'CLOSED'|string;
  /** 1-based line of the fault in the document; 0 when the failure names none. */
  readonly line: number;
  /** 1-based column in code points; 0 when unknown. */
  readonly column: number;
  /** Byte offset of the fault; 0 when unknown. */
  readonly offset: number;
  /** errno or GetLastError() of a file that could not be read; 0 when none. */
  readonly systemCode: number;
}

export declare class FeatureManager implements Iterable<[string, boolean]> {
  private constructor();
  /** Opens the configuration file at `file` (UTF-8; '' means no configuration). */
  static openFile(file: string, settings?: OpenSettings): FeatureManager;
  /** A file name (string), the document's bytes, or null for no configuration. */
  static open(source: string|Uint8Array|ArrayBuffer|null|undefined, settings?: OpenSettings):
      FeatureManager;
  /** Opens a configuration held in memory; a string is read as UTF-8. */
  static openBytes(data: string|Uint8Array|ArrayBuffer, settings?: OpenSettings): FeatureManager;

  readonly source: Source;
  readonly settings: Readonly<OpenSettings>;
  readonly closed: boolean;

  isEnabled(path: string): boolean;
  /** Enabling a path also enables its ancestors; disabling changes the path alone. */
  setEnabled(path: string, enabled: boolean): void;
  /** Every [name, value] of an enabled feature, in document order, repeats kept. */
  properties(path: string): Array<[string, string]>;
  /** The first property called `name` of an enabled feature, or null. */
  property(path: string, name: string): string|null;
  explain(path: string): Explanation;
  /** Every [path, enabled] the manager holds, in byte order. */
  features(): Array<[string, boolean]>;
  [Symbol.iterator](): Iterator<[string, boolean]>;
  /** Frees the handle; calling it again does nothing. */
  close(): void;
}

/** The C library's version, "MAJOR.MINOR.PATCH". */
export declare function libraryVersion(): string;
/** The C library's build identity: the version and its built-in lists. */
export declare function libraryBuildId(): string;
/** The C library's file name on a platform, as process.platform names it. */
export declare function libraryFileName(platform?: string): string;
/** The C library this package loads, by the package's rules. */
export declare function findLibrary(
    environment?: Record<string, string|undefined>, platform?: string, packageDir?: string): string;
/** The environment variable that names the C library to load. */
export declare const LIBRARY_VARIABLE: 'OSTRA_C_LIBRARY';
