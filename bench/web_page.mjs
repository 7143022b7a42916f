// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the web page in chromium and Firefox ESR: its size, the time from navigation to the
// intro on the canvas (headless), and the share of a core that all the browser's processes take
// while the demo animates in a real window, each window on a private Xvfb of its size with no
// window manager, against the same browser playing the program's own MP4 in a <video> of the
// picture's size in the same window; at 1920 x 1080 also while the demo waits at the prompt and
// after a bell there. Prints Markdown rows, then a table with a row per engine and window.
//   node bench/web_page.mjs [--port=N] [--folder=DIR] [--program=PATH] [--seconds=S]
//        [--engines=chromium,firefox] [--windows=1024x768,1920x1080@2,...] [PAGE_FOLDER]
// PAGE_FOLDER is build-web/ unless given; PATH the native program that records the video
// (build/zorblane); S the seconds each figure is measured over (10); a window is WIDTHxHEIGHT in
// device pixels, @2 for two device pixels to a CSS pixel. The X displays tried are :210 to :219
// (ZORBLANE_BENCH_DISPLAYS=FIRST-LAST to choose others).
// The page is opened from disk (file://) and chromium driven over pipes, so no TCP port is
// opened but Firefox's WebDriver BiDi (on one the system picks, or one of
// ZORBLANE_TEST_PORTS), unless --port=N serves it on 127.0.0.1:N as a web host would;
// --folder=DIR holds the browser's scratch profile (default: TMPDIR or /tmp). It can so run
// beside other jobs.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { browserPaths, launchBrowser, serveFolder } from '../tests/support/browser_session.mjs';

const parseWindow = (text) => {
  const found = /^(\d+)x(\d+)(?:@([1-4]))?$/.exec(text);
  return found && { width: Number(found[1]), height: Number(found[2]), scale: Number(found[3] || 1) };
};
const displayRange = /^(\d+)-(\d+)$/.exec(process.env.ZORBLANE_BENCH_DISPLAYS || '210-219');
const options = {
  port: null, folder: os.tmpdir(), page: 'build-web', program: path.resolve('build/zorblane'), seconds: 10,
  engines: ['chromium', 'firefox'],
  windows: ['1024x768', '1920x1080', '2560x1440', '3840x2160', '1920x1080@2'].map(parseWindow),
  displays: [],
};
for (let number = Number(displayRange[1]); number <= Number(displayRange[2]); ++number)
  options.displays.push(number);
