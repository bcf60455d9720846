'use strict';
// The FeatureManager object over one handle: what the C interface leaves to
// the binding (lengths, encodings, buffers, closing, finding the library).

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');

const ostra = require('..');
const {FeatureManager, OstraError} = ostra;

const studio = [
  '<Features>',
  '  <Feature name="Größe" enabled="0">',
  '    <Features><Feature name="Ä" enabled="1"/></Features>',
  '  </Feature>',
  '  <Feature name="Long" enabled="1"><Properties>',
  '    <Property name="v255" value="' +
      'x'.repeat(255) + '"/>',
  '    <Property name="v256" value="' +
      'y'.repeat(256) + '"/>',
  '    <Property name="v4000" value="' +
      'ü'.repeat(2000) + '"/>',
  '    <Property name="empty" value=""/>',
  '  </Properties></Feature>',
  '</Features>',
].join('\n');

function withManager(body, data = studio, settings = {}) {
  const features = FeatureManager.openBytes(data, settings);
  try {
    return body(features);
  } finally {
    features.close();
  }
}

test('a property value comes back whole, whatever its length beside the first buffer', () => {
  withManager((features) => {
    for (const [name, value] of [
             ['v255', 'x'.repeat(255)], ['v256', 'y'.repeat(256)], ['v4000', 'ü'.repeat(2000)],
             ['empty', '']]) {
      assert.equal(features.property('Long', name), value, name);
    }
    assert.equal(features.property('Long', 'missing'), null);
  });
});

test(
    'the deciding ancestor of a path with multibyte names is cut at its bytes, not its characters',
    () => {
      withManager((features) => {
        assert.deepEqual(
            features.explain('Größe/Ä'),
            {answer: false, reason: 'ANCESTOR_DISABLED', decidedBy: 'Größe', overridden: false});
      });
    });

test(
    'a document is read from a string, a Buffer, a view into a larger buffer and an ArrayBuffer',
    () => {
      const bytes = Buffer.from(studio, 'utf8');
      const larger = Buffer.concat([Buffer.from('garbage<'), bytes, Buffer.from('>more')]);
      const view = new Uint8Array(larger.buffer, larger.byteOffset + 8, bytes.length);
      const arrayBuffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
      for (const [what, data] of [
               ['string', studio], ['Buffer', bytes], ['view', view],
               ['ArrayBuffer', arrayBuffer]]) {
        withManager((features) => assert.equal(features.isEnabled('Long'), true, what), data);
      }
    });

test('a path set with a NUL character is listed whole among the features', () => {
  withManager((features) => {
    features.setEnabled('Zoom\0In', true);
    assert.deepEqual(
        features.features().filter(([p]) => p.startsWith('Zoom')), [['Zoom\0In', true]]);
    assert.equal(features.isEnabled('Zoom'), false);
  }, '<Features/>');
});

test('context strings and file names holding a NUL, or not strings, are refused', () => {
  for (const settings
           of [{platform: 'win64\0mac64'}, {language: 'en\0'}, {licensing: 7}, {options: 1.5},
               {options: 2 ** 31}]) {
    assert.throws(
        () => FeatureManager.openBytes(studio, settings), TypeError, JSON.stringify(settings));
  }
  assert.throws(() => FeatureManager.openFile('features.xml\0.txt'), TypeError);
});

test('close is safe twice, and every use after it throws', () => {
  const features = FeatureManager.openBytes(studio);
  features.close();
  features.close();
  assert.equal(features.closed, true);
  const uses = {
    isEnabled: () => features.isEnabled('Long'),
    setEnabled: () => features.setEnabled('Long', false),
    properties: () => features.properties('Long'),
    property: () => features.property('Long', 'v255'),
    explain: () => features.explain('Long'),
    features: () => features.features(),
    iteration: () => [...features],
  };
  for (const [name, use] of Object.entries(uses)) {
    assert.throws(use, (error) => error instanceof OstraError && error.code === 'CLOSED', name);
  }
});

test('a file that cannot be opened is a PARM error', () => {
  const missing = path.join(os.tmpdir(), `ostra-missing-${process.pid}.xml`);
  assert.throws(
      () => FeatureManager.openFile(missing),
      (error) => error instanceof OstraError && error.code === 'PARM' && error.line === 0);
});

