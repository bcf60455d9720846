'use strict';
// OpenFeature providers over the feature manager: OstraServerProvider for
// @openfeature/server-sdk, OstraWebProvider for @openfeature/web-sdk (whose
// providers answer synchronously, as an Electron renderer or preload needs).
//
// Flag keys:
//   boolean flags     a feature path, "Tools/Ruler": the feature's state
//   string, number,   "<feature path>#<property name>", split at the first
//   object flags      '#': the first property of that name of the feature,
//                     read as the flag's type (a number in decimal notation,
//                     an object as JSON text of an object or an array)
//
// The evaluation context's platform, language and licensing (strings, each
// absent one empty) choose the manager: one handle per distinct triple,
// opened on first use from the document's bytes, which are read once.
// A test gives `overrides` in the settings to have every context's manager
// opened with them (see testing.js).
//
// Neither SDK is required here: the providers speak the SDKs' interfaces by
// their documented values, so this module loads beside either.

const fs = require('node:fs');
const {FeatureManager, OstraError} = require('./index.js');
const {overrideFeatures} = require('./testing.js');

// OpenFeature's standard reasons, from the rule that decided. An answer that
// the compiled-in lists give is STATIC, one that the deployment's option or
// a parent switched off forces is DISABLED, one the host's context was
// matched against the document to reach is TARGETING_MATCH, and one for
// which nothing was configured is DEFAULT.
const REASONS = Object.freeze({
  NO_CONFIGURATION: 'DEFAULT',
  ALWAYS_ON: 'STATIC',
  SUPPRESSED: 'DISABLED',
  ANCESTOR_DISABLED: 'DISABLED',
  OWN_STATE: 'TARGETING_MATCH',
  NOT_STORED: 'DEFAULT',
});

const CONTEXT_KEYS = ['platform', 'language', 'licensing'];
const DEFAULT_MAX_CONTEXTS = 64;

function contextOf(evaluationContext) {
  const context = {};
  for (const key of CONTEXT_KEYS) {
    const value = evaluationContext ? evaluationContext[key] : undefined;
    if (value !== undefined && typeof value !== 'string') {
      throw Object.assign(
          new Error(`the context's ${key} must be a string`), {code: 'INVALID_CONTEXT'});
    }
    context[key] = value || '';
  }
  return context;
}

const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

// Each parser gives undefined for a text that is not of its type.
const PARSERS = {
  string: (text) => text,
  number: (text) => (DECIMAL.test(text) ? Number(text) : undefined),
  object: (text) => {
    try {
      const value = JSON.parse(text);
      return value !== null && typeof value === 'object' ? value : undefined;
    } catch {
      return undefined;
    }
  },
};

function failed(defaultValue, errorCode, errorMessage, flagMetadata = {}) {
  return {value: defaultValue, reason: 'ERROR', errorCode, errorMessage, flagMetadata};
}

// The document, the handles and the rules that turn a flag key into an
// answer; both providers ask it.
class Resolver {
  #bytes = null;
  #rejection = null;
  #settings;
  #maxContexts;
  #managers = new Map();  // context key -> {manager, declared}, the one used last at the end
  #lastKey = null;
  #lastEntry = null;
  #overrides;

  constructor(source, settings = {}) {
    if (!source || (source.file === undefined) === (source.bytes === undefined)) {
      throw new TypeError('give the document as {file} or as {bytes}');
    }
    const {options = 0, strict = false, maxContexts = DEFAULT_MAX_CONTEXTS, overrides = null} =
        settings;
    if (!Number.isInteger(maxContexts) || maxContexts < 1) {
      throw new TypeError('maxContexts must be a positive integer');
    }
    this.#settings = {options, strict};
    this.#maxContexts = maxContexts;
    this.#overrides = overrides;
    if (source.bytes !== undefined) {
      this.#bytes = copyOf(source.bytes);
    } else {
      this.#bytes = readDocument(source.file, this.#settings);
    }
  }

