// SPDX-License-Identifier: GPL-2.0-or-later
// Debian's chromium or Firefox ESR, headless and private, driven by puppeteer-core (chromium over
// the DevTools protocol, Firefox over WebDriver BiDi), or WebKitGTK's MiniBrowser on a private
// Xvfb through WebKitWebDriver (webkit_session.mjs), with a folder served by python3's
// http.server on 127.0.0.1 (scripts/web's server). Nothing is downloaded.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { launchWebKit, webkitDriver } from './webkit_session.mjs';

export const browserPaths = {
  chromium: '/usr/lib/chromium/chromium',
  firefox: '/usr/lib/firefox-esr/firefox-esr',
  webkit: webkitDriver,
};

// ZORBLANE_BROWSER names the browser of a run; chromium unless told.
export const browserName = process.env.ZORBLANE_BROWSER || 'chromium';
if (!browserPaths[browserName]) throw new Error(`unknown browser '${browserName}'`);

// The narrowest viewport the browser's window takes: MiniBrowser's window is as wide as its
// toolbar at least.
export const narrowestWindow = browserName === 'webkit' ? 460 : 0;

// The ports a test may serve on: ZORBLANE_TEST_PORTS=FIRST-LAST keeps runs on a shared machine
// apart; without it the system picks a free one.
export function testPorts() {
  const range = /^(\d+)-(\d+)$/.exec(process.env.ZORBLANE_TEST_PORTS || '');
  if (!range) return [0];
  const ports = [];
  for (let port = Number(range[1]); port <= Number(range[2]); ++port) ports.push(port);
  // A random start spreads parallel runs over the range.
  const start = Math.floor(Math.random() * ports.length);
  return ports.slice(start).concat(ports.slice(0, start));
}

// Runs command (an array) until it prints a line matching ready, trying each free port in turn
// (portArguments(port) gives its arguments): those of ports, or of the run's range; resolves to
// { url, port, process, stop }.
export async function startServer(command, portArguments, ready, { ports = testPorts(), ...options } = {}) {
  let lastError;
  for (const port of ports) {
    try {
      return await startOnce(command.concat(portArguments(port)), ready, options);
    } catch (error) {
      lastError = error;
      if (!/in use/i.test(error.message)) throw error;
    }
  }
  throw lastError;
}

function startOnce(command, ready, options) {
  return new Promise((resolve, reject) => {
    const server = spawn(command[0], command.slice(1), {
      stdio: ['ignore', 'pipe', 'pipe'],
      ...options,
    });
    let output = '';
    // A run that ends early (an exception, ctest's timeout) takes its server with it.
    const stop = () => server.kill();
    process.on('exit', stop);
    for (const signal of ['SIGINT', 'SIGTERM']) {
      process.once(signal, () => {
        stop();
        process.exit(128 + (signal === 'SIGINT' ? 2 : 15));
      });
    }
    server.on('error', reject);
    server.on('exit', (code) => {
      process.off('exit', stop);
      reject(new Error(`${command.join(' ')} ended (${code}): ${output}`));
    });
    const take = (data) => {
      output += data;
      const found = ready.exec(output);
      if (found) {
        resolve({
          url: `http://127.0.0.1:${found[1]}/`,
          port: Number(found[1]),
          process: server,
          output: () => output,
          stop: () => {
            process.off('exit', stop);
            stop();
          },
        });
      }
    };
    server.stdout.on('data', take);
    server.stderr.on('data', take);
  });
}

export const webServer = path.resolve(path.dirname(new URL(import.meta.url).pathname),
  '../../scripts/web_server.py');

// Serves folder on 127.0.0.1 with scripts/web's server, on port when given (else one of the
// run's range, or any free one); resolves to { url, stop }.
export function serveFolder(folder, port = null) {
  return startServer(['python3', webServer, '--bind=127.0.0.1', folder],
    (chosen) => [`--port=${chosen}`], /at http:\/\/127\.0\.0\.1:(\d+)\//,
    port === null ? {} : { ports: [port] });
}

export const Pointer = { fine: 'fine', coarse: 'coarse' };

