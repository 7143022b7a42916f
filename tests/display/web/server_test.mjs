// SPDX-License-Identifier: GPL-2.0-or-later
// scripts/web's server, tried over real connections on 127.0.0.1 with a small folder: gzip for a
// browser that takes it (q-values read) and the plain bytes for one that does not, conditional
// and range requests as HTTP/1.1 has them (tables of headers against the status and bytes each
// must give), the security headers on every answer, nothing from outside the folder, kept-alive
// connections, idle and slow clients closed, loads of connections at once (a hundred requests,
// hundreds of idle clients, more than it handles at once) with no one refused, one line for each
// failure and no traceback, a restart on the same port at once, and one line for each bad
// argument (checked by scripts/web itself, before it builds anything).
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

// Requests on kept-alive connections, at most one open at a time.
function getKeptAlive(url, agent, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { headers, agent }, (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, reused: request.reusedSocket }));
    });
    request.on('error', reject);
  });
}

// A connection that sends what it is given and resolves to how long the server let it stay open.
function openConnection(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('error', reject);
    socket.once('connect', () => resolve(socket));
  });
}
const closedByServer = (socket) => new Promise((resolve) => {
  const opened = Date.now();
  socket.on('data', () => {});
  socket.once('close', () => resolve(Date.now() - opened));
  socket.on('error', () => {});
});
const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

let outside;

before(() => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-served-'));
  fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html>' + '<p>zorblane</p>'.repeat(500));
  fs.writeFileSync(path.join(folder, 'zorblane.js'), 'var x = 1;\n'.repeat(1000));
  fs.writeFileSync(path.join(folder, 'shot.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]));
  fs.writeFileSync(path.join(folder, 'large.bin'), Buffer.alloc(64 * 1024 * 1024));
  // Links: one to a file beside the folder, one to a folder outside it, one inside.
  outside = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-outside-'));
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not to be served');
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(folder, 'secret.txt'));
  fs.symlinkSync(outside, path.join(folder, 'elsewhere'));
  fs.symlinkSync('shot.png', path.join(folder, 'picture.png'));
});

