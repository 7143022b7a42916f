// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a browser window on a private Xvfb, with keys typed through the X server
// (xdotool), as a person types them: they pass through the browser's own handling, which
// headless runs and injected key events skip. Full screen and Escape (each browser's exact outcome,
// and a held key's repeats), and a screenshot's download (Firefox's downloads panel takes the
// keyboard) in chromium, Firefox ESR and WebKitGTK (ZORBLANE_BROWSER).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { browserName, launchBrowser, serveFolder, startXvfb } from '../../support/browser_session.mjs';

const pageFolder = process.env.ZORBLANE_PAGE_DIR;
let xvfb;
let display;
let server;
let session;
let downloads;
let context;

const xdotool = (...words) => execFileSync('xdotool', words, { env: { ...process.env, DISPLAY: display } });
const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
const waitFor = (page, condition, argument) =>
  page.waitForFunction(condition, { timeout: 10000, polling: 20 }, argument);

// A fresh page with the keyboard's focus, at the prompt.
async function openPage() {
  const page = await context.newPage();
  await page.goto(server.url + 'index.html');
  await waitFor(page, () => window.zorblane.state.firstPictureAt !== null);
  await page.bringToFront();
  const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', 'zorblane'],
    { env: { ...process.env, DISPLAY: display } }).toString().trim().split('\n').pop();
  xdotool('windowfocus', '--sync', window);
  await page.click('#screen');  // the page, not the browser's own bars, has the keyboard
  return page;
}

before(async () => {
  assert.ok(pageFolder && fs.existsSync(path.join(pageFolder, 'index.html')), 'no page built');
  xvfb = await startXvfb();
  display = xvfb.display;
  server = await serveFolder(pageFolder);
  downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-downloads-'));
  session = await launchBrowser(browserName, undefined, { display });
  context = await session.browser.createBrowserContext({
    downloadBehavior: { policy: 'allow', downloadPath: downloads },
  });
});

after(async () => {
  if (session) await session.close();
  if (server) server.stop();
  if (xvfb) xvfb.stop();
  if (downloads) fs.rmSync(downloads, { recursive: true, force: true });
});

// In full screen the two browsers differ by design: chromium locks Escape to the page while a
// run goes on (Keyboard Lock), so the demo's Escape leaves full screen alone and a later one is
// the browser's; Firefox and WebKit have no such lock, their Escape leaves full screen and the
// page hands the same Escape to the demo.
const escapeInFullScreen = {
  chromium: { fullScreenAfterFirst: true },
  firefox: { fullScreenAfterFirst: false },
  webkit: { fullScreenAfterFirst: false },
}[browserName];

async function enterFullScreen(page) {
  await page.click('#fullscreen');
  await waitFor(page, () => document.fullscreenElement !== null);
  if (browserName === 'chromium') await waitFor(page, () => window.zorblane.state.escapeLocked);
}

const inFullScreen = (page) => page.evaluate(() => document.fullscreenElement !== null);

test('Escape typed in full screen ends the animation, and only a later one leaves in chromium', async () => {
  const page = await openPage();
  try {
    xdotool('key', '5');
    await waitFor(page, () => window.zorblane.state.frame >= 3);
    await enterFullScreen(page);
    // Held as a person holds a key: in chromium the run ends while it is still down (Firefox
    // leaves full screen, and so hands the page its Escape, only as it comes up).
    xdotool('keydown', 'Escape');
    await pause(150);
    xdotool('keyup', 'Escape');
    await waitFor(page, () => window.zorblane.state.runEnded);
    await pause(1000);  // for a full screen the browser would leave late
    assert.equal(await inFullScreen(page), escapeInFullScreen.fullScreenAfterFirst);
    if (escapeInFullScreen.fullScreenAfterFirst) {
      xdotool('key', 'Escape');
      await waitFor(page, () => document.fullscreenElement === null);
    }
    const now = await page.evaluate(() => ({ ...window.zorblane.state }));
    assert.deepEqual([now.runs, now.runEnded, now.bells], [1, true, 0]);
  } finally {
    await page.close();
  }
});

test('Escape held at the prompt in full screen leaves it with one bell, not one a repeat', async () => {
  const page = await openPage();
  try {
    await enterFullScreen(page);
    xdotool('keydown', 'Escape');
    // Chromium's press and hold is about two seconds; the X server repeats the key meanwhile.
    await pause(2500);
    xdotool('keyup', 'Escape');
    await waitFor(page, () => document.fullscreenElement === null);
    await pause(500);
    const now = await page.evaluate(() => ({ ...window.zorblane.state }));
    assert.deepEqual([now.runEnded, now.frame, now.bells], [false, 0, 1]);
  } finally {
    await page.close();
  }
});

// WebKitGTK's browsers take Ctrl+F5 for a reload before the page sees it: there the demo's other
// screenshot key, Shift+F12, is what a person presses.
const screenshotKey = browserName === 'webkit' ? 'shift+F12' : 'ctrl+F5';

test(`${screenshotKey} saves the screen and the keyboard comes back to the page`, async () => {
  const page = await openPage();
  try {
    xdotool('key', screenshotKey);
    const file = path.join(downloads, 'zorblane-0001.png');
    const deadline = Date.now() + 10000;
    while (!fs.existsSync(file) && Date.now() < deadline) await pause(50);
    assert.ok(fs.existsSync(file), `downloads: ${fs.readdirSync(downloads).join(', ')}`);
    await pause(500);  // for a downloads panel to open, if the browser opens one
    if (await page.evaluate(() => window.zorblane.state.keyboardTaken)) {
      // Firefox: the line under the picture says how to get the keyboard back.
      assert.match(await page.$eval('#message', (line) => line.textContent),
        /^Saved zorblane-0001\.png\. The browser's downloads list has the keyboard now: Escape/);
      xdotool('key', 'Escape');
      await waitFor(page, () => !window.zorblane.state.keyboardTaken);
      assert.equal(await page.$eval('#message', (line) => line.textContent), '');
    }
    xdotool('key', '5');
    await waitFor(page, () => window.zorblane.state.frame >= 3);
    assert.equal((await page.evaluate(() => window.zorblane.state.bells)), 0);
  } finally {
    await page.close();
  }
});