for (const argument of process.argv.slice(2)) {
  const [name, value] = argument.split(/=(.*)/s);
  if (name === '--port' && /^\d+$/.test(value) && Number(value) > 0 && Number(value) < 65536) {
    options.port = Number(value);
  } else if (name === '--folder' && value) {
    options.folder = value;
  } else if (name === '--program' && value) {
    options.program = path.resolve(value);
  } else if (name === '--seconds' && Number(value) >= 1) {
    options.seconds = Number(value);
  } else if (name === '--engines' && value && value.split(',').every((engine) => browserPaths[engine])) {
    options.engines = value.split(',');
  } else if (name === '--windows' && value && value.split(',').every(parseWindow)) {
    options.windows = value.split(',').map(parseWindow);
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
const pause = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// The program's own video of the animation, played in a <video> at the picture's place and
// size: what the same browser spends showing the same frames at the same size without the page.
function recordVideo(scratch) {
  const video = path.join(scratch, 'zorblane.mp4');
  execFileSync(options.program, ['--display=headless', '--fps=70', `--seconds=${options.seconds + 4}`,
    `--record=${video}`], { input: '5' });
  fs.writeFileSync(path.join(scratch, 'video.html'), `<!DOCTYPE html>
<html><body style="margin: 0; background: #000; overflow: hidden">
<video src="zorblane.mp4" autoplay muted loop playsinline
  style="position: absolute; object-fit: fill; left: 0; top: 0; width: 0; height: 0"></video>
<script>
  var video = document.querySelector('video');
  var place = decodeURIComponent(location.hash.slice(1)).split(',');
  ['left', 'top', 'width', 'height'].forEach(function (side, at) { video.style[side] = place[at] + 'px'; });
</script></body></html>`);
  return pathToFileURL(path.join(scratch, 'video.html')).href;
}

// A private Xvfb of the window's size on the first free display of the bench's own; resolves
// to { display, stop }.
async function startXvfb(width, height) {
  for (const number of options.displays) {
    const lock = `/tmp/.X${number}-lock`;
    if (fs.existsSync(lock) || fs.existsSync(`/tmp/.X11-unix/X${number}`)) continue;
    const xvfb = spawn('Xvfb', [`:${number}`, '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { stdio: 'ignore' });
    const stop = () => xvfb.kill();
    process.on('exit', stop);
    let ended = false;
    xvfb.on('exit', () => { ended = true; });
    for (let wait = 0; wait < 100 && !ended && !fs.existsSync(`/tmp/.X11-unix/X${number}`); ++wait)
      await pause(0.05);
    if (!ended) return { display: `:${number}`, stop: () => { process.off('exit', stop); stop(); } };
  }
  throw new Error(`no free X display among :${options.displays.join(', :')}`);
}

// The animation on the page in a window: its share of a core, its rate, where its picture went
// (in device and CSS pixels) and how; at the prompt and after a bell there too when asked.
async function measurePage(session, idle) {
  const root = session.browser.process().pid;
  const tab = await session.browser.newPage();
  await tab.goto(server.url + 'index.html');
  await tab.waitForFunction(() => window.zorblane.state.firstPictureAt !== null);
  await tab.bringToFront();
  const figures = {};
  if (idle) {
    await pause(1);
    figures.prompt = await corePercent(root, 5);
    await tab.keyboard.press('ArrowUp');
    await tab.waitForFunction(() => window.zorblane.state.bellSeconds.length === 1);
    await pause(0.5);
    figures.afterBell = await corePercent(root, 5);
  }
  await tab.keyboard.press('5');
  await pause(1);
  const first = await tab.evaluate(() => [window.zorblane.state.frame, performance.now()]);
  figures.animating = await corePercent(root, options.seconds);
  const last = await tab.evaluate(() => [window.zorblane.state.frame, performance.now()]);
  figures.rate = ((last[0] - first[0]) * 1000) / (last[1] - first[1]);
  Object.assign(figures, await tab.evaluate(() => {
    const box = document.getElementById('picture').getBoundingClientRect();
    return { ratio: devicePixelRatio, blocks: window.zorblane.state.blocks,
             place: [box.left, box.top, box.width, box.height],
             shown: [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)] };
  }));
  await tab.close();
  return figures;
}

// The program's video at the place the page's picture had: its share of a core and the frames
// the browser presented a second.
async function measureVideo(session, videoUrl, place) {
  const root = session.browser.process().pid;
  const tab = await session.browser.newPage();
  await tab.goto(videoUrl + '#' + place.join(','));
  await tab.bringToFront();
  await tab.waitForFunction(() => document.querySelector('video').currentTime > 0.5, { timeout: 20000 });
  const frames = () => tab.evaluate(() => {
    const quality = document.querySelector('video').getVideoPlaybackQuality();
    return [quality.totalVideoFrames - quality.droppedVideoFrames, performance.now()];
  });
  const first = await frames();
  const cpu = await corePercent(root, options.seconds);
  const last = await frames();
  await tab.close();
  return { cpu, rate: ((last[0] - first[0]) * 1000) / (last[1] - first[1]) };
}

const scratch = fs.mkdtempSync(path.join(options.folder, 'zorblane-bench-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
const videoUrl = recordVideo(scratch);
const table = [];
try {
  for (const name of options.engines) {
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
      row(`${name}: navigation to the intro on the canvas (headless, median of 7, ${where})`,
        `${median(loads).toFixed(0)} ms (${Math.min(...loads).toFixed(0)}–${Math.max(...loads).toFixed(0)})`);
    } finally {
      await session.close();
    }
    for (const size of options.windows) {
      const xvfb = await startXvfb(size.width, size.height);
      try {
        const session = await launchBrowser(name, undefined, { pipe: true, display: xvfb.display, window: size });
        try {
          const idle = size.width === 1920 && size.height === 1080 && size.scale === 1;
          const page = await measurePage(session, idle);
          const video = await measureVideo(session, videoUrl, page.place);
          const window = `${size.width} × ${size.height}${size.scale === 1 ? '' : ` at scale ${size.scale}`}`;
          if (idle) {
            row(`${name}, ${window} window: waiting at the prompt`, `${page.prompt.toFixed(1)} % of a core`);
            row(`${name}, ${window} window: at the prompt after a bell`, `${page.afterBell.toFixed(1)} % of a core`);
          }
          const how = page.blocks ? `${page.blocks.across} × ${page.blocks.down} blocks` : 'scaled';
          table.push(`| ${name} | ${window} | ${page.shown[0]} × ${page.shown[1]}, ${how} | ` +
            `${page.animating.toFixed(1)} % at ${page.rate.toFixed(1)} frames/s | ` +
            `${video.cpu.toFixed(1)} % at ${video.rate.toFixed(1)} frames/s | ` +
            `${(page.animating / video.cpu).toFixed(2)} |`);
        } finally {
          await session.close();
        }
      } finally {
        xvfb.stop();
      }
    }
  }
} finally {
  server.stop();
}
console.log('');
console.log('| engine | window (device pixels) | picture | page animating, all processes | its MP4 in a <video> | page / MP4 |');
console.log('|---|---|---|---|---|---|');
table.forEach((line) => console.log(line));
