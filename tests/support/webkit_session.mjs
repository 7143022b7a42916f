// SPDX-License-Identifier: GPL-2.0-or-later
// WebKitGTK's MiniBrowser driven by Debian's WebKitWebDriver (classic WebDriver over HTTP), with
// pages that answer the part of puppeteer's Page the page's tests use, so that the same tests run
// in WebKit beside chromium and Firefox. Limits: WebKitWebDriver serves one session at a time, so
// each browser (and each "context") is a driver and a MiniBrowser of its own; it has no console
// or error events, so a page's errors are caught by listeners on the window it is opened into
// (console.error's from once it has loaded); it has no touch emulation, no accessibility tree and
// no scripts run before a document's own.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { freePort } from './free_port.mjs';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
export const webkitDriver = '/usr/bin/WebKitWebDriver';

// WebDriver's code points for the keys puppeteer names.
const keyCodes = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
  Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Delete: '\uE017', Meta: '\uE03D',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, at) =>
    [`F${at + 1}`, String.fromCharCode(0xe031 + at)])),
};

function keyCode(key) {
  if (keyCodes[key]) return keyCodes[key];
  if ([...key].length === 1) return key;
  throw new Error(`no WebDriver key for '${key}'`);
}

class NotInWebKitDriver extends Error {}

const unsupported = (what) => () => {
  throw new NotInWebKitDriver(`WebKitWebDriver cannot ${what}`);
};

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Listeners for the errors and policy violations of a page, kept in the page for errors() to
// collect. They go on a window opened by a page of the same origin, which keeps its Window object
// for the document it loads, so they hear that document from its first script on.
const openWithListeners = (url) => {
  const opened = window.open(url, '_blank');
  const keep = (text) => {
    opened.zorblaneErrors = opened.zorblaneErrors || [];
    opened.zorblaneErrors.push(text);
  };
  opened.addEventListener('error', (event) => keep(event.message));
  opened.addEventListener('unhandledrejection', (event) => keep(String(event.reason)));
  opened.addEventListener('securitypolicyviolation', (event) =>
    keep(`${event.violatedDirective} blocked ${event.blockedURI}`));
  return true;
};

// What console.error writes, from once the page has loaded.
const consoleListener = () => {
  const consoleError = console.error;
  console.error = (...words) => {
    window.zorblaneErrors = window.zorblaneErrors || [];
    window.zorblaneErrors.push(words.map(String).join(' '));
    consoleError.apply(console, words);
  };
};

class WebKitPage {
  constructor(session, handle) {
    this.session = session;
    this.handle = handle;
    this.listeners = { console: [], pageerror: [] };
    this.keyboard = {
      down: (key) => this.keys([{ type: 'keyDown', value: keyCode(key) }]),
      up: (key) => this.keys([{ type: 'keyUp', value: keyCode(key) }]),
      press: (key) => this.keys([{ type: 'keyDown', value: keyCode(key) },
        { type: 'keyUp', value: keyCode(key) }]),
    };
    this.emulate = unsupported('emulate a touch screen');
    this.tap = unsupported('emulate a touch screen');
    this.evaluateOnNewDocument = unsupported('run a script before a document\'s own');
    this.accessibility = { snapshot: unsupported('read the accessibility tree') };
  }

  // Commands for this page, with its window made the session's current one first.
  command(method, path, body) {
    return this.session.inWindow(this.handle, () => this.session.call(method, path, body));
  }

