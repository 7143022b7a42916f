// SPDX-License-Identifier: GPL-2.0-or-later
// scripts/web's server, tried over real connections on 127.0.0.1 with a small folder: gzip for a
// browser that takes it and the plain bytes for one that does not, a 304 for a file the browser
// has, an idle connection that holds up no one, a restart on the same port at once, and one line
// for each bad argument (checked by scripts/web itself, before it builds anything).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { startServer, webServer } from '../../support/browser_session.mjs';

const scriptsWeb = path.join(path.dirname(webServer), 'web');
const ready = /at http:\/\/127\.0\.0\.1:(\d+)\//;
let folder;

const serve = () => startServer(['python3', webServer, '--bind=127.0.0.1', folder],
  (port) => [`--port=${port}`], ready);

// One request on a fresh connection; resolves to { status, headers, body }.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { headers, agent: false }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({
        status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks),
      }));
    });
    request.on('error', reject);
    request.setTimeout(10000, () => request.destroy(new Error(`no answer from ${url}`)));
  });
}

before(() => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-served-'));
  fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html>' + '<p>zorblane</p>'.repeat(500));
  fs.writeFileSync(path.join(folder, 'zorblane.js'), 'var x = 1;\n'.repeat(1000));
  fs.writeFileSync(path.join(folder, 'shot.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]));
});

after(() => fs.rmSync(folder, { recursive: true, force: true }));

describe('serving the page', () => {
  let server;
  before(async () => { server = await serve(); });
  after(() => server.stop());

  test('compresses text for a browser that takes gzip and sends the rest as it is', async () => {
    const cases = [
      { file: '', source: 'index.html', gzip: true },
      { file: 'index.html?fps=20', source: 'index.html', gzip: true },
      { file: 'zorblane.js', source: 'zorblane.js', gzip: true },
      { file: 'shot.png', source: 'shot.png', gzip: false },
    ];
    for (const entry of cases) {
      const expected = fs.readFileSync(path.join(folder, entry.source));
      const packed = await get(server.url + entry.file, { 'Accept-Encoding': 'gzip, deflate' });
      assert.equal(packed.status, 200, entry.file);
      assert.equal(packed.headers['content-encoding'], entry.gzip ? 'gzip' : undefined, entry.file);
      assert.deepEqual(entry.gzip ? zlib.gunzipSync(packed.body) : packed.body, expected, entry.file);
      if (entry.gzip) assert.ok(packed.body.length < expected.length / 4, entry.file);
      const plain = await get(server.url + entry.file);
      assert.equal(plain.headers['content-encoding'], undefined, entry.file);
      assert.deepEqual(plain.body, expected, entry.file);
    }
  });

  test('answers 304 for a file the browser has and the new file once it changes', async () => {
    const first = await get(server.url + 'zorblane.js', { 'Accept-Encoding': 'gzip' });
    assert.equal(first.headers['cache-control'], 'no-cache');
    assert.ok(first.headers.etag && first.headers['last-modified']);
    assert.equal(first.headers.vary, 'Accept-Encoding');
    const again = await get(server.url + 'zorblane.js',
      { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.deepEqual([again.status, again.body.length], [304, 0]);
    // The plain and the compressed bytes are different entities.
    const plain = await get(server.url + 'zorblane.js', { 'If-None-Match': first.headers.etag });
    assert.equal(plain.status, 200);
    const file = path.join(folder, 'zorblane.js');
    fs.writeFileSync(file, 'var y = 2;\n'.repeat(1000));
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    const changed = await get(server.url + 'zorblane.js',
      { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.equal(changed.status, 200);
    assert.deepEqual(zlib.gunzipSync(changed.body), fs.readFileSync(file));
  });

  test('serves others while a connection sits idle', async () => {
    const idle = net.connect(server.port, '127.0.0.1');
    await new Promise((resolve) => idle.once('connect', resolve));
    idle.write('GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n');  // and never ends it
    try {
      const answer = await get(server.url + 'index.html');
      assert.equal(answer.status, 200);
    } finally {
      idle.destroy();
    }
  });
});

test('serves again on the same port at once after it stops', async () => {
  const first = await serve();
  // A connection the server closed first leaves its port in TIME_WAIT.
  await get(first.url + 'index.html');
  first.stop();
  await new Promise((resolve) => first.process.once('exit', resolve));
  const second = await startServer(['python3', webServer, '--bind=127.0.0.1', folder],
    () => [`--port=${first.port}`], ready);
  try {
    assert.equal(second.port, first.port);
    assert.equal((await get(second.url + 'index.html')).status, 200);
  } finally {
    second.stop();
  }
});

test('names each bad argument in one line before building anything', () => {
  const cases = [
    ['--port=70000', "scripts/web: invalid value '70000' for --port: expected a number from 0 to 65535 (0: any free port)"],
    ['--port=', "scripts/web: invalid value '' for --port: expected a number from 0 to 65535 (0: any free port)"],
    ['--port=-1', "scripts/web: invalid value '-1' for --port: expected a number from 0 to 65535 (0: any free port)"],
    ['--bind=phone', "scripts/web: invalid value 'phone' for --bind: expected an IP address, such as 0.0.0.0 for every network of this machine"],
    ['--bind=300.1.2.3', "scripts/web: invalid value '300.1.2.3' for --bind: expected an IP address, such as 0.0.0.0 for every network of this machine"],
    ['--frobnicate', "scripts/web: unknown option '--frobnicate'"],
    ['stray', "scripts/web: unexpected argument 'stray'"],
  ];
  for (const [argument, line] of cases) {
    const run = spawnSync(scriptsWeb, [argument], { encoding: 'utf8' });
    assert.equal(run.status, 2, argument);
    assert.equal(run.stderr, line + '\n', argument);
    assert.equal(run.stdout, '', argument);
  }
});

test('names a port in use and an address not of this machine in one line', async () => {
  const server = await serve();
  try {
    const cases = [
      [`--port=${server.port}`, '--bind=127.0.0.1',
        `scripts/web: cannot serve on 127.0.0.1 port ${server.port}: Address already in use (another scripts/web? pick another port with --port=N)`],
      // TEST-NET-1, never an address of this machine.
      [`--port=${server.port}`, '--bind=192.0.2.7',
        `scripts/web: cannot serve on 192.0.2.7 port ${server.port}: Cannot assign requested address (not an address of this machine)`],
    ];
    for (const [port, bind, line] of cases) {
      const run = spawnSync('python3', [webServer, port, bind, folder], { encoding: 'utf8', timeout: 10000 });
      assert.equal(run.status, 1, bind);
      assert.equal(run.stderr, line + '\n', bind);
    }
  } finally {
    server.stop();
  }
});
