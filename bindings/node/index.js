'use strict';
// The ostra feature manager for Node and Electron hosts: one FeatureManager
// object per handle of the C library, called through koffi, whose prebuilt
// binaries mean nothing compiles when the package is installed.
//
// Every query passes the path as a JavaScript string with its UTF-8 length,
// to the C functions that take a length: koffi encodes the whole string, NUL
// characters included, so a path holding one reaches the library whole
// instead of being cut short at it.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const koffi = require('koffi');

const LIBRARY_VARIABLE = 'OSTRA_C_LIBRARY';

// The file name of the C library on each platform, as the build names it.
function libraryFileName(platform = process.platform) {
  if (platform === 'win32') return 'ostra_feature_manager_c.dll';
  if (platform === 'darwin') return 'libostra_feature_manager_c.dylib';
  // The SONAME, the name the library is installed and shipped under.
  return 'libostra_feature_manager_c.so.1';
}

// The library this package loads: the file the environment variable names,
// when it is set (a missing file is then an error, never a quiet fallback to
// another copy), or else the copy the build placed in the package's lib/.
function findLibrary(
    environment = process.env, platform = process.platform, packageDir = __dirname) {
  const named = environment[LIBRARY_VARIABLE];
  if (named !== undefined && named !== '') {
    if (!fs.existsSync(named)) {
      throw new Error(`${LIBRARY_VARIABLE} names '${named}', which does not exist`);
    }
    return path.resolve(named);
  }
  const shipped = path.join(packageDir, 'lib', libraryFileName(platform));
  if (!fs.existsSync(shipped)) {
    throw new Error(`the C library is neither in '${shipped}' nor named by ${LIBRARY_VARIABLE}`);
  }
  return shipped;
}

const RESULT_OK = 0;
const RESULT_NOT_FOUND = 0x4e4f4e45;  // 'NONE'
const OPEN_STRICT = 0x1;

let api = null;

// One ostra_decision as bytes, reused by every explain of this thread (a
// worker has a module of its own), and the offsets of its fields.
function decisionBuffer(size, type) {
  const offsets = Object.fromEntries(Object.values(type.members).map((m) => [m.name, m.offset]));
  const bytes = Buffer.alloc(size);
  const little = os.endianness() === 'LE';
  if (little)
    bytes.writeUInt32LE(size, offsets.struct_size);
  else
    bytes.writeUInt32BE(size, offsets.struct_size);
  return {
    bytes,
    enabled: () =>
        (little ? bytes.readInt32LE(offsets.enabled) : bytes.readInt32BE(offsets.enabled)),
    reason: () => (little ? bytes.readInt32LE(offsets.reason) : bytes.readInt32BE(offsets.reason)),
    decidedBySize: () => Number(
        little ? bytes.readBigUInt64LE(offsets.decided_by_size) :
                 bytes.readBigUInt64BE(offsets.decided_by_size)),
  };
}

