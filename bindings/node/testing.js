'use strict';
// Features switched on or off for one test: a manager of its own, opened
// from the same document and for the same host as the one the code under
// test uses, with the test's overrides applied to it. Nothing global changes,
// so tests that run at the same time, in one process or in workers, never
// see each other's overrides; and explain() marks an answer that an
// override decided as overridden.

const {FeatureManager, OstraError} = require('./index.js');

function pairsOf(overrides) {
  if (overrides instanceof Map) return [...overrides];
  if (Array.isArray(overrides)) return overrides;
  if (overrides && typeof overrides === 'object') return Object.entries(overrides);
  throw new TypeError('overrides are an object, a Map or an array of [path, enabled] pairs');
}

function openLike(base) {
  if (base instanceof FeatureManager || base instanceof OverriddenFeatures) {
    const {source, settings} = base;
    return source.file !== undefined ? FeatureManager.openFile(source.file, settings) :
                                       FeatureManager.openBytes(source.bytes, settings);
  }
  const {file, bytes, ...settings} = base || {};
  if (file !== undefined) return FeatureManager.openFile(file, settings);
  if (bytes !== undefined) return FeatureManager.openBytes(bytes, settings);
  throw new TypeError(
      'open overrides from a FeatureManager, or from {file} or {bytes} and settings');
}

class OverriddenFeatures {
  #manager;
  #written = new Set();  // every path whose stored state an override wrote
  #overrides = new Map();

  constructor(manager, overrides) {
    this.#manager = manager;
    try {
      for (const [path, enabled] of pairsOf(overrides)) this.setEnabled(path, enabled);
      this.#checkHeld();
    } catch (error) {
      manager.close();
      throw error;
    }
  }

  // An override the engine's rules overrule (an always-on or suppressed
  // feature, a document-less manager, a later override of a child that
  // re-enables its parent) would leave the test running against another
  // answer than the one it asked for.
  #checkHeld() {
    for (const [path, enabled] of this.#overrides) {
      const why = this.#manager.explain(path);
      if (why.answer !== enabled) {
        throw new OstraError(
            'OVERRIDE',
            `the override of '${path}' to ${enabled} does not hold: ` +
                `${why.reason} of '${why.decidedBy}' answers ${why.answer}`);
      }
    }
  }

  get source() {
    return this.#manager.source;
  }
  get settings() {
    return this.#manager.settings;
  }
  get closed() {
    return this.#manager.closed;
  }
  // The overrides in force, in the order they were made.
  get overrides() {
    return new Map(this.#overrides);
  }

  isEnabled(path) {
    return this.#manager.isEnabled(path);
  }
  properties(path) {
    return this.#manager.properties(path);
  }
  property(path, name) {
    return this.#manager.property(path, name);
  }
  features() {
    return this.#manager.features();
  }
  [Symbol.iterator]() {
    return this.#manager[Symbol.iterator]();
  }
  close() {
    this.#manager.close();
  }

  // A change made here is an override too. Enabling a path also stores its
  // ancestors as enabled: those that did not read enabled before read so
  // now because of the test.
  setEnabled(path, enabled) {
    const on = Boolean(enabled);
    const changed = [path];
    if (on) {
      for (let slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
        const ancestor = path.slice(0, slash);
        if (!this.#manager.isEnabled(ancestor)) changed.push(ancestor);
      }
    }
    this.#manager.setEnabled(path, on);
    this.#overrides.delete(path);
    this.#overrides.set(path, on);
    for (const written of changed) this.#written.add(written);
  }

  explain(path) {
    const why = this.#manager.explain(path);
    const stored = why.reason === 'OWN_STATE' || why.reason === 'ANCESTOR_DISABLED';
    return {...why, overridden: stored && this.#written.has(why.decidedBy)};
  }
}

if (typeof Symbol.dispose === 'symbol') {
  OverriddenFeatures.prototype[Symbol.dispose] = function dispose() {
    this.close();
  };
}

// A manager like `base` (a FeatureManager, or {file} or {bytes} with the
// settings) with `overrides` ({path: enabled}, a Map or [path, enabled]
// pairs) applied in order. Close it when the test ends, or use
// featuresForTest.
function overrideFeatures(base, overrides) {
  return new OverriddenFeatures(openLike(base), overrides);
}

// overrideFeatures for a node:test test: closed when the test `t` ends.
function featuresForTest(t, base, overrides) {
  const features = overrideFeatures(base, overrides);
  t.after(() => features.close());
  return features;
}

module.exports = {
  overrideFeatures,
  featuresForTest,
  OverriddenFeatures
};