  // The manager for an evaluation context, opened on its first use. The
  // number of handles is bounded: past maxContexts the one used longest ago
  // is closed (a context's handle is opened again if it comes back).
  entryFor(evaluationContext) {
    const context = contextOf(evaluationContext);
    // NUL separates the three: a value holding one is refused when its
    // handle is opened, so no such key is ever stored to be matched.
    const key = `${context.platform}\0${context.language}\0${context.licensing}`;
    if (key === this.#lastKey) return this.#lastEntry;
    let entry = this.#managers.get(key);
    if (entry !== undefined) {
      this.#managers.delete(key);
      this.#managers.set(key, entry);
      this.#lastKey = key;
      this.#lastEntry = entry;
      return entry;
    }
    if (this.#rejection !== null) throw this.#rejection;
    if (this.#bytes instanceof Error) throw this.#bytes;
    let manager;
    try {
      const settings = {...context, ...this.#settings};
      manager = this.#overrides === null ?
          FeatureManager.openBytes(this.#bytes, settings) :
          overrideFeatures({bytes: this.#bytes, ...settings}, this.#overrides);
    } catch (error) {
      // The same bytes fail alike for every context.
      if (error instanceof OstraError && error.code === 'PARM') this.#rejection = error;
      throw error;
    }
    entry = {manager, declared: null};
    this.#managers.set(key, entry);
    if (this.#managers.size > this.#maxContexts) {
      const [oldestKey, oldest] = this.#managers.entries().next().value;
      this.#managers.delete(oldestKey);
      oldest.manager.close();
    }
    this.#lastKey = key;
    this.#lastEntry = entry;
    return entry;
  }

  get openContexts() {
    return this.#managers.size;
  }

  close() {
    for (const {manager} of this.#managers.values()) manager.close();
    this.#managers.clear();
    this.#lastKey = null;
    this.#lastEntry = null;
  }

  resolveBoolean(flagKey, defaultValue, evaluationContext) {
    return this.#resolve(flagKey, defaultValue, evaluationContext, (entry, why, flagMetadata) => {
      return {
        value: why.answer,
        variant: why.answer ? 'on' : 'off',
        reason: reasonOf(why),
        flagMetadata
      };
    }, flagKey);
  }

  resolveProperty(flagKey, defaultValue, evaluationContext, type) {
    const hash = flagKey.indexOf('#');
    if (hash < 0) {
      return failed(
          defaultValue, 'TYPE_MISMATCH',
          `'${flagKey}' names a feature, whose value is a boolean; a ${type} flag ` +
              `names a property as '<feature path>#<property name>'`);
    }
    const featurePath = flagKey.slice(0, hash);
    const name = flagKey.slice(hash + 1);
    return this.#resolve(flagKey, defaultValue, evaluationContext, (entry, why, flagMetadata) => {
      if (!why.answer) return {value: defaultValue, reason: 'DISABLED', flagMetadata};
      const text = entry.manager.property(featurePath, name);
      if (text === null) {
        return failed(
            defaultValue, 'FLAG_NOT_FOUND',
            `the feature '${featurePath}' has no property '${name}'`, flagMetadata);
      }
      const value = PARSERS[type](text);
      if (value === undefined) {
        return failed(
            defaultValue, 'TYPE_MISMATCH',
            `the property '${name}' of '${featurePath}' is not a ${type}: '${text}'`, flagMetadata);
      }
      return {value, reason: reasonOf(why), flagMetadata};
    }, featurePath);
  }

  #resolve(flagKey, defaultValue, evaluationContext, answer, featurePath) {
    let entry;
    try {
      entry = this.entryFor(evaluationContext);
    } catch (error) {
      if (error.code === 'INVALID_CONTEXT')
        return failed(defaultValue, 'INVALID_CONTEXT', error.message);
      if (error.code === 'PARM') return failed(defaultValue, 'PARSE_ERROR', describe(error));
      return failed(defaultValue, 'GENERAL', error.message);
    }
    const why = entry.manager.explain(featurePath);
    const flagMetadata = {decidedBy: why.decidedBy, ostraReason: why.reason};
    if (why.overridden) flagMetadata.overridden = true;
    if (!isDeclared(entry, featurePath, why)) {
      return failed(
          defaultValue, 'FLAG_NOT_FOUND',
          `no feature '${featurePath}' is declared for '${flagKey}'`, flagMetadata);
    }
    return answer(entry, why, flagMetadata);
  }
}

// An answer a test's override decided is fixed, whatever the context.
function reasonOf(why) {
  return why.overridden ? 'STATIC' : REASONS[why.reason];
}

// A path is a flag when the document declares it, when it is on the
// compiled-in lists itself, or when there is no document at all (every path
// then reads enabled, by design). Any other path, a typo among them, would
// otherwise read as DEFAULT, or be decided by a parent that is off.
function isDeclared(entry, featurePath, why) {
  if (why.reason === 'NO_CONFIGURATION') return true;
  if ((why.reason === 'ALWAYS_ON' || why.reason === 'SUPPRESSED') &&
      why.decidedBy === featurePath) {
    return true;
  }
  if (entry.declared === null) entry.declared = new Set(entry.manager.features().map(([p]) => p));
  return entry.declared.has(featurePath);
}

function describe(error) {
  if (error.systemCode) return `the feature document could not be read: ${error.message}`;
  const place =
      error.line ? `line ${error.line}${error.column ? `, column ${error.column}` : ''}: ` : '';
  return `the feature document was rejected: ${place}${error.message}`;
}

function copyOf(data) {
  if (typeof data === 'string') return Buffer.from(data, 'utf8');
  if (data instanceof ArrayBuffer) return Buffer.from(new Uint8Array(data));
  if (data instanceof Uint8Array) return Buffer.from(data);
  throw new TypeError('the document must be a string, a Buffer, a Uint8Array or an ArrayBuffer');
}

// The file's bytes, read once. A file that cannot be read is reported as
// the library reports it, by letting the library try it.
function readDocument(file, settings) {
  try {
    return fs.readFileSync(file);
  } catch (readError) {
    try {
      FeatureManager.openFile(file, settings).close();
    } catch (error) {
      return error;
    }
    return readError;
  }
}

// What initialize does in both SDKs: opens the manager for the context it is
// given, so a rejected document shows at once. A rejection cannot mend with
// time (the bytes were read once), so it is fatal to the provider.
function initialize(resolver, context) {
  try {
    resolver.entryFor(context);
  } catch (error) {
    if (error.code === 'INVALID_CONTEXT') return;
    const fatal =
        new Error(error.code === 'PARM' ? describe(error) : error.message, {cause: error});
    fatal.code = 'PROVIDER_FATAL';
    throw fatal;
  }
}

class OstraServerProvider {
  metadata = Object.freeze({name: 'ostra'});
  runsOn = 'server';
  #resolver;

  // source: {file} or {bytes}; settings: {options, strict, maxContexts}.
  constructor(source, settings) {
    this.#resolver = new Resolver(source, settings);
  }

  async initialize(context) {
    initialize(this.#resolver, context);
  }
  async onClose() {
    this.#resolver.close();
  }

  async resolveBooleanEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveBoolean(flagKey, defaultValue, context);
  }
  async resolveStringEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveProperty(flagKey, defaultValue, context, 'string');
  }
  async resolveNumberEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveProperty(flagKey, defaultValue, context, 'number');
  }
  async resolveObjectEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveProperty(flagKey, defaultValue, context, 'object');
  }
  get openContexts() {
    return this.#resolver.openContexts;
  }
}

class OstraWebProvider {
  metadata = Object.freeze({name: 'ostra'});
  runsOn = 'client';
  #resolver;

  constructor(source, settings) {
    this.#resolver = new Resolver(source, settings);
  }

  // The SDK waits on the promise to mark the provider ready.
  async initialize(context) {
    initialize(this.#resolver, context);
  }
  // The handle of the new context is opened now, so the synchronous
  // evaluations after the change find it ready.
  onContextChange(oldContext, newContext) {
    initialize(this.#resolver, newContext);
  }
  async onClose() {
    this.#resolver.close();
  }

  resolveBooleanEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveBoolean(flagKey, defaultValue, context);
  }
  resolveStringEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveProperty(flagKey, defaultValue, context, 'string');
  }
  resolveNumberEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveProperty(flagKey, defaultValue, context, 'number');
  }
  resolveObjectEvaluation(flagKey, defaultValue, context) {
    return this.#resolver.resolveProperty(flagKey, defaultValue, context, 'object');
  }
  get openContexts() {
    return this.#resolver.openContexts;
  }
}

module.exports = {
  OstraServerProvider,
  OstraWebProvider,
  REASONS
};
