// SPDX-License-Identifier: GPL-2.0-or-later
// web/nginx-site.conf as a person deploys it: Debian's nginx started unprivileged on a free
// loopback port with that site inside a small http block (a prefix in a scratch folder, daemon
// off), serving a copy of the built page. The answers are checked over HTTP (types, gzip, the
// revalidation, the security headers, links out of the folder), then the page is loaded through it
// in the browser of the run (ZORBLANE_BROWSER): frames as the native program's, no policy
// violation, no console error.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { browserName, launchBrowser } from '../../support/browser_session.mjs';
import { freePort } from '../../support/free_port.mjs';
import { assertPictureEquals, capture, recordNative } from '../../support/page_frames.mjs';

const sourceFolder = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const siteFile = path.join(sourceFolder, 'web/nginx-site.conf');
const pageFolder = process.env.ZORBLANE_PAGE_DIR;
const outputFolder = process.env.ZORBLANE_TEST_OUTPUT || os.tmpdir();
const nobody = 65534;
const nativeFrames = 300;

const site = fs.readFileSync(siteFile, 'utf8');
const configured = (name) => {
  const found = new RegExp(`add_header ${name} "?([^"\\n]*?)"? always;`).exec(site);
  assert.ok(found, `no ${name} in ${siteFile}`);
  return found[1];
};

let scratch;
let nginx;
let origin;

// The site with its listen lines on 127.0.0.1:port and its root on root; each line it replaces
// must be there once, so that the file tested is the file shipped.
function siteFor(port, root) {
  const replacements = [
    [/^ {4}listen 80;$/m, `    listen 127.0.0.1:${port};`],
    [/^ {4}listen \[::\]:80;\n/m, ''],
    [/^ {4}root \/var\/www\/zorblane;$/m, `    root ${root};`],
  ];
  return replacements.reduce((text, [pattern, replacement]) => {
    assert.equal(text.match(new RegExp(pattern.source, 'gm'))?.length, 1, `${pattern} in ${siteFile}`);
    return text.replace(pattern, replacement);
  }, site);
}

// nginx runs as nobody when the tests run as root, else as the tests' own user.
const asNobody = () => (process.getuid() === 0 ? { uid: nobody, gid: nobody } : {});

// The scratch folder and all in it, links themselves included, owned by nobody.
function giveToNobody(folder) {
  fs.lchownSync(folder, nobody, nobody);
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const at = path.join(folder, entry.name);
    if (entry.isDirectory()) giveToNobody(at);
    else fs.lchownSync(at, nobody, nobody);
  }
}

