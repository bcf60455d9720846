// Type declarations of the OpenFeature providers. They are written against
// the SDKs' own interfaces, which each SDK's package declares.

import type {EvaluationContext as ServerContext, JsonValue as ServerJson, Provider as ServerProvider, ResolutionDetails as ServerDetails,} from '@openfeature/server-sdk';
import type {EvaluationContext as WebContext, JsonValue as WebJson, Provider as WebProvider, ResolutionDetails as WebDetails,} from '@openfeature/web-sdk';
import type {Reason} from './index';
import type {OverrideList} from './testing';

/** The document: a file read once, or bytes (a string is read as UTF-8). */
export type DocumentSource = {
  file: string
}|{bytes: string | Uint8Array | ArrayBuffer};

export interface ProviderSettings {
  /** Option bits; bit 0 switches off the suppressible features. */
  options?: number;
  strict?: boolean;
  /**
   * Handles kept open at most, one per context; the one used longest ago is closed first. 64
   * unless given.
   */
  maxContexts?: number;
  /**
   * For tests: features switched on or off in every context's manager, as overrideFeatures applies
   * them.
   */
  overrides?: OverrideList;
}

/** The OpenFeature reason each rule gives. */
export declare const REASONS:
    Readonly<{[R in Reason]: 'DEFAULT' | 'STATIC' | 'DISABLED' | 'TARGETING_MATCH'}>;

export declare class OstraServerProvider implements ServerProvider {
  constructor(source: DocumentSource, settings?: ProviderSettings);
  readonly metadata: {readonly name: 'ostra'};
  readonly runsOn: 'server';
  /** The handles open now. */
  readonly openContexts: number;
  initialize(context?: ServerContext): Promise<void>;
  onClose(): Promise<void>;
  resolveBooleanEvaluation(flagKey: string, defaultValue: boolean, context: ServerContext):
      Promise<ServerDetails<boolean>>;
  resolveStringEvaluation(flagKey: string, defaultValue: string, context: ServerContext):
      Promise<ServerDetails<string>>;
  resolveNumberEvaluation(flagKey: string, defaultValue: number, context: ServerContext):
      Promise<ServerDetails<number>>;
  resolveObjectEvaluation<T extends ServerJson>(
      flagKey: string, defaultValue: T, context: ServerContext): Promise<ServerDetails<T>>;
}

export declare class OstraWebProvider implements WebProvider {
  constructor(source: DocumentSource, settings?: ProviderSettings);
  readonly metadata: {readonly name: 'ostra'};
  readonly runsOn: 'client';
  readonly openContexts: number;
  initialize(context?: WebContext): Promise<void>;
  onContextChange(oldContext: WebContext, newContext: WebContext): void;
  onClose(): Promise<void>;
  resolveBooleanEvaluation(flagKey: string, defaultValue: boolean, context: WebContext):
      WebDetails<boolean>;
  resolveStringEvaluation(flagKey: string, defaultValue: string, context: WebContext):
      WebDetails<string>;
  resolveNumberEvaluation(flagKey: string, defaultValue: number, context: WebContext):
      WebDetails<number>;
  resolveObjectEvaluation<T extends WebJson>(flagKey: string, defaultValue: T, context: WebContext):
      WebDetails<T>;
}