test('a manager remembers what it was opened from, so another can be opened alike', () => {
  const data = Buffer.from(studio, 'utf8');
  withManager((features) => {
    data.fill(0);  // the caller's buffer changes; the manager's copy does not
    assert.equal(features.source.bytes.toString('utf8'), studio);
    assert.deepEqual(features.settings, {platform: 'win64'});
  }, data, {platform: 'win64'});
});

test(
    'the library is the file the variable names, or the copy in lib/, by the platform\'s name',
    () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ostra-find-'));
      try {
        fs.mkdirSync(path.join(dir, 'lib'));
        const cases = [
          ['linux', 'libostra_feature_manager_c.so.1'],
          ['win32', 'ostra_feature_manager_c.dll'],
          ['darwin', 'libostra_feature_manager_c.dylib'],
        ];
        for (const [platform, name] of cases) {
          assert.equal(ostra.libraryFileName(platform), name);
          fs.writeFileSync(path.join(dir, 'lib', name), '');
          assert.equal(ostra.findLibrary({}, platform, dir), path.join(dir, 'lib', name), platform);
          assert.equal(
              ostra.findLibrary({[ostra.LIBRARY_VARIABLE]: ''}, platform, dir),
              path.join(dir, 'lib', name), `${platform}, variable empty`);
        }
        const named = path.join(dir, 'other.so.1');
        fs.writeFileSync(named, '');
        assert.equal(ostra.findLibrary({[ostra.LIBRARY_VARIABLE]: named}, 'linux', dir), named);
        // A variable naming a missing file fails, rather than loading the copy in lib/.
        assert.throws(
            () => ostra.findLibrary({[ostra.LIBRARY_VARIABLE]: named + '.gone'}, 'linux', dir),
            /does not exist/);
        assert.throws(() => ostra.findLibrary({}, 'linux', path.join(dir, 'lib')), /neither in/);
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });

test('the library and this package are of one version', () => {
  const pkg = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'package.json'), 'utf8'));
  assert.equal(ostra.libraryVersion(), pkg.version);
  assert.match(ostra.libraryBuildId(), new RegExp(`^${pkg.version.replace(/\./g, '\\.')}\\+`));
});

test(
    'a manager ends with the block that declares it with using, where the runtime has it',
    {skip: typeof Symbol.dispose !== 'symbol' && 'no Symbol.dispose here'}, () => {
      const features = FeatureManager.openBytes(studio);
      features[Symbol.dispose]();
      assert.equal(features.closed, true);
    });

// A manager dropped without close() frees its handle once collected: the
// native heap, which holds about 11 KB per open handle, comes back.
test(
    'a manager collected without close frees its handle',
    {skip: process.platform !== 'linux' && 'counts glibc\'s heap'}, () => {
      const code = `
    const koffi = require('koffi');
    const {FeatureManager} = require(${JSON.stringify(path.join(__dirname, '..'))});
    const Info = koffi.struct({arena: 'size_t', ordblks: 'size_t', smblks: 'size_t',
      hblks: 'size_t', hblkhd: 'size_t', usmblks: 'size_t', fsmblks: 'size_t',
      uordblks: 'size_t', fordblks: 'size_t', keepcost: 'size_t'});
    const mallinfo2 = koffi.load('libc.so.6').func('mallinfo2', Info, []);
    const heap = () => { const i = mallinfo2(); return Number(i.uordblks) + Number(i.hblkhd); };
    const open = () => { for (let i = 0; i < 2000; ++i) FeatureManager.openBytes(${
          JSON.stringify(studio)}); };
    open();  // the runtime's own first allocations
    (async () => {
      for (let i = 0; i < 5; ++i) { gc(); await new Promise((done) => setImmediate(done)); }
      const before = heap();
      open();
      const held = heap() - before;
      for (let i = 0; i < 5; ++i) { gc(); await new Promise((done) => setImmediate(done)); }
      console.log(JSON.stringify({held, left: heap() - before}));
    })();`;
      const run = spawnSync(
          process.execPath, ['--expose-gc', '-e', code],
          {encoding: 'utf8', cwd: path.join(__dirname, '..')});
      assert.equal(run.status, 0, run.stderr);
      const {held, left} = JSON.parse(run.stdout);
      assert.ok(held > 2000 * 1024, `2,000 open managers hold only ${held} bytes`);
      assert.ok(left < held / 4, `${left} of ${held} bytes left after collection`);
    });