// nginx serving root on a free port, every path it writes in the prefix; resolves once it answers.
async function startNginx(prefix, root) {
  const port = await freePort();
  const temporary = (name) => `${name}_temp_path ${prefix}/${name};`;
  fs.writeFileSync(path.join(prefix, 'site.conf'), siteFor(port, root));
  fs.writeFileSync(path.join(prefix, 'nginx.conf'), `daemon off;
worker_processes 1;
pid ${prefix}/nginx.pid;
error_log stderr;
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log off;
    ${['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map(temporary).join('\n    ')}
    include ${prefix}/site.conf;
}
`);
  if (process.getuid() === 0) giveToNobody(scratch);
  const server = spawn('/usr/sbin/nginx', ['-p', prefix, '-c', `${prefix}/nginx.conf`, '-e', 'stderr'],
    { stdio: ['ignore', 'ignore', 'pipe'], ...asNobody() });
  let output = '';
  server.stderr.on('data', (data) => { output += data; });
  const stop = () => server.kill();
  process.on('exit', stop);
  const deadline = Date.now() + 10000;
  for (;;) {
    try {
      await fetch(`http://127.0.0.1:${port}/`);
      return { port, stop: () => { process.off('exit', stop); stop(); } };
    } catch (error) {
      if (server.exitCode !== null || Date.now() > deadline) {
        stop();
        throw new Error(`nginx did not start: ${output}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
}

before(async () => {
  assert.ok(pageFolder && fs.existsSync(path.join(pageFolder, 'index.html')), 'no page built');
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-nginx-'));
  const root = path.join(scratch, 'root');
  fs.mkdirSync(root);
  for (const name of ['index.html', 'zorblane.js']) fs.copyFileSync(path.join(pageFolder, name), path.join(root, name));
  // What a deployment may hold besides: a wasm file kept apart, a script compressed ahead of
  // time (whose .gz says something else, to tell which was sent), a hidden file, a link out.
  fs.writeFileSync(path.join(root, 'apart.wasm'), Buffer.concat([Buffer.from('\0asm\x01\0\0\0'), Buffer.alloc(4096)]));
  fs.writeFileSync(path.join(root, 'ahead.js'), 'plain;'.repeat(400));
  fs.writeFileSync(path.join(root, 'ahead.js.gz'), zlib.gzipSync('compressed ahead;'.repeat(100)));
  fs.writeFileSync(path.join(root, '.hidden'), 'not to be served');
  fs.symlinkSync('/etc/passwd', path.join(root, 'passwd'));
  const prefix = path.join(scratch, 'prefix');
  fs.mkdirSync(prefix);
  nginx = await startNginx(prefix, root);
  origin = `http://127.0.0.1:${nginx.port}`;
});

after(() => {
  nginx?.stop();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

describe('the site', () => {
  test('allows the inline style of index.html by its hash', () => {
    const style = /<style>([\s\S]*?)<\/style>/.exec(fs.readFileSync(path.join(sourceFolder, 'web/index.html'), 'utf8'));
    const hash = crypto.createHash('sha256').update(style[1]).digest('base64');
    assert.match(configured('Content-Security-Policy'), new RegExp(`style-src 'sha256-${hash.replace(/[+/]/g, '\\$&')}'`),
      `the style of web/index.html has the hash ${hash}: put it in ${siteFile}`);
  });

  test('is quoted whole in the README', () => {
    const readme = fs.readFileSync(path.join(sourceFolder, 'README.md'), 'utf8');
    const quoted = /```nginx\n([\s\S]*?)```/.exec(readme);
    assert.ok(quoted, 'no nginx block in README.md');
    assert.equal(quoted[1], site, 'the README\'s copy of web/nginx-site.conf differs from the file');
  });

  // The site goes into the http block of Debian's own nginx.conf, among its settings (its gzip
  // on, its mime.types): checked there by nginx -t, which binds the ports it names, with only
  // those and the paths it would write moved.
  test('fits inside Debian\'s own nginx.conf', async () => {
    const prefix = path.join(scratch, 'debian');
    fs.mkdirSync(prefix);
    const sitePath = path.join(prefix, 'site.conf');
    fs.writeFileSync(sitePath, siteFor(await freePort(), path.join(scratch, 'root')));
    const debian = fs.readFileSync('/etc/nginx/nginx.conf', 'utf8')
      .replace(/^pid .*;$/m, `pid ${prefix}/nginx.pid;`)
      .replace(/^(\s*)access_log .*;$/gm, '$1access_log off;')
      .replace(/^(\s*)error_log .*;$/gm, '$1error_log stderr;')
      .replace(/include \/etc\/nginx\/sites-enabled\/\*;/, `include ${sitePath};`);
    assert.ok(debian.includes(`include ${sitePath};`), 'no sites-enabled in /etc/nginx/nginx.conf');
    fs.writeFileSync(path.join(prefix, 'nginx.conf'), debian);
    if (process.getuid() === 0) giveToNobody(prefix);
    // Debian's own prefix, where its modules are found; a check writes nothing there.
    const check = spawnSync('/usr/sbin/nginx', ['-t', '-c', `${prefix}/nginx.conf`, '-e', 'stderr'],
      { encoding: 'utf8', ...asNobody() });
    assert.equal(check.status, 0, check.stderr);
    assert.match(check.stderr, /test is successful/);
  });

  test('answers each file with its type, its compression and the security headers', async () => {
    const policy = configured('Content-Security-Policy');
    const gzip = { 'accept-encoding': 'gzip' };
    const cases = [
      { path: '/', type: 'text/html; charset=utf-8', status: 200, encoding: null },
      { path: '/index.html', headers: gzip, type: 'text/html; charset=utf-8', status: 200, encoding: 'gzip' },
      { path: '/zorblane.js', headers: gzip, type: 'application/javascript; charset=utf-8', status: 200,
        encoding: 'gzip', body: fs.readFileSync(path.join(pageFolder, 'zorblane.js')) },
      { path: '/zorblane.js', type: 'application/javascript; charset=utf-8', status: 200, encoding: null,
        body: fs.readFileSync(path.join(pageFolder, 'zorblane.js')) },
      { path: '/apart.wasm', headers: gzip, type: 'application/wasm', status: 200, encoding: 'gzip' },
      { path: '/ahead.js', headers: gzip, status: 200, encoding: 'gzip',
        body: Buffer.from('compressed ahead;'.repeat(100)) },
      { path: '/passwd', status: 404 },
      { path: '/.hidden', status: 404 },
      { path: '/missing.js', status: 404 },
    ];
    for (const entry of cases) {
      const what = `${entry.path}${entry.headers ? ' (gzip)' : ''}`;
      const response = await fetch(origin + entry.path, { headers: { 'accept-encoding': 'identity', ...entry.headers } });
      // fetch undoes the compression itself: what came over the wire is in the headers.
      const body = Buffer.from(await response.arrayBuffer());
      assert.equal(response.status, entry.status, what);
      const header = (name) => response.headers.get(name);
      // Every answer, errors too, carries the headers, and names no version.
      assert.equal(header('content-security-policy'), policy, what);
      assert.equal(header('x-content-type-options'), 'nosniff', what);
      assert.equal(header('x-frame-options'), 'DENY', what);
      assert.equal(header('referrer-policy'), 'no-referrer', what);
      assert.equal(header('server'), 'nginx', what);
      if (entry.status !== 200) {
        assert.ok(!body.includes('root:'), what);
        continue;
      }
      assert.equal(header('content-type'), entry.type ?? header('content-type'), what);
      assert.equal(header('content-encoding'), entry.encoding, what);
      assert.equal(header('cache-control'), 'no-cache', what);
      assert.ok(header('etag') && header('last-modified'), what);
      if (entry.encoding) assert.equal(header('vary'), 'Accept-Encoding', what);
      if (entry.body) assert.ok(body.equals(entry.body), `${what}: not the file's bytes`);
    }
  });

  test('answers a copy already held with 304, a changed one in full', async () => {
    const first = await fetch(origin + '/zorblane.js', { headers: { 'accept-encoding': 'gzip' } });
    await first.arrayBuffer();
    for (const tag of [first.headers.get('etag'), first.headers.get('etag').replace(/^(W\/)?"/, 'W/"')]) {
      const again = await fetch(origin + '/zorblane.js', { headers: { 'accept-encoding': 'gzip', 'if-none-match': tag } });
      assert.equal(again.status, 304, tag);
      assert.equal(again.headers.get('x-content-type-options'), 'nosniff');
    }
    const changed = await fetch(origin + '/zorblane.js', { headers: { 'if-none-match': '"other"' } });
    assert.equal(changed.status, 200);
    const since = await fetch(origin + '/index.html', { headers: { 'if-modified-since': first.headers.get('last-modified') } });
    assert.equal(since.status, 304);
  });
});

describe(`the page through the site in ${browserName}`, () => {
  let session;
  let native;
  before(async () => {
    native = recordNative(process.env.ZORBLANE_BINARY, nativeFrames);
    session = await launchBrowser();
  });
  after(async () => {
    await session?.close();
    native?.remove();
  });

  test('starts on a cold load with the native frames, breaking no rule of the policy', async (t) => {
    const problems = [];
    const page = await session.browser.newPage();
    try {
      page.on('console', (message) => {
        if (message.type() === 'error') problems.push(message.text());
      });
      page.on('pageerror', (error) => problems.push(error.message));
      // Violations from the document's start. WebKitWebDriver runs no script that early: its
      // pages hear them on the window they are opened into, as errors (webkit_session.mjs).
      const listen = () => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation', (event) =>
          window.violations.push(`${event.violatedDirective} blocked ${event.blockedURI}`));
      };
      if (browserName !== 'webkit') await page.evaluateOnNewDocument(listen);
      await page.setViewport({ width: 800, height: 640 });
      await page.goto(origin + '/');
      await page.waitForFunction(() => window.zorblane?.state.firstPictureAt != null,
        { timeout: 10000, polling: 20 });
      const firstPicture = await page.evaluate(() => window.zorblane.state.firstPictureAt);
      t.diagnostic(`${browserName}: the intro ${firstPicture.toFixed(0)} ms after a cold load`);
      await capture(page);
      await assertPictureEquals(page, native.intro(), `nginx-${browserName}-intro`, outputFolder);
      await page.keyboard.press('5');
      await page.waitForFunction(() => window.zorblane.state.frame >= 10, { timeout: 10000, polling: 20 });
      const shown = await capture(page);
      assert.ok(shown.frame <= nativeFrames, `frame ${shown.frame} is past the native recording`);
      await assertPictureEquals(page, native.frame(shown.frame), `nginx-${browserName}-frame`, outputFolder);
      assert.deepEqual(await page.evaluate(() => window.violations || []), []);
      // The inline style applied: the bar is laid out as a row of the body's column.
      assert.equal(await page.$eval('body', (body) => getComputedStyle(body).flexDirection), 'column');
    } finally {
      await page.close();
    }
    assert.deepEqual(problems, []);
  });
});