// Loads the library and declares its functions once, on first use, so that
// requiring the package for its types or its helpers loads nothing.
function loadApi() {
  if (api !== null) return api;
  const lib = koffi.load(findLibrary());
  const Manager = koffi.pointer('ostra_manager', koffi.opaque());
  const LoadError = koffi.struct('ostra_load_error', {
    struct_size: 'uint32_t',
    code: 'int32_t',
    line: 'uint64_t',
    column: 'uint64_t',
    offset: 'uint64_t',
    system_code: 'int32_t',
    reserved: 'uint32_t',
    message: koffi.array('char', 512),
  });
  const Decision = koffi.struct('ostra_decision', {
    struct_size: 'uint32_t',
    enabled: 'int32_t',
    reason: 'int32_t',
    reserved: 'uint32_t',
    decided_by_size: 'uint64_t',
  });
  const PropertyVisitor = koffi.proto(
      'void ostra_property_visitor(void *context, const char *name, const char *value)');
  const FeatureVisitor = koffi.proto(
      'int32_t ostra_feature_visitor(void *context, const void *path, size_t path_size, int32_t enabled)');
  api = {
    loadErrorSize: koffi.sizeof(LoadError),
    openFile: lib.func(
        'int ostra_manager_open_file_ex(const char *path, const char *platform, ' +
        'const char *language, const char *licensing, int32_t options, ' +
        'uint32_t flags, _Out_ ostra_manager **out, _Inout_ ostra_load_error *error)'),
    openMemory: lib.func(
        'int ostra_manager_open_memory_ex(const uint8_t *data, size_t size, const char *platform, ' +
        'const char *language, const char *licensing, int32_t options, uint32_t flags, ' +
        '_Out_ ostra_manager **out, _Inout_ ostra_load_error *error)'),
    close: lib.func('void ostra_manager_close(ostra_manager *manager)'),
    isEnabled: lib.func(
        'int ostra_manager_is_feature_enabled_n(ostra_manager *manager, const char *path, size_t size)'),
    setEnabled: lib.func(
        'int ostra_manager_set_feature_enabled_n(ostra_manager *manager, ' +
        'const char *path, size_t size, int32_t enabled)'),
    properties: lib.func(
        'int ostra_manager_get_feature_properties_n(ostra_manager *manager, ' +
        'const char *path, size_t size, ostra_property_visitor *visit, ' +
        'void *context, _Out_ size_t *count)'),
    property: lib.func(
        'int ostra_manager_get_feature_property(ostra_manager *manager, ' +
        'const char *path, size_t path_size, const char *name, size_t name_size, ' +
        '_Out_ uint8_t *value, size_t capacity, _Out_ size_t *value_size)'),
    // The decision is read from bytes of this package's own, which costs a
    // tenth of what converting a struct to an object and back costs.
    explain: lib.func(
        'int ostra_manager_explain_feature_n(ostra_manager *manager, ' +
        'const char *path, size_t size, uint8_t *out)'),
    decision: decisionBuffer(koffi.sizeof(Decision), Decision),
    visitFeatures: lib.func(
        'int ostra_manager_visit_features(ostra_manager *manager, ' +
        'ostra_feature_visitor *visit, void *context, _Out_ size_t *count)'),
    resultText: lib.func('const char *ostra_result_text(int code)'),
    reasonName: lib.func('const char *ostra_reason_name(int reason)'),
    version: lib.func('const char *ostra_version(void)'),
    buildId: lib.func('const char *ostra_build_id(void)'),
    reasonNames: new Map(),
    PropertyVisitor: koffi.pointer(PropertyVisitor),
    FeatureVisitor: koffi.pointer(FeatureVisitor),
  };
  return api;
}

// The reasons a feature reads as it does, by the names the C header gives
// them without their OSTRA_REASON_ prefix.
const Reason = Object.freeze({
  NO_CONFIGURATION: 'NO_CONFIGURATION',
  ALWAYS_ON: 'ALWAYS_ON',
  SUPPRESSED: 'SUPPRESSED',
  ANCESTOR_DISABLED: 'ANCESTOR_DISABLED',
  OWN_STATE: 'OWN_STATE',
  NOT_STORED: 'NOT_STORED',
});

// A result code's four characters, as in 'PARM' and 'CANT'.
function codeName(code) {
  const bytes = [24, 16, 8, 0].map((shift) => (code >>> shift) & 0xff);
  if (bytes.every((byte) => byte >= 0x20 && byte < 0x7f)) return String.fromCharCode(...bytes);
  return String(code);
}

// A failure of the library, or a use of this package that it refuses: `code`
// is 'PARM' (a rejected document, an unreadable file), 'CANT' (memory ran
// out), or 'CLOSED' for a manager used after close; `line` and `column` place
// the fault in the document (1-based, 0 when unknown), `message` is the
// library's own text.
class OstraError extends Error {
  constructor(code, message, {line = 0, column = 0, offset = 0, systemCode = 0} = {}) {
    super(message);
    this.name = 'OstraError';
    this.code = code;
    this.line = line;
    this.column = column;
    this.offset = offset;
    this.systemCode = systemCode;
  }
}

function errorOf(result, loadError) {
  return new OstraError(codeName(result), loadError.message || loadApi().resultText(result), {
    line: Number(loadError.line),
    column: Number(loadError.column),
    offset: Number(loadError.offset),
    systemCode: loadError.system_code,
  });
}