after(() => {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.rmSync(outside, { recursive: true, force: true });
});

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

  test('reads Accept-Encoding by its q-values', async () => {
    const cases = [
      ['gzip;q=0', false], ['gzip;q=0.5', true], ['GZIP', true], ['x-gzip', true], ['*', true],
      ['*;q=0', false], ['br, deflate', false], ['', false], ['identity', false],
      ['gzip;q=0.5, identity;q=0.8', false], ['identity;q=0, gzip;q=0.1', true],
    ];
    for (const [header, gzip] of cases) {
      const answer = await get(server.url + 'zorblane.js', { 'Accept-Encoding': header });
      assert.equal(answer.headers['content-encoding'], gzip ? 'gzip' : undefined, header);
      const body = gzip ? zlib.gunzipSync(answer.body) : answer.body;
      assert.deepEqual(body, fs.readFileSync(path.join(folder, 'zorblane.js')), header);
    }
  });

  test('answers conditional requests by their tags and dates', async () => {
    const first = await get(server.url + 'shot.png');
    const tag = first.headers.etag;
    const modified = new Date(first.headers['last-modified']);
    const date = (seconds) => new Date(modified.getTime() + seconds * 1000).toUTCString();
    const cases = [
      [{ 'If-None-Match': tag }, 304],
      [{ 'If-None-Match': `"other", ${tag}` }, 304],
      [{ 'If-None-Match': `W/${tag}` }, 304],
      [{ 'If-None-Match': '*' }, 304],
      [{ 'If-None-Match': '"other", W/"more"' }, 200],
      [{ 'If-Modified-Since': date(0) }, 304],
      [{ 'If-Modified-Since': date(60) }, 304],
      [{ 'If-Modified-Since': date(-60) }, 200],
      [{ 'If-Modified-Since': 'not a date' }, 200],
      // If-None-Match, when sent, decides alone.
      [{ 'If-None-Match': '"other"', 'If-Modified-Since': date(60) }, 200],
    ];
    for (const [headers, status] of cases) {
      const answer = await get(server.url + 'shot.png', headers);
      assert.equal(answer.status, status, JSON.stringify(headers));
      assert.equal(answer.headers.etag, tag, JSON.stringify(headers));
    }
  });

  test('sends the byte range asked for, the whole for a range it does not take', async () => {
    const file = fs.readFileSync(path.join(folder, 'shot.png'));  // 7 bytes
    const tag = (await get(server.url + 'shot.png')).headers.etag;
    const cases = [
      [{ Range: 'bytes=0-3' }, 206, 'bytes 0-3/7', file.subarray(0, 4)],
      [{ Range: 'bytes=4-' }, 206, 'bytes 4-6/7', file.subarray(4)],
      [{ Range: 'bytes=-2' }, 206, 'bytes 5-6/7', file.subarray(5)],
      [{ Range: 'bytes=5-100' }, 206, 'bytes 5-6/7', file.subarray(5)],
      [{ Range: 'bytes=7-' }, 416, 'bytes */7', Buffer.alloc(0)],
      [{ Range: 'bytes=0-1,3-4' }, 200, undefined, file],
      [{ Range: 'bytes=3-1' }, 200, undefined, file],
      [{ Range: 'lines=1-2' }, 200, undefined, file],
      [{ Range: 'bytes=0-3', 'If-Range': tag }, 206, 'bytes 0-3/7', file.subarray(0, 4)],
      [{ Range: 'bytes=0-3', 'If-Range': '"stale"' }, 200, undefined, file],
    ];
    for (const [headers, status, range, body] of cases) {
      const answer = await get(server.url + 'shot.png', headers);
      const what = JSON.stringify(headers);
      assert.deepEqual([answer.status, answer.headers['content-range'], answer.body],
        [status, range, body], what);
    }
  });

  test('sends its security headers with every answer and no Python version', async () => {
    for (const file of ['index.html', 'shot.png', 'missing.html']) {
      const answer = await get(server.url + file);
      assert.match(answer.headers['content-security-policy'], /default-src 'none'.*frame-ancestors 'none'/, file);
      assert.equal(answer.headers['x-content-type-options'], 'nosniff', file);
      assert.equal(answer.headers['x-frame-options'], 'DENY', file);
      assert.equal(answer.headers['referrer-policy'], 'no-referrer', file);
      assert.equal(answer.headers.server, 'zorblane', file);
    }
  });

  test('serves nothing from outside its folder, and names each refusal in one line', async () => {
    const raw = (line) => new Promise((resolve, reject) => {
      const socket = net.connect(server.port, '127.0.0.1', () => {
        socket.end(`GET ${line} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
      });
      let answer = '';
      socket.on('data', (data) => { answer += data; });
      socket.on('end', () => resolve(answer.split(' ')[1]));
      socket.on('error', reject);
    });
    const cases = [
      ['/secret.txt', '404'], ['/elsewhere/secret.txt', '404'], ['/../../../etc/passwd', '404'],
      ['/%2e%2e/%2e%2e/etc/passwd', '404'], ['/a%00b', '404'], ['/picture.png', '200'],
    ];
    for (const [line, status] of cases) assert.equal(await raw(line), status, line);
    await pause(200);
    assert.doesNotMatch(server.output(), /Traceback|not to be served/);
    assert.match(server.output(), /^scripts\/web: 127\.0\.0\.1: GET \/a%00b: code 404, message File not found$/m);
  });

  test('keeps a connection alive from one request to the next', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    try {
      const answers = [];
      // An error closes the connection (the standard handler's way), so it comes last.
      for (const file of ['index.html', 'shot.png', 'index.html', 'missing.html'])
        answers.push(await getKeptAlive(server.url + file, agent));
      assert.deepEqual(answers.map((answer) => answer.status), [200, 200, 200, 404]);
      assert.deepEqual(answers.map((answer) => answer.reused), [false, true, true, true]);
    } finally {
      agent.destroy();
    }
  });

  test('closes a client that sends nothing and one that sends its request byte by byte', async () => {
    const idle = await openConnection(server.port);
    const slow = await openConnection(server.port);
    const idleClosed = closedByServer(idle);
    const slowClosed = closedByServer(slow);
    const request = 'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n';
    let sending = true;
    slowClosed.then(() => { sending = false; });
    (async () => {
      for (const character of request.repeat(4)) {
        if (!sending) break;
        slow.write(character);
        await pause(200);
      }
    })();
    // Within the five seconds a request head has, and a little.
    const [idleFor, slowFor] = await Promise.all([idleClosed, slowClosed]);
    assert.ok(idleFor >= 4000 && idleFor < 8000, `the idle client was closed after ${idleFor} ms`);
    assert.ok(slowFor >= 4000 && slowFor < 8000, `the slow client was closed after ${slowFor} ms`);
    assert.doesNotMatch(server.output(), /Traceback|timed out/);
  });

  test('names a client that goes away mid-answer in one line, and serves on', async () => {
    const before = server.output().length;
    for (let client = 0; client < 3; ++client) {
      const socket = await openConnection(server.port);
      socket.write('GET /large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
      await new Promise((resolve) => socket.once('data', resolve));
      socket.resetAndDestroy();
    }
    await pause(500);
    const lines = server.output().slice(before);
    assert.doesNotMatch(lines, /Traceback/);
    for (const line of lines.trim().split('\n'))
      assert.match(line, /^scripts\/web: 127\.0\.0\.1: GET \/large\.bin: (Connection reset by peer|Broken pipe)$/);
    assert.equal((await get(server.url + 'index.html')).status, 200);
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

describe('under load', () => {
  let server;
  before(async () => { server = await serve(); });
  after(() => server.stop());

  // A connection refused by a full listen queue is tried again after a second, so any request
  // that takes a second or more was refused once; none should be.
  const secondOfARetry = 1000;

  test('answers a hundred clients at once, each before a refused one would be tried again', async () => {
    const times = await Promise.all(Array.from({ length: 100 }, async () => {
      const start = Date.now();
      const answer = await get(server.url + 'index.html');
      assert.equal(answer.status, 200);
      return Date.now() - start;
    }));
    assert.ok(Math.max(...times) < secondOfARetry, `the slowest took ${Math.max(...times)} ms`);
  });

  test('answers a new client at once while five hundred sit idle', async () => {
    const idle = await Promise.all(Array.from({ length: 500 }, () => openConnection(server.port)));
    try {
      const start = Date.now();
      assert.equal((await get(server.url + 'index.html')).status, 200);
      assert.ok(Date.now() - start < secondOfARetry, `${Date.now() - start} ms`);
    } finally {
      idle.forEach((socket) => socket.destroy());
    }
  });

  test('keeps a client waiting, never refused, while more connect than it handles at once', async () => {
    // 512 at once, the rest in the listen queue until the idle ones are closed.
    const idle = await Promise.all(Array.from({ length: 600 }, () => openConnection(server.port)));
    try {
      idle.forEach((socket) => socket.on('error', () => {}));
      const answer = await get(server.url + 'index.html');
      assert.equal(answer.status, 200);
    } finally {
      idle.forEach((socket) => socket.destroy());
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
    // Digits of other scripts are digits to Python's int, not a port.
    ['--port=²', "scripts/web: invalid value '²' for --port: expected a number from 0 to 65535 (0: any free port)"],
    ['--port=٣٤', "scripts/web: invalid value '٣٤' for --port: expected a number from 0 to 65535 (0: any free port)"],
    ['--port=' + '9'.repeat(5000), `scripts/web: invalid value '${'9'.repeat(5000)}' for --port: expected a number from 0 to 65535 (0: any free port)`],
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