// Xvfb on a free display it picks itself (-displayfd), at the size given; resolves to
// { display, stop }. It ends with the run.
export function startXvfb(size = '1280x800') {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    const stop = () => xvfb.kill();
    process.on('exit', stop);
    let answer = '';
    xvfb.stdio[3].on('data', (data) => {
      answer += data;
      if (answer.includes('\n')) {
        resolve({ display: ':' + answer.trim(), stop: () => { process.off('exit', stop); stop(); } });
      }
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

// Firefox over WebDriver BiDi, listening on port (0: one the system picks).
function launchFirefox(profile, pointer, port, display, window) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: browserPaths.firefox,
    ...windowOn(display, window),
    ...(window ? { args: ['--kiosk', ...windowSize(window, (across, down) =>
      [`--width=${across}`, `--height=${down}`])] } : {}),
    userDataDir: profile,
    debuggingPort: port,
    extraPrefsFirefox: {
      ...(window ? { 'layout.css.devPixelsPerPx': String(window.scale) } : {}),
      // Without a sound server Firefox's audio contexts never start; chromium's headless mode
      // has a sound device of its own that plays into nothing, and this is Firefox's.
      'media.cubeb.force_mock_context': true,
      ...(pointer === Pointer.coarse ? {
        'ui.primaryPointerCapabilities': 1,
        'ui.allPointerCapabilities': 1,
        'dom.w3c_touch_events.enabled': 1,
      } : {}),
    },
  });
}

// A browser with a fresh profile, removed again by close(). Chromium's pages emulate a touch
// screen when asked (page.emulate); Firefox's cannot, so a Firefox for a touch screen is started
// with a coarse pointer and touch events throughout. With pipe, chromium is driven over pipes
// rather than a TCP port; with display, the browser opens a window on that X display; with window
// ({ width, height, scale }: device pixels and device pixels to a CSS pixel) as well, the window
// fills that X screen without the browser's bars (kiosk), the page at the window's size.
// A window's size as the browser takes it on its command line: in CSS pixels.
function windowSize(window, argumentsFor) {
  return argumentsFor(Math.round(window.width / window.scale), Math.round(window.height / window.scale));
}

// Headless, or in a window on the X display given.
function windowOn(display, window) {
  if (!display) return { headless: true };
  return { headless: false, env: { ...process.env, DISPLAY: display },
           ...(window ? { defaultViewport: null } : {}) };
}

export async function launchBrowser(name = browserName, pointer = Pointer.fine,
  { pipe = false, display = null, window = null } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zorblane-${name}-`));
  const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  process.on('exit', removeProfile);
  let browser;
  let xvfb = null;
  if (name === 'webkit') {
    // WebKitGTK has no headless mode: its windows go on an X server of their own, large enough
    // for the largest viewport the tests ask for.
    if (!display) xvfb = await startXvfb('2560x1600');
    browser = await launchWebKit({ display: display || xvfb.display });
  } else if (name === 'firefox') {
    // Firefox is driven over a WebSocket, on a port of the run's range when it has one.
    const ports = testPorts().slice(0, 8);
    for (const [index, port] of ports.entries()) {
      try {
        browser = await launchFirefox(profile, pointer, port, display, window);
        break;
      } catch (error) {
        if (index === ports.length - 1) throw error;
      }
    }
  } else {
    const args = [
      ...(display ? [] : ['--headless']),
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${profile}`,
      ...(window ? ['--kiosk', '--window-position=0,0', `--force-device-scale-factor=${window.scale}`,
                    ...windowSize(window, (across, down) => [`--window-size=${across},${down}`])] : []),
    ];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: browserPaths.chromium,
      ...windowOn(display, window),
      pipe,
      args,
      // In a window of a given size, no bar saying the browser is automated takes its top.
      ignoreDefaultArgs: ['--user-data-dir', ...(window ? ['--enable-automation'] : [])],
    });
  }
  return {
    name,
    browser,
    close: async () => {
      await browser.close();
      xvfb?.stop();
      process.off('exit', removeProfile);
      removeProfile();
    },
  };
}

// Recordings played in the browser: the program run once for each entry of runs ({ args, keys }:
// its arguments and the keys piped in) in a fresh folder, an empty page beside what it recorded,
// the folder served and the browser opened. close() ends the browser and the server and removes
// the folder.
export async function servedRecordings(prefix, runs) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const recordings = {
    folder,
    server: null,
    session: null,
    async close() {
      await recordings.session?.close();
      recordings.server?.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
  try {
    for (const { args, keys } of runs)
      execFileSync(process.env.ZORBLANE_BINARY, args, { cwd: folder, input: keys });
    fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><body></body>');
    recordings.server = await serveFolder(folder);
    recordings.session = await launchBrowser();
  } catch (error) {
    await recordings.close();
    throw error;
  }
  return recordings;
}