  keys(actions) {
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  on(event, listener) {
    this.listeners[event]?.push(listener);
  }

  // An address of the web is opened from a page of its origin (the server's answer for an
  // address nothing has), in a window of its own that then becomes this page's, with the same
  // viewport; a file is loaded straight into the page.
  async goto(url) {
    this.address = url;
    if (!/^https?:/.test(url)) {
      await this.command('POST', '/url', { url });
    } else {
      await this.command('POST', '/url', { url: new URL('/zorblane-opener', url).href });
      const before = await this.command('GET', '/window/handles');
      await this.evaluate(openWithListeners, url);
      const opened = (await this.command('GET', '/window/handles')).find((handle) => !before.includes(handle));
      if (!opened) throw new Error(`no window opened for ${url}`);
      await this.session.closeWindow(this.handle);
      this.handle = opened;
      await this.waitForFunction(() => location.href !== 'about:blank' && document.readyState === 'complete',
        { timeout: 10000, polling: 20 });
      if (this.viewport) await this.setViewport(this.viewport);
    }
    await this.evaluate(consoleListener);
  }

  // The address last asked for, as puppeteer answers it: at once.
  url() {
    return this.address ?? 'about:blank';
  }

  // Hands the errors met since the last time to the page's 'pageerror' listeners.
  async errors() {
    const found = await this.evaluate(() => (window.zorblaneErrors || []).splice(0));
    for (const text of found) this.listeners.pageerror.forEach((listener) => listener(new Error(text)));
    return found;
  }

  // As puppeteer's: a function and its argument, the answer awaited if it is a promise.
  evaluate(fn, ...args) {
    const script = typeof fn === 'function' ? `return (${fn}).apply(null, arguments);` : `return ${fn};`;
    return this.command('POST', '/execute/sync', { script, args });
  }

  async waitForFunction(fn, { timeout = 30000, polling = 100 } = {}, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const answer = await this.evaluate(fn, ...args);
      if (answer) return answer;
      if (Date.now() > deadline) throw new Error(`Waiting failed: ${timeout}ms exceeded: ${fn}`);
      await pause(polling);
    }
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(${fn})(document.querySelector(${JSON.stringify(selector)}), ...arguments)`, ...args);
  }

  $$eval(selector, fn, ...args) {
    return this.evaluate(`(${fn})([...document.querySelectorAll(${JSON.stringify(selector)})], ...arguments)`,
      ...args);
  }

  async click(selector) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    await this.command('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  // The window made as large as the viewport asked for and the browser's bars around it.
  // The window is resized after the driver answers, so each try waits for the viewport to change.
  async setViewport({ width, height }) {
    this.viewport = { width, height };
    const viewport = () => this.evaluate(() => [innerWidth, innerHeight]);
    let inner = await viewport();
    for (let attempt = 0; attempt < 3; ++attempt) {
      if (inner[0] === width && inner[1] === height) return;
      const outer = await this.command('GET', '/window/rect');
      await this.command('POST', '/window/rect', {
        x: 0, y: 0, width: width + outer.width - inner[0], height: height + outer.height - inner[1],
      });
      const before = inner;
      const deadline = Date.now() + 1000;
      do {
        await pause(10);
        inner = await viewport();
      } while (inner[0] === before[0] && inner[1] === before[1] && Date.now() < deadline);
    }
    if (inner[0] === width && inner[1] === height) return;
    throw new Error(`the viewport stays ${inner.join(' x ')}, not ${width} x ${height}`);
  }

  bringToFront() {
    return this.command('POST', '/window', { handle: this.handle });
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  async close() {
    await this.errors().catch(() => {});
    await this.session.closeWindow(this.handle);
  }
}

// One WebKitWebDriver, its MiniBrowser and its session. environment is added to the driver's,
// which the MiniBrowser inherits.
class WebKitSession {
  constructor(environment) {
    this.environment = environment;
    this.current = null;
    this.queue = Promise.resolve();
    this.firstWindow = null;
  }

  async start() {
    this.port = await freePort();
    this.driver = spawn(webkitDriver, [`--port=${this.port}`], {
      stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...this.environment },
    });
    this.driverOutput = '';
    this.driver.stderr.on('data', (data) => { this.driverOutput += data; });
    this.stopDriver = () => this.driver.kill();
    process.on('exit', this.stopDriver);
    const deadline = Date.now() + 10000;
    for (;;) {
      try {
        await this.request('GET', '/status');
        break;
      } catch (error) {
        if (Date.now() > deadline || this.driver.exitCode !== null) {
          throw new Error(`WebKitWebDriver did not start: ${error.message} ${this.driverOutput}`);
        }
        await pause(50);
      }
    }
    const created = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
        // As Safari: no sound before the person has pressed something. Pages may open windows,
        // as goto does.
        binary: miniBrowser, args: ['--automation', '--media-playback-requires-user-gesture=true',
          '--javascript-can-open-windows-automatically=true'],
      } } },
    });
    this.id = created.sessionId;
    this.version = created.capabilities.browserVersion;
    this.firstWindow = await this.call('GET', '/window');
    this.current = this.firstWindow;
  }

  async request(method, path, body) {
    const response = await fetch(`http://127.0.0.1:${this.port}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`WebKitWebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    }
    return answer.value;
  }

  call(method, path, body) {
    return this.request(method, `/session/${this.id}${path}`, body);
  }

  // Runs work with handle the current window, one piece of work at a time.
  inWindow(handle, work) {
    const next = this.queue.then(async () => {
      if (this.current !== handle) {
        await this.call('POST', '/window', { handle });
        this.current = handle;
      }
      return work();
    });
    this.queue = next.catch(() => {});
    return next;
  }

  // A new page in a window of its own, at puppeteer's default size: a tab behind another would
  // be a hidden page, which the demo pauses for.
  async newPage() {
    const { handle } = await this.inWindow(this.firstWindow, () =>
      this.call('POST', '/window/new', { type: 'window' }));
    const page = new WebKitPage(this, handle);
    await page.setViewport({ width: 800, height: 600 });
    return page;
  }

  closeWindow(handle) {
    return this.inWindow(handle, async () => {
      await this.call('DELETE', '/actions').catch(() => {});
      await this.call('DELETE', '/window');
      this.current = null;
    });
  }

  async close() {
    try {
      if (this.id) await this.request('DELETE', `/session/${this.id}`);
    } finally {
      process.off('exit', this.stopDriver);
      this.driver?.kill();
    }
  }
}

// A MiniBrowser on the X display given, its downloads going to downloads where that is given:
// WebKitGTK saves them in the XDG download folder, which glib reads from user-dirs.dirs in the
// configuration folder, here a scratch one.
export async function launchWebKit({ display, downloads = null }) {
  const configuration = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-webkit-'));
  const removeConfiguration = () => fs.rmSync(configuration, { recursive: true, force: true });
  process.on('exit', removeConfiguration);
  const environment = { DISPLAY: display, XDG_CONFIG_HOME: configuration };
  if (downloads) {
    fs.writeFileSync(path.join(configuration, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  }
  const session = new WebKitSession(environment);
  const close = async () => {
    try {
      await session.close();
    } finally {
      process.off('exit', removeConfiguration);
      removeConfiguration();
    }
  };
  try {
    await session.start();
  } catch (error) {
    await close().catch(() => {});
    throw error;
  }
  const browser = {
    newPage: () => session.newPage(),
    version: async () => `MiniBrowser/${session.version}`,
    userAgent: () => session.inWindow(session.firstWindow, () =>
      session.call('POST', '/execute/sync', { script: 'return navigator.userAgent', args: [] })),
    // A context with a download folder of its own is a browser of its own.
    createBrowserContext: async ({ downloadBehavior } = {}) => {
      const context = await launchWebKit({ display, downloads: downloadBehavior?.downloadPath });
      return { newPage: () => context.newPage(), close: () => context.close() };
    },
    close,
  };
  return browser;
}
