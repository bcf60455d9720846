'use strict';
// Opens and closes managers, then queries one, many times over, and fails
// when the process's native heap grows across the second half of either
// loop. Run under valgrind, whose leak check then also sees every block the
// package or the library failed to free.
//
//   node bench/soak.js [cycles] [queries]     (1,000 and 1,000,000 unless given)

const koffi = require('koffi');
const {FeatureManager} = require('..');

const cycles = Number(process.argv[2] || 1000);
const queries = Number(process.argv[3] || 1000000);
const document = [
  '<Features>',
  '  <Feature name="Tools" enabled="1">',
  '    <Properties><Property name="unit" value="mm"/><Property name="unit" value="cm"/></Properties>',
  '    <Features><Feature name="Ruler" enabled="1"/><Feature name="Grid" enabled="0"/></Features>',
  '  </Feature>',
  '</Features>',
].join('\n');
const settings = {
  platform: 'win64',
  language: 'en_US',
  licensing: 'pro'
};

// The bytes malloc holds in use now, as glibc counts them; valgrind's own
// allocator, which replaces malloc, answers 0 and leaves the counting to its
// leak check.
const mallinfo2 = (() => {
  try {
    const Info = koffi.struct('soak_mallinfo2', {
      arena: 'size_t',
      ordblks: 'size_t',
      smblks: 'size_t',
      hblks: 'size_t',
      hblkhd: 'size_t',
      usmblks: 'size_t',
      fsmblks: 'size_t',
      uordblks: 'size_t',
      fordblks: 'size_t',
      keepcost: 'size_t'
    });
    const call = koffi.load('libc.so.6').func('mallinfo2', Info, []);
    return () => {
      const info = call();
      return Number(info.uordblks) + Number(info.hblkhd);
    };
  } catch {
    return () => 0;
  }
})();

function settle() {
  if (global.gc) global.gc();
}

function oneCycle() {
  const features = FeatureManager.openBytes(document, settings);
  features.isEnabled('Tools/Ruler');
  features.properties('Tools');
  features.explain('Tools/Grid');
  features.property('Tools', 'unit');
  features.features();
  features.close();
  features.close();
}

let sink = 0;
function oneQuery(features, i) {
  switch (i & 7) {
    case 0:
      sink += features.properties('Tools').length;
      break;
    case 1:
      sink += features.explain('Tools/Grid').answer ? 1 : 0;
      break;
    case 2:
      sink += features.property('Tools', 'unit') === 'mm' ? 1 : 0;
      break;
    default:
      sink += features.isEnabled(i & 1 ? 'Tools/Ruler' : 'Tools/Grid\0x') ? 1 : 0;
  }
}

// The heap after the first half and after the whole of a loop; growth in the
// second half is what a leak per iteration would show.
function measure(name, count, body) {
  const half = Math.floor(count / 2);
  for (let i = 0; i < half; ++i) body(i);
  settle();
  const before = mallinfo2();
  for (let i = half; i < count; ++i) body(i);
  settle();
  const after = mallinfo2();
  const growth = after - before;
  console.log(`${name}: ${count} done, native heap ${before} -> ${after} bytes`);
  // The runtime's own allocations wander by a few hundred KiB between two
  // samples; an unclosed handle (about 11 KiB) per cycle, or 4 bytes per
  // query, exceeds 1 MiB over the half.
  if (before !== 0 && growth > 1024 * 1024) {
    console.error(`${name}: the native heap grew by ${growth} bytes`);
    process.exitCode = 1;
  }
}

measure('open/close cycles', cycles, oneCycle);
const features = FeatureManager.openBytes(document, settings);
measure('queries', queries, (i) => oneQuery(features, i));
features.close();
if (sink < 0) console.log(sink);