// The library's name of a reason, without its prefix, asked once per value.
function reasonNameOf(reason) {
  let name = api.reasonNames.get(reason);
  if (name === undefined) {
    name = api.reasonName(reason).replace(/^OSTRA_REASON_/, '');
    api.reasonNames.set(reason, name);
  }
  return name;
}

function failure(result) {
  return new OstraError(codeName(result), loadApi().resultText(result));
}

// A context string or a file name holding a NUL would reach the library cut
// short at it and match another host than the one written.
function cString(value, what) {
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw new TypeError(`${what} must be a string`);
  if (value.includes('\0')) throw new TypeError(`${what} must not hold a NUL character`);
  return value;
}

function openArguments(settings) {
  const {platform, language, licensing, options = 0, strict = false} = settings || {};
  if (!Number.isInteger(options) || options < -0x80000000 || options > 0x7fffffff) {
    throw new TypeError('options must be a 32-bit integer');
  }
  return [
    cString(platform, 'platform'), cString(language, 'language'), cString(licensing, 'licensing'),
    options, strict ? OPEN_STRICT : 0
  ];
}

function asBytes(data) {
  if (typeof data === 'string') return Buffer.from(data, 'utf8');
  if (Buffer.isBuffer(data)) return data;
  if (data instanceof Uint8Array) return Buffer.from(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return Buffer.from(data);
  throw new TypeError('the document must be a string, a Buffer, a Uint8Array or an ArrayBuffer');
}

function checkPath(featurePath) {
  if (typeof featurePath !== 'string') throw new TypeError('a feature path must be a string');
}

// Closes a handle whose FeatureManager was collected without close(), so a
// forgotten close leaks nothing.
const unclosed = new FinalizationRegistry((handle) => loadApi().close(handle));

// The bytes of a path's leading part, as the string they spell: the deciding
// path is always the path itself or one of its ancestors, given by length.
function leadingPart(featurePath, byteCount) {
  if (byteCount === Buffer.byteLength(featurePath, 'utf8')) return featurePath;
  return Buffer.from(featurePath, 'utf8').subarray(0, byteCount).toString('utf8');
}

class FeatureManager {
  #handle;
  #source;
  #settings;

  // Use FeatureManager.openFile or FeatureManager.openBytes.
  constructor(handle, source, settings) {
    this.#handle = handle;
    this.#source = source;
    this.#settings = Object.freeze({...settings});
    unclosed.register(this, handle, this);
  }

  // Opens the configuration file at `file` (a UTF-8 name on every platform;
  // an empty name means no configuration) for the host that `settings`
  // describes: {platform, language, licensing, options, strict}.
  static openFile(file, settings = {}) {
    const args = openArguments(settings);
    const name = cString(file, 'the file name');
    const functions = loadApi();
    const out = [null];
    const loadError = {struct_size: functions.loadErrorSize};
    const result = functions.openFile(name, ...args, out, loadError);
    if (result !== RESULT_OK) throw errorOf(result, loadError);
    return new FeatureManager(out[0], {file: name}, settings);
  }

  // Opens a configuration held in memory (a string is taken as UTF-8; empty
  // means no configuration). The library keeps no pointer to the bytes.
  // Opens `source` as the Python package's Manager does: a string names a
  // file, bytes hold the document, null or undefined means no configuration.
  static open(source, settings = {}) {
    if (source === undefined || source === null) return FeatureManager.openBytes('', settings);
    if (typeof source === 'string') return FeatureManager.openFile(source, settings);
    return FeatureManager.openBytes(source, settings);
  }

  static openBytes(data, settings = {}) {
    const bytes = asBytes(data);
    const args = openArguments(settings);
    const functions = loadApi();
    const out = [null];
    const loadError = {struct_size: functions.loadErrorSize};
    const result = functions.openMemory(bytes, bytes.length, ...args, out, loadError);
    if (result !== RESULT_OK) throw errorOf(result, loadError);
    return new FeatureManager(out[0], {bytes: Buffer.from(bytes)}, settings);
  }

  // What this manager was opened from and for: {file} or {bytes} (a copy), and
  // the settings, so that another manager can be opened alike.
  get source() {
    return this.#source;
  }
  get settings() {
    return this.#settings;
  }
  get closed() {
    return this.#handle === null;
  }

  #open() {
    if (this.#handle === null) throw new OstraError('CLOSED', 'the feature manager is closed');
    return this.#handle;
  }

  isEnabled(featurePath) {
    checkPath(featurePath);
    return api.isEnabled(this.#open(), featurePath, Buffer.byteLength(featurePath, 'utf8')) !== 0;
  }

  // Enabling a path also enables its ancestors; disabling changes the path
  // alone.
  setEnabled(featurePath, enabled) {
    checkPath(featurePath);
    const handle = this.#open();
    const result = api.setEnabled(
        handle, featurePath, Buffer.byteLength(featurePath, 'utf8'), enabled ? 1 : 0);
    if (result !== RESULT_OK) throw failure(result);
  }

  // Every [name, value] of an enabled feature, in document order, a
  // repeated name as often as it is written; [] for a disabled feature.
  properties(featurePath) {
    checkPath(featurePath);
    const handle = this.#open();
    const pairs = [];
    const result = api.properties(
        handle, featurePath, Buffer.byteLength(featurePath, 'utf8'), (context, name, value) => {
          pairs.push([name, value]);
        }, null, [0]);
    if (result !== RESULT_OK) throw failure(result);
    return pairs;
  }

  // The value of the first property called `name` of an enabled feature, or
  // null when the feature is off or has no such property.
  property(featurePath, name) {
    checkPath(featurePath);
    if (typeof name !== 'string') throw new TypeError('a property name must be a string');
    const handle = this.#open();
    const pathSize = Buffer.byteLength(featurePath, 'utf8');
    const nameSize = Buffer.byteLength(name, 'utf8');
    let buffer = Buffer.allocUnsafe(256);
    for (;;) {
      const size = [0];
      const result =
          api.property(handle, featurePath, pathSize, name, nameSize, buffer, buffer.length, size);
      if (result === RESULT_NOT_FOUND) return null;
      if (result !== RESULT_OK) throw failure(result);
      // The value fits when its length leaves room for the terminating NUL.
      if (size[0] < buffer.length) return buffer.toString('utf8', 0, size[0]);
      buffer = Buffer.allocUnsafe(size[0] + 1);
    }
  }

  // Why the feature reads as it does: {answer, reason, decidedBy,
  // overridden}, the reason one of Reason, decidedBy the path or the
  // ancestor that decided, overridden whether a test override stored the
  // state that decided (never, on a manager of the application's own).
  explain(featurePath) {
    checkPath(featurePath);
    const handle = this.#open();
    const decision = api.decision;
    const result =
        api.explain(handle, featurePath, Buffer.byteLength(featurePath, 'utf8'), decision.bytes);
    if (result !== RESULT_OK) throw failure(result);
    return {
      answer: decision.enabled() !== 0,
      reason: reasonNameOf(decision.reason()),
      decidedBy: leadingPart(featurePath, decision.decidedBySize()),
      overridden: false,
    };
  }

  // Every [path, enabled] the manager holds: the document's features and
  // the paths set since, in byte order.
  features() {
    const handle = this.#open();
    const features = [];
    const result = api.visitFeatures(handle, (context, pointer, size, enabled) => {
      features.push([koffi.decode.string(pointer, Number(size)), enabled !== 0]);
      return 0;
    }, null, [0]);
    if (result !== RESULT_OK) throw failure(result);
    return features;
  }

  [Symbol.iterator]() {
    return this.features()[Symbol.iterator]();
  }

  // Frees the handle; calling it again does nothing.
  close() {
    if (this.#handle === null) return;
    const handle = this.#handle;
    this.#handle = null;
    unclosed.unregister(this);
    api.close(handle);
  }
}

if (typeof Symbol.dispose === 'symbol') {
  FeatureManager.prototype[Symbol.dispose] = function dispose() {
    this.close();
  };
}

function libraryVersion() {
  return loadApi().version();
}
function libraryBuildId() {
  return loadApi().buildId();
}

module.exports = {
  FeatureManager,
  OstraError,
  Reason,
  libraryVersion,
  libraryBuildId,
  libraryFileName,
  findLibrary,
  LIBRARY_VARIABLE,
};
