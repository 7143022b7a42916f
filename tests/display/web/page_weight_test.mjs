// SPDX-License-Identifier: GPL-2.0-or-later
// The README's page weight against the page as built (ZORBLANE_PAGE_DIR): each figure it gives,
// read from its sentence and its table of figures, within a KiB of what the build measures
// (compressed at gzip's level 6, as scripts/web's server compresses), so that a change that
// makes the page heavier or lighter fails here until the README says so.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';

const pageFolder = process.env.ZORBLANE_PAGE_DIR;
const readme = fs.readFileSync(
  path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../../README.md'), 'utf8');

function measured() {
  const script = fs.readFileSync(path.join(pageFolder, 'zorblane.js'));
  const page = fs.readFileSync(path.join(pageFolder, 'index.html'));
  const embedded = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(script.toString());
  assert.ok(embedded, 'no wasm inside zorblane.js');
  const wasm = Buffer.from(embedded[1], 'base64');
  const gzipped = (bytes) => zlib.gzipSync(bytes, { level: 6 }).length;
  return {
    script: script.length, scriptGzipped: gzipped(script),
    wasm: wasm.length, wasmGzipped: gzipped(wasm),
    page: page.length,
  };
}

test('the README gives the page weight of the page built', () => {
  const sizes = measured();
  const places = [
    { where: "the server's paragraph",
      pattern: /the script with the wasm inside, (\d+) KiB, travels as (\d+) KiB/,
      bytes: [sizes.script, sizes.scriptGzipped] },
    { where: 'the table of figures',
      pattern: /`zorblane\.js` (\d+) KiB \((\d+) KiB gzipped\), the (\d+) KiB wasm \((\d+) KiB gzipped\) inside it; `index\.html` (\d+) KiB/,
      bytes: [sizes.script, sizes.scriptGzipped, sizes.wasm, sizes.wasmGzipped, sizes.page] },
  ];
  for (const { where, pattern, bytes } of places) {
    const found = pattern.exec(readme);
    assert.ok(found, `${where}: no figures found in the README`);
    const kib = bytes.map((count) => count / 1024);
    const given = found.slice(1).map(Number);
    const stale = given.some((figure, at) => Math.abs(figure - kib[at]) > 1);
    assert.ok(!stale, `${where}: the README says ${given.join(', ')} KiB, the build measures ` +
      kib.map((figure) => figure.toFixed(0)).join(', '));
  }
});
