// SPDX-License-Identifier: GPL-2.0-or-later
// The page in headless chromium, Firefox ESR or WebKitGTK (ZORBLANE_BROWSER), tried as a person would: the intro, a rejected key's bell, the
// animation against the native program's frames, a hidden page's pause, Escape and the farewell,
// starting again, the page's shape at any size, the picture enlarged by the compositor, the keys kept from the browser, the screenshot,
// the bell's tone, the parameters, and no console errors on the way.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { Pointer, browserName, launchBrowser, narrowestWindow, serveFolder } from
  '../../support/browser_session.mjs';
import { assertPictureEquals, capture, recordNative } from '../../support/page_frames.mjs';

const pageFolder = process.env.ZORBLANE_PAGE_DIR;
const nativeProgram = process.env.ZORBLANE_BINARY;
const outputFolder = process.env.ZORBLANE_TEST_OUTPUT || os.tmpdir();
const nativeFrames = 300;

let server;
let session;
let nativeRecording;
const consoleErrors = [];

const nativeIntro = () => nativeRecording.intro();
const nativeFrame = (frame) => nativeRecording.frame(frame);
const nativeFarewell = () => nativeRecording.farewell();

async function openPage(query = '', context = session.browser, base = server.url) {
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(`${page.url()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => consoleErrors.push(`${page.url()}: ${error.message}`));
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(base + 'index.html' + query);
  await waitFor(page, () => window.zorblane.state.firstPictureAt !== null);
  return page;
}

async function waitFor(page, condition, argument) {
  await page.waitForFunction(condition, { timeout: 10000, polling: 20 }, argument);
}

const state = (page) => page.evaluate(() => ({ ...window.zorblane.state }));

const assertCapturedEquals = (page, expectedPng, name) =>
  assertPictureEquals(page, expectedPng, name, outputFolder);

// Presses digit and compares a frame a little way into the animation with the native one.
async function assertAnimationMatchesNative(page, name) {
  await page.keyboard.press('5');
  await waitFor(page, () => window.zorblane.state.frame >= 10);
  const shown = await capture(page);
  assert.ok(shown.frame <= nativeFrames, `frame ${shown.frame} is past the native recording`);
  await assertCapturedEquals(page, nativeFrame(shown.frame), `${name}-frame-${shown.frame}`);
}

before(async () => {
  assert.ok(pageFolder && fs.existsSync(path.join(pageFolder, 'index.html')), 'no page built');
  nativeRecording = recordNative(nativeProgram, nativeFrames);
  server = await serveFolder(pageFolder);
  session = await launchBrowser();
});

after(async () => {
  if (session) await session.close();
  if (server) server.stop();
  nativeRecording?.remove();
});

describe('a run on the page', () => {
  let page;
  before(async () => { page = await openPage(); });
  after(async () => { await page.close(); });

  test('shows the intro as the native program draws it, text in its colours', async () => {
    const shown = await capture(page);
    assert.deepEqual([shown.width, shown.height], [720, 400]);
    // Row 4 from column 21 holds the banner in light grey, row 5 the credit in light blue: 9 x 16
    // cells, the 6-bit levels 42 and 21/63 on the 8-bit scale.
    const colours = await page.evaluate(() => {
      const found = (row) => {
        const seen = new Set();
        for (let y = (row - 1) * 16; y < row * 16; ++y) {
          for (let x = 20 * 9; x < 56 * 9; ++x) {
            const at = (y * 720 + x) * 4;
            seen.add(window.captured.rgba.slice(at, at + 3).join(','));
          }
        }
        return [...seen].sort();
      };
      return { banner: found(4), credit: found(5), blank: found(6) };
    });
    assert.deepEqual(colours.banner, ['0,0,0', '170,170,170']);
    assert.deepEqual(colours.credit, ['0,0,0', '85,85,255']);
    assert.deepEqual(colours.blank, ['0,0,0']);
    await assertCapturedEquals(page, nativeIntro(), 'web-intro');
  });

  test('rings one bell for an arrow key at the prompt and stays there', async () => {
    const before = await state(page);
    await page.keyboard.press('ArrowUp');
    await waitFor(page, (bells) => window.zorblane.state.bells > bells, before.bells);
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await state(page);
    assert.equal(now.bells, before.bells + 1);
    assert.equal(now.frame, 0);
  });

  test('starts the animation with "5", frame for frame the native one', async () => {
    await assertAnimationMatchesNative(page, 'web-first-run');
  });

  test('paces the animation at no more than 70 frames a second', async () => {
    const first = await page.evaluate(() => [window.zorblane.state.frame, performance.now()]);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const last = await page.evaluate(() => [window.zorblane.state.frame, performance.now()]);
    const rate = ((last[0] - first[0]) * 1000) / (last[1] - first[1]);
    assert.ok(rate <= 72, `${rate.toFixed(1)} frames a second`);
    assert.ok(rate >= 20, `${rate.toFixed(1)} frames a second`);
  });

  test('pauses while the page is hidden and goes on from the same frame when shown', async () => {
    const setHidden = (hidden) => page.evaluate((value) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hiddenAt = (await state(page)).frame;
    await new Promise((resolve) => setTimeout(resolve, 500));
    const stillHidden = (await state(page)).frame;
    // The frame already due when the page was hidden may still come; then nothing.
    assert.ok(stillHidden - hiddenAt <= 1, `${stillHidden - hiddenAt} frames while hidden`);
    await setHidden(false);
    await waitFor(page, (frame) => window.zorblane.state.frame >= frame + 5, stillHidden);
    const shown = await capture(page);
    await assertCapturedEquals(page, nativeFrame(shown.frame), `web-after-hidden-frame-${shown.frame}`);
  });

  test('shows the farewell after Escape and keeps it', async () => {
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.zorblane.state.runEnded);
    await new Promise((resolve) => setTimeout(resolve, 100));
    await capture(page);
    await assertCapturedEquals(page, nativeFarewell(), 'web-farewell');
    assert.equal(await page.$eval('#again', (button) => button.hidden), false);
  });

  test('starts a clean second run with Enter, and again with the button', async () => {
    await page.keyboard.press('Enter');
    await waitFor(page, () => !window.zorblane.state.runEnded && window.zorblane.state.runs === 2);
    await capture(page);
    await assertCapturedEquals(page, nativeIntro(), 'web-second-intro');
    await assertAnimationMatchesNative(page, 'web-second-run');
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.zorblane.state.runEnded);
    await page.click('#again');
    await waitFor(page, () => !window.zorblane.state.runEnded && window.zorblane.state.runs === 3);
    await capture(page);
    await assertCapturedEquals(page, nativeIntro(), 'web-third-intro');
  });

  test('keeps the 4:3 shape, centred, at any window size', async (t) => {
    const sizes = [[1000, 500], [500, 900], [1280, 1024], [333, 251]];
    const narrower = sizes.filter(([width]) => width < narrowestWindow);
    if (narrower.length) {
      t.diagnostic(`${browserName}'s window is at least ${narrowestWindow} wide: ` +
        `${narrower.map((size) => size.join(' x ')).join(', ')} left out`);
    }
    for (const [width, height] of sizes.filter(([width]) => width >= narrowestWindow)) {
      await page.setViewport({ width, height });
      await waitFor(page, (size) => {
        const { area } = window.zorblane.state;
        return area && area.width === size[0];
      }, [width, height]);
      const layout = await page.evaluate(() => {
        const { area, pictureRect } = window.zorblane.state;
        const placed = document.getElementById('picture').getBoundingClientRect();
        return { rect: pictureRect, width: area.width, height: area.height,
                 placed: [placed.width, placed.height] };
      });
      const { rect } = layout;
      assert.deepEqual(layout.placed, [rect.width, rect.height], JSON.stringify(layout));
      assert.ok(Math.abs(rect.width / rect.height - 4 / 3) < 0.01, JSON.stringify(layout));
      assert.ok(rect.width === layout.width || rect.height === layout.height, JSON.stringify(layout));
      assert.ok(Math.abs(2 * rect.x + rect.width - layout.width) <= 1, JSON.stringify(layout));
      assert.ok(Math.abs(2 * rect.y + rect.height - layout.height) <= 1, JSON.stringify(layout));
    }
  });
});

