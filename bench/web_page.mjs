// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the web page in headless chromium and Firefox ESR: its size, the time from navigation
// to the intro on the canvas, and the share of a core that all the browser's processes take while
// the demo waits at the prompt, after a bell there, and while it animates, in a 1024 x 768 and a
// 1920 x 1080 window. Prints Markdown rows.
//   node bench/web_page.mjs [--port=N] [--folder=DIR] [PAGE_FOLDER]   (default build-web/)
// The page is opened from disk (file://) and chromium driven over pipes, so no TCP port is
// opened but Firefox's WebDriver BiDi (on one the system picks, or one of
// ZORBLANE_TEST_PORTS), unless --port=N serves it on 127.0.0.1:N as a web host would;
// --folder=DIR holds the browser's scratch profile (default: TMPDIR or /tmp). It can so run
// beside other jobs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { launchBrowser, serveFolder } from '../tests/support/browser_session.mjs';

const options = { port: null, folder: os.tmpdir(), page: 'build-web' };
for (const argument of process.argv.slice(2)) {
  const [name, value] = argument.split(/=(.*)/s);
  if (name === '--port' && /^\d+$/.test(value) && Number(value) > 0 && Number(value) < 65536) {
    options.port = Number(value);
  } else if (name === '--folder' && value) {
    options.folder = value;
  } else if (!argument.startsWith('--')) {
    options.page = argument;
  } else {
    console.error(`web_page.mjs: unknown or bad option '${argument}'`);
    process.exit(2);
  }
}
const folder = path.resolve(options.page);
const script = fs.readFileSync(path.join(folder, 'zorblane.js'));
const page = fs.readFileSync(path.join(folder, 'index.html'));
const embedded = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(script.toString());
const wasm = embedded ? Buffer.from(embedded[1], 'base64') : Buffer.alloc(0);
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const row = (what, value) => console.log(`| ${what} | ${value} |`);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

row('wasm (inside zorblane.js)', `${kib(wasm.length)}, ${kib(zlib.gzipSync(wasm).length)} gzipped`);
row('zorblane.js with the wasm as base64',
  `${kib(script.length)}, ${kib(zlib.gzipSync(script).length)} gzipped`);
row('index.html', `${kib(page.length)}`);

const ticksPerSecond = 100;  // USER_HZ on Linux
function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {}
  }
  const all = [];
  const walk = (pid) => { all.push(pid); (children.get(pid) || []).forEach(walk); };
  walk(root);
  return all;
}
function cpuTicks(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      total += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return total;
}
async function corePercent(root, seconds) {
  const pids = processTree(root);
  const before = cpuTicks(pids);
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const elapsed = (Date.now() - start) / 1000;
  return (100 * (cpuTicks(pids) - before)) / ticksPerSecond / elapsed;
}

fs.mkdirSync(options.folder, { recursive: true });
process.env.TMPDIR = options.folder;  // where the browser's profile is made
// The page's port is the page server's alone: Firefox's WebDriver BiDi is not handed it.
const server = options.port === null
  ? { url: pathToFileURL(folder).href + '/', stop: () => {} }
  : await serveFolder(folder, options.port);
const where = options.port === null ? 'opened from disk' : 'local server';
// The share of a core of all the browser's processes at the prompt, after a bell there, and while
// the demo animates, in a window of this size.
async function measure(session, width, height) {
  const tab = await session.browser.newPage();
  await tab.setViewport({ width, height });
  await tab.goto(server.url + 'index.html');
  await tab.waitForFunction(() => window.zorblane.state.firstPictureAt !== null);
  const root = session.browser.process().pid;
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const prompt = await corePercent(root, 5);
  await tab.keyboard.press('ArrowUp');
  await tab.waitForFunction(() => window.zorblane.state.bellSeconds.length === 1);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const afterBell = await corePercent(root, 5);
  await tab.keyboard.press('5');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const first = await tab.evaluate(() => [window.zorblane.state.frame, performance.now()]);
  const animating = await corePercent(root, 10);
  const last = await tab.evaluate(() => [window.zorblane.state.frame, performance.now()]);
  const shown = await tab.evaluate(() => {
    const box = document.getElementById('picture').getBoundingClientRect();
    return { width: Math.round(box.width * devicePixelRatio), height: Math.round(box.height * devicePixelRatio) };
  });
  await tab.close();
  return { prompt, afterBell, animating, shown,
           rate: ((last[0] - first[0]) * 1000) / (last[1] - first[1]) };
}

try {
  for (const name of ['chromium', 'firefox']) {
    const session = await launchBrowser(name, undefined, { pipe: true });
    try {
      const loads = [];
      for (let run = 0; run < 7; ++run) {
        const tab = await session.browser.newPage();
        await tab.goto(server.url + 'index.html');
        await tab.waitForFunction(() => window.zorblane.state.firstPictureAt !== null, { polling: 5 });
        loads.push(await tab.evaluate(() => window.zorblane.state.firstPictureAt));
        await tab.close();
      }
      row(`${name}: navigation to the intro on the canvas (median of 7, ${where})`,
        `${median(loads).toFixed(0)} ms (${Math.min(...loads).toFixed(0)}–${Math.max(...loads).toFixed(0)})`);
      for (const [width, height] of [[1024, 768], [1920, 1080]]) {
        const figures = await measure(session, width, height);
        const window = `${width} × ${height} window, all its processes`;
        row(`${name}, ${window}: waiting at the prompt`, `${figures.prompt.toFixed(1)} % of a core`);
        row(`${name}, ${window}: at the prompt after a bell`, `${figures.afterBell.toFixed(1)} % of a core`);
        row(`${name}, ${window}: animating, ${figures.shown.width} × ${figures.shown.height} picture`,
          `${figures.animating.toFixed(1)} % of a core at ${figures.rate.toFixed(1)} frames a second`);
      }
    } finally {
      await session.close();
    }
  }
} finally {
  server.stop();
}