describe('the picture enlarged by the compositor', () => {
  // The window's screenshot against the picture: each device pixel of what the picture filled
  // is the picture's pixel under its centre, or with slack, one beside that (where the scale is
  // fractional, browsers round the sampling point a little differently); never a blend of two.
  const cases = [
    // 1392 x 1044 of 4:3 at 1920 x 1080 less the bar: 4 x 5 blocks of the 320 x 200 screen.
    { name: 'in whole blocks where they fit', width: 1920, height: 1080,
      blocks: { across: 4, down: 5 }, shown: [1280, 1000], slack: 0 },
    // 1000 x 750 of 4:3 less the bar: no whole blocks fill 7/8 of it, so the whole rectangle.
    { name: 'filling its rectangle where no whole blocks fit', width: 1000, height: 800,
      blocks: null, slack: 1 },
    // 1876 x 1407 at 2560 x 1440 less the bar: 5 of the 5.86 blocks across it has room for, under
    // 7/8; a canvas of that size redrawn each frame cost twice the picture's own.
    { name: 'filling its rectangle at 2560 x 1440, where whole blocks fall short', width: 2560,
      height: 1440, blocks: null, slack: 1 },
  ];
  for (const { name, width, height, blocks, shown, slack } of cases) {
    test(`shows the animation ${name}, each pixel one of the picture's, none smoothed`, async () => {
      const page = await openPage();
      try {
        await page.setViewport({ width, height });
        await page.keyboard.press('5');
        await waitFor(page, () => window.zorblane.state.frame >= 10);
        // Hidden, the demo holds its frame; the last picture is still drawn.
        await page.evaluate(() => {
          Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
          document.dispatchEvent(new Event('visibilitychange'));
        });
        await page.evaluate(() => new Promise((resolve) =>
          requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const screenshot = await page.screenshot({ type: 'png' });
        const result = await page.evaluate(async (base64, slack) => {
          const { blocks, shownRect } = window.zorblane.state;
          const canvas = document.getElementById('picture');
          const picture = window.zorblane.picture();
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
          const decoded = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = decoded.getContext('2d');
          context.drawImage(bitmap, 0, 0);
          const shot = context.getImageData(0, 0, bitmap.width, bitmap.height);
          const answer = { blocks, shownRect, canvas: [canvas.width, canvas.height] };
          const matches = (at, column, row) => {
            const from = (row * picture.width + column) * 4;
            return [0, 1, 2].every((channel) => shot.data[at + channel] === picture.rgba[from + channel]);
          };
          for (let y = 0; y < shownRect.height; ++y) {
            const row = Math.floor(((y + 0.5) * picture.height) / shownRect.height);
            for (let x = 0; x < shownRect.width; ++x) {
              const column = Math.floor(((x + 0.5) * picture.width) / shownRect.width);
              const at = ((shownRect.y + y) * shot.width + shownRect.x + x) * 4;
              let found = false;
              for (let down = -slack; down <= slack && !found; ++down) {
                for (let across = -slack; across <= slack && !found; ++across) {
                  const r = Math.min(Math.max(row + down, 0), picture.height - 1);
                  const c = Math.min(Math.max(column + across, 0), picture.width - 1);
                  found = matches(at, c, r);
                }
              }
              if (!found) {
                const from = (row * picture.width + column) * 4;
                answer.mismatch = `first difference at (${shownRect.x + x}, ${shownRect.y + y}): ` +
                  `${shot.data.slice(at, at + 3).join(',')}, expected ` +
                  `${picture.rgba.slice(from, from + 3).join(',')}`;
                return answer;
              }
            }
          }
          return answer;
        }, screenshot.toString('base64'), slack);
        assert.deepEqual(result.blocks, blocks, JSON.stringify(result));
        if (shown) assert.deepEqual([result.shownRect.width, result.shownRect.height], shown);
        // No canvas larger than the picture is drawn each frame: the compositor enlarges it.
        assert.deepEqual(result.canvas, [320, 200]);
        if (result.mismatch) {
          const file = path.join(outputFolder, `web-enlarged-${width}x${height}.actual.png`);
          fs.mkdirSync(outputFolder, { recursive: true });
          fs.writeFileSync(file, screenshot);
          assert.fail(`${result.mismatch} (written to ${file})`);
        }
      } finally {
        await page.close();
      }
    });
  }
});

describe('keys on the page', () => {
  let page;
  before(async () => { page = await openPage(); });
  after(async () => { await page.close(); });

  test('keeps scrolling, help and find keys from the browser and leaves it its tab keys', async () => {
    const cases = [
      { key: 'Backspace', prevented: true },
      { key: ' ', prevented: true },
      { key: 'ArrowDown', prevented: true },
      { key: 'PageDown', prevented: true },
      { key: 'F1', prevented: true },
      { key: 'F3', prevented: true },
      { key: 'c', ctrlKey: true, prevented: true },
      { key: 'w', ctrlKey: true, prevented: false },
      { key: 't', ctrlKey: true, prevented: false },
      { key: 'l', ctrlKey: true, prevented: false },
      { key: 'F5', prevented: false },
      { key: 'F5', ctrlKey: true, prevented: true },
      { key: 'F12', prevented: false },
      { key: 'F12', shiftKey: true, prevented: true },
    ];
    const answers = await page.evaluate((list) => list.map((entry) => {
      const event = new KeyboardEvent('keydown', { key: entry.key, ctrlKey: !!entry.ctrlKey,
                                                   shiftKey: !!entry.shiftKey,
                                                   bubbles: true, cancelable: true });
      document.dispatchEvent(event);
      return event.defaultPrevented;
    }), cases);
    cases.forEach((entry, index) => {
      assert.equal(answers[index], entry.prevented,
        `${entry.ctrlKey ? 'Ctrl+' : ''}${entry.shiftKey ? 'Shift+' : ''}` +
        `${entry.key === ' ' ? 'Space' : entry.key}`);
    });
  });

  test('saves the screen as a PNG download with Ctrl+F5', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-downloads-'));
    const context = await session.browser.createBrowserContext({
      downloadBehavior: { policy: 'allow', downloadPath: folder },
    });
    const fresh = await openPage('', context);
    try {
      await fresh.keyboard.down('Control');
      await fresh.keyboard.press('F5');
      await fresh.keyboard.up('Control');
      const file = path.join(folder, 'zorblane-0001.png');
      const deadline = Date.now() + 10000;
      while (!fs.existsSync(file) && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.ok(fs.existsSync(file), `downloads: ${fs.readdirSync(folder).join(', ')}`);
      await capture(fresh);
      await assertCapturedEquals(fresh, fs.readFileSync(file), 'web-screenshot');
    } finally {
      await context.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('plays every bell in full and keeps the audio context suspended between bells', async () => {
    const fresh = await openPage();
    try {
      assert.equal((await state(fresh)).audio, 'none', 'no audio context before a key');
      // Two bells that overlap, then one rung on a context suspended again.
      await fresh.keyboard.press('ArrowUp');
      await fresh.keyboard.press('ArrowDown');
      await waitFor(fresh, () => window.zorblane.state.bellSeconds.length === 2 &&
        window.zorblane.state.audio === 'suspended');
      await fresh.keyboard.press('x');
      await waitFor(fresh, () => window.zorblane.state.bellSeconds.length === 3);
      await waitFor(fresh, () => window.zorblane.state.audio === 'suspended');
      const { bellSeconds } = await state(fresh);
      // The context's clock goes in render quanta of 128 samples, under 3 ms.
      for (const seconds of bellSeconds) assert.ok(seconds >= 1 / 3 - 0.003, `${bellSeconds}`);
    } finally {
      await fresh.close();
    }
  });

  test('rings the bell as the PC speaker does: 904 Hz, square, for a third of a second', async () => {
    const sampleRate = 48000;
    const samples = await page.evaluate((rate) => window.zorblane.renderBell(rate), sampleRate);
    const sounding = samples.map((value, at) => (Math.abs(value) > 1e-4 ? at : -1)).filter((at) => at >= 0);
    const seconds = (sounding[sounding.length - 1] - sounding[0] + 1) / sampleRate;
    assert.ok(Math.abs(seconds - 1 / 3) < 0.002, `${seconds} s`);
    let crossings = 0;
    for (let at = sounding[0] + 1; at <= sounding[sounding.length - 1]; ++at) {
      if ((samples[at - 1] < 0) !== (samples[at] < 0)) crossings += 1;
    }
    const hertz = crossings / 2 / seconds;
    assert.ok(Math.abs(hertz - 904) < 5, `${hertz} Hz`);
    // A square wave: nearly every sample at one of two levels.
    const level = Math.max(...samples.map(Math.abs));
    const flat = samples.slice(sounding[0], sounding[sounding.length - 1])
      .filter((value) => Math.abs(Math.abs(value) - level) < level * 0.2).length;
    assert.ok(flat > 0.8 * (sounding[sounding.length - 1] - sounding[0]), `${flat} flat samples`);
  });
});

describe('parameters', () => {
  test('?no-graphics shows the error report as it is written and waits for a new key', async () => {
    const page = await openPage('?no-graphics');
    try {
      // The picture on the page when the report's pause begins.
      await page.evaluate(() => {
        const sleep = window.zorblane.sleep;
        window.zorblane.sleep = (milliseconds) => {
          window.atPause = window.zorblane.picture().rgba.join();
          return sleep(milliseconds);
        };
      });
      const intro = await page.evaluate(() => window.zorblane.picture().rgba.join());
      await page.keyboard.press('5');
      // Typed during the report's pause: discarded, as the console discards waiting keys.
      await page.keyboard.press('x');
      await new Promise((resolve) => setTimeout(resolve, 800));
      const now = await state(page);
      assert.equal(now.runEnded, false, 'the report waits for a key');
      assert.equal(now.frame, 0);
      const shown = await page.evaluate(() => [window.atPause, window.zorblane.picture().rgba.join()]);
      assert.ok(shown[0] !== intro && shown[0] === shown[1], 'the report shows during its pause');
      await page.keyboard.press('y');
      await waitFor(page, () => window.zorblane.state.runEnded);
    } finally {
      await page.close();
    }
  });

  test('?speed=5 starts every run at that speed at once, frame for frame the native one', async () => {
    const page = await openPage('?speed=5');
    try {
      await waitFor(page, () => window.zorblane.state.frame >= 10);
      const shown = await capture(page);
      await assertCapturedEquals(page, nativeFrame(shown.frame), `web-speed-frame-${shown.frame}`);
      await page.keyboard.press('Escape');
      await waitFor(page, () => window.zorblane.state.runEnded);
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.zorblane.state.runs === 2 && window.zorblane.state.frame >= 1);
      assert.equal((await state(page)).bells, 0);
    } finally {
      await page.close();
    }
  });

  test('?fps=N paces at N frames a second, 0 not at all, and a bad value says so in one line', async () => {
    // Frames shown and canvas draws a second.
    const ratesAt = async (query) => {
      const page = await openPage(query);
      try {
        await page.keyboard.press('9');
        await waitFor(page, () => window.zorblane.state.frame >= 1);
        const sample = () => page.evaluate(() =>
          [window.zorblane.state.frame, window.zorblane.state.draws, performance.now()]);
        const first = await sample();
        await new Promise((resolve) => setTimeout(resolve, 1000));
        const last = await sample();
        const perSecond = (at) => ((last[at] - first[at]) * 1000) / (last[2] - first[2]);
        return { frames: perSecond(0), draws: perSecond(1) };
      } finally {
        await page.close();
      }
    };
    const twenty = (await ratesAt('?fps=20')).frames;
    assert.ok(twenty <= 21 && twenty >= 10, `${twenty.toFixed(1)} frames a second`);
    // Unpaced, the page still yields to the browser every frame, so it stays responsive, and the
    // canvas is still drawn at the display's rate (60 a second headless; Firefox drew it 13 times
    // a second while the program took every turn).
    const unpaced = await ratesAt('?fps=0');
    assert.ok(unpaced.frames > 100, `${unpaced.frames.toFixed(1)} frames a second`);
    assert.ok(unpaced.draws > 30, `${unpaced.draws.toFixed(1)} draws a second`);
    const bad = await openPage('?fps=fast&FPS=20');
    try {
      assert.equal(await bad.$eval('#message', (element) => element.textContent),
        "invalid value 'fast' for fps: expected a whole number from 0 to 1000; " +
        "unknown parameter 'FPS' (did you mean 'fps'?)");
    } finally {
      await bad.close();
    }
  });

  test('a hostile link neither breaks the page nor writes what it likes under the picture', async () => {
    // A server may refuse so long an address (python's answers 414); a page opened from disk
    // or from a host that takes it must not.
    const fromDisk = pathToFileURL(pageFolder).href + '/';
    const cases = [
      { what: 'a 200,000-character name', query: `?${'a'.repeat(200000)}=1`, base: fromDisk,
        message: `unknown parameter '${'a'.repeat(32)}\u2026'` },
      { what: '200 unknown names',
        query: '?' + Array.from({ length: 200 }, (_, at) => `colour${at}=1`).join('&'),
        message: /^unknown parameter 'colour0'; .*'colour63'; and 136 more parameters, not read$/ },
      { what: 'a NUL', query: '?speed=5%00&fps=x',
        message: "invalid value '5\\x00' for speed: expected a digit from 1 to 9; " +
          "invalid value 'x' for fps: expected a whole number from 0 to 1000" },
      { what: 'a bad escape', query: '?speed=%-1',
        message: "invalid value '%-1' for speed: expected a digit from 1 to 9" },
    ];
    for (const { what, query, message, base } of cases) {
      const page = await openPage(query, session.browser, base);
      try {
        const shown = await page.evaluate(() => {
          const line = document.getElementById('message');
          return { text: line.textContent, lineHeight: line.clientHeight,
                   pictureHeight: window.zorblane.state.pictureRect.height / devicePixelRatio,
                   pageHeight: window.innerHeight };
        });
        if (message instanceof RegExp) assert.match(shown.text, message, what);
        else assert.equal(shown.text, message, what);
        // The line scrolls within a few rows and the picture keeps half the height at least.
        assert.ok(shown.lineHeight <= 100, `${what}: the line is ${shown.lineHeight} px high`);
        assert.ok(shown.pictureHeight >= shown.pageHeight / 2,
          `${what}: the picture is ${shown.pictureHeight} px of ${shown.pageHeight}`);
      } finally {
        await page.close();
      }
    }
  });
});

describe('a screen reader', () => {
  // The live text as the accessibility tree has it (chromium), or as the page holds it (Firefox,
  // whose WebDriver BiDi has no accessibility tree for puppeteer, and WebKit, whose
  // WebKitWebDriver has none either).
  const heard = async (page) => {
    if (browserName !== 'chromium') {
      return page.$$eval('#screen-text p', (lines) => lines.map((line) => line.textContent));
    }
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    const find = (node) => node.role === 'status' ? node : (node.children || []).map(find).find(Boolean);
    const region = find(tree);
    assert.ok(region, JSON.stringify(tree));
    return (region.children || []).flatMap((child) => child.children || [child])
      .filter((node) => node.role === 'StaticText').map((node) => node.name);
  };
  // Blanks as a screen reader reads them: a run of them is one.
  const words = (lines) => lines.map((line) => line.replace(/\s+/g, ' '));
  const hears = (page, lines) => waitFor(page, (expected) =>
    JSON.stringify([...document.querySelectorAll('#screen-text p')].map((line) => line.textContent)) ===
      JSON.stringify(expected), lines).then(async () => assert.deepEqual(words(await heard(page)), words(lines)));

  test('hears the intro and prompt, the animation in a line, and the farewell', async () => {
    const page = await openPage();
    try {
      await hears(page, ['This is a 100% NORVA MADE ZORBLANE', 'Coded by:  DRUVO/BRELKOWN SOFTWARE',
        'Please input SPEED (1 to 9):']);
      await page.keyboard.press('5');
      await hears(page, ['The animation: a wire-frame pyramid turns and circles while two ' +
        'lines of text glow and fade. Escape ends it.']);
      await page.keyboard.press('Escape');
      await hears(page, ['THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....']);
      assert.equal(await page.$eval('#picture', (canvas) => canvas.getAttribute('aria-hidden')), 'true');
    } finally {
      await page.close();
    }
  });

  test('hears the error report of ?no-graphics', async () => {
    const page = await openPage('?no-graphics');
    try {
      await page.keyboard.press('5');
      await hears(page, ['This is a 100% NORVA MADE ZORBLANE', 'Coded by:  DRUVO/BRELKOWN SOFTWARE',
        'Please input SPEED (1 to 9):', 'Illegal function call in module KAVORIN  at address 1A2F:00F2',
        'Hit any key to return to system']);
    } finally {
      await page.close();
    }
  });

  test('reaches the buttons with Tab and presses them with Enter, the demo keeping its keys', async () => {
    const page = await openPage();
    try {
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'fullscreen');
      await page.keyboard.press('Enter');
      await waitFor(page, () => document.fullscreenElement !== null);
      // The bar hides in full screen; F11 leaves it.
      await page.keyboard.press('F11');
      await waitFor(page, () => document.fullscreenElement === null);
      // Neither Tab nor the button's Enter reached the prompt, which beeps for both.
      assert.equal((await state(page)).bells, 0);
      await page.keyboard.press('5');
      await waitFor(page, () => window.zorblane.state.frame >= 3);
      await page.keyboard.press('Escape');
      await waitFor(page, () => window.zorblane.state.runEnded);
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
      await page.keyboard.press(' ');
      await waitFor(page, () => window.zorblane.state.runs === 2 && !window.zorblane.state.runEnded);
    } finally {
      await page.close();
    }
  });
});

describe('opening the page', () => {
  test('works from a local folder, without a server', async () => {
    const page = await session.browser.newPage();
    page.on('pageerror', (error) => consoleErrors.push(`file page: ${error.message}`));
    try {
      await page.goto('file://' + path.join(path.resolve(pageFolder), 'index.html'));
      await waitFor(page, () => window.zorblane.state.firstPictureAt !== null);
      await capture(page);
      await assertCapturedEquals(page, nativeIntro(), 'web-file-intro');
    } finally {
      await page.close();
    }
  });

  // The screenshot's download keeps to it too: that test's page is served the same way, and a
  // violation is a console error in both browsers.
  test('keeps to the content security policy its server sends, through a run', async () => {
    const page = await session.browser.newPage();
    try {
      // Before any of the page's own: a violation while it loads counts too. WebKitWebDriver
      // runs no script that early and shows no answer's headers: its pages hear violations on
      // the window they are opened into, as errors (webkit_session.mjs), and the policy is read
      // from the server here.
      page.on('pageerror', (error) => consoleErrors.push(`policy page: ${error.message}`));
      if (browserName !== 'webkit') {
        await page.evaluateOnNewDocument(() => {
          window.violations = [];
          document.addEventListener('securitypolicyviolation',
            (event) => window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
        });
      }
      const response = await page.goto(server.url + 'index.html');
      const policy = response ? response.headers()['content-security-policy']
        : (await fetch(server.url + 'index.html')).headers.get('content-security-policy');
      assert.match(policy, /^default-src 'none'; /);
      await waitFor(page, () => window.zorblane.state.firstPictureAt !== null);
      await page.keyboard.press('5');
      await waitFor(page, () => window.zorblane.state.frame >= 3);
      await page.keyboard.press('Escape');
      await waitFor(page, () => window.zorblane.state.runEnded);
      assert.deepEqual(await page.evaluate(() => window.violations ?? []), []);
    } finally {
      await page.close();
    }
  });

  test('goes full screen from the button and back with F11', async () => {
    const page = await openPage();
    try {
      await page.click('#fullscreen');
      await waitFor(page, () => document.fullscreenElement !== null);
      await page.keyboard.press('F11');
      await waitFor(page, () => document.fullscreenElement === null);
    } finally {
      await page.close();
    }
  });

  // Older Safari has only WebKit's prefixed full screen, an iPhone none for a page: both played in
  // chromium, which has the prefixed names too, by hiding the standard ones before the page runs.
  const olderWebKitSkip = browserName !== 'chromium' &&
    `only chromium runs a script before the page's own and has WebKit's prefixed full screen`;
  test('goes full screen by WebKit\'s prefixed names where only they exist, and hides the button where none do',
    { skip: olderWebKitSkip }, async () => {
      const hideFullscreen = (names) => {
        for (const name of names) {
          for (const prototype of [Element.prototype, Document.prototype]) {
            if (name in prototype) Object.defineProperty(prototype, name, { value: undefined });
          }
        }
      };
      const standard = ['requestFullscreen', 'exitFullscreen', 'fullscreenElement'];
      const prefixed = ['webkitRequestFullscreen', 'webkitExitFullscreen', 'webkitFullscreenElement'];
      const page = await session.browser.newPage();
      try {
        await page.evaluateOnNewDocument(hideFullscreen, standard);
        await page.goto(server.url + 'index.html');
        await waitFor(page, () => window.zorblane.state.firstPictureAt !== null);
        await page.keyboard.press('5');
        await waitFor(page, () => window.zorblane.state.frame >= 3);
        await page.click('#fullscreen');
        await waitFor(page, () => document.webkitFullscreenElement !== null);
        assert.equal(await page.$eval('#bar', (bar) => getComputedStyle(bar).display), 'none');
        await page.keyboard.press('F11');
        await waitFor(page, () => document.webkitFullscreenElement === null);
        // Left on purpose, full screen was no Escape for the demo.
        assert.equal((await state(page)).runEnded, false);
      } finally {
        await page.close();
      }
      const phone = await session.browser.newPage();
      try {
        await phone.evaluateOnNewDocument(hideFullscreen, standard.concat(prefixed));
        await phone.goto(server.url + 'index.html');
        await waitFor(phone, () => window.zorblane.state.firstPictureAt !== null);
        assert.equal(await phone.$eval('#fullscreen', (button) => button.hidden), true);
      } finally {
        await phone.close();
      }
    });

  test('ends the animation with Escape in full screen, and lets Escape leave full screen after it', async () => {
    const page = await openPage();
    try {
      await page.keyboard.press('5');
      await waitFor(page, () => window.zorblane.state.frame >= 3);
      await page.click('#fullscreen');
      await waitFor(page, () => document.fullscreenElement !== null);
      // Chromium locks Escape to the page; Firefox, without Keyboard Lock, leaves full screen.
      if (browserName === 'chromium') await waitFor(page, () => window.zorblane.state.escapeLocked);
      await page.keyboard.press('Escape');
      await waitFor(page, () => window.zorblane.state.runEnded);
      await capture(page);
      await assertCapturedEquals(page, nativeFarewell(), 'web-fullscreen-farewell');
      // Once the run has ended Escape is the browser's again, to leave full screen (headless
      // chromium has no full screen of its own to leave, so the lock's release is what shows).
      const now = await page.evaluate(() => ({ ...window.zorblane.state,
                                               fullscreen: document.fullscreenElement !== null }));
      assert.deepEqual([now.runs, now.runEnded, now.bells, now.escapeLocked], [1, true, 0, false]);
      assert.equal(now.fullscreen, browserName === 'chromium');
    } finally {
      await page.close();
    }
  });

  // WebKitWebDriver can neither emulate a touch screen nor start a browser with a coarse pointer.
  const touchSkip = browserName === 'webkit' && 'WebKitWebDriver has no touch screen to emulate';
  test('offers a phone digit and Escape buttons a finger can hit, beside the picture on its side',
    { skip: touchSkip }, async () => {
    const touchSession = browserName === 'firefox' ? await launchBrowser(browserName, Pointer.coarse)
      : session;
    const page = await touchSession.browser.newPage();
    // What the buttons and the picture occupy, in CSS pixels.
    const layout = () => page.evaluate(() => {
      const box = (element) => {
        const rect = element.getBoundingClientRect();
        return { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom,
                 width: rect.width, height: rect.height };
      };
      return {
        keys: getComputedStyle(document.getElementById('touch-keys')).display,
        buttons: [...document.querySelectorAll('button:not([hidden])')].map(box),
        picture: box(document.getElementById('picture')),
        bar: box(document.getElementById('bar')),
        viewport: [innerWidth, innerHeight],
      };
    });
    try {
      // Layout shifts from the start of the load on, where the browser reports them (chromium).
      await page.evaluateOnNewDocument(() => {
        window.shifts = [];
        if (PerformanceObserver.supportedEntryTypes.includes('layout-shift')) {
          new PerformanceObserver((list) => window.shifts.push(...list.getEntries().map((entry) => entry.value)))
            .observe({ type: 'layout-shift', buffered: true });
        }
      });
      await page.emulate({ viewport: { width: 390, height: 700, hasTouch: true, isMobile: true },
                           userAgent: await session.browser.userAgent() });
      await page.goto(server.url + 'index.html');
      await waitFor(page, () => window.zorblane.state.firstPictureAt !== null);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.deepEqual(await page.evaluate(() => window.shifts), []);
      const upright = await layout();
      assert.equal(upright.keys, 'flex');
      for (const button of upright.buttons) assert.ok(button.width >= 44 && button.height >= 44, JSON.stringify(button));
      assert.ok(upright.bar.top >= upright.picture.bottom - 1, JSON.stringify(upright));

      await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
      await waitFor(page, () => window.zorblane.state.area && window.zorblane.state.area.width > window.zorblane.state.area.height);
      const onItsSide = await layout();
      assert.equal(Math.round(onItsSide.picture.height), 390, JSON.stringify(onItsSide));
      assert.ok(onItsSide.bar.left >= onItsSide.picture.right - 1, JSON.stringify(onItsSide));
      for (const button of onItsSide.buttons) {
        assert.ok(button.width >= 44 && button.height >= 44, JSON.stringify(button));
        assert.ok(button.bottom <= 390 && button.right <= 844, JSON.stringify(button));
      }

      await page.tap('#touch-keys button[data-key="5"]');
      await waitFor(page, () => window.zorblane.state.frame >= 3);
      await page.tap('#touch-keys button[data-key="Escape"]');
      await waitFor(page, () => window.zorblane.state.runEnded);
    } finally {
      await page.close();
      if (touchSession !== session) await touchSession.close();
    }
  });
});

test('the page wrote no errors to the console', () => {
  assert.deepEqual(consoleErrors, []);
});
