// SPDX-License-Identifier: GPL-2.0-or-later
// Recorded GIFs in Debian's chromium, the client the README's picture is seen in: one recorded
// with the defaults starts again after the farewell, held long enough to read; one told to play
// once stays on it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { servedRecordings } from '../../support/browser_session.mjs';

let recordings;
let server;
let session;

before(async () => {
  // The intro, three frames and the farewell, a quarter of a second each: 1.25 s a play.
  const keys = '5' + ' '.repeat(2) + '\x1b';
  const run = (name, ...options) => ({
    args: ['--display=headless', '--fps=4', `--record=${name}`, ...options],
    keys,
  });
  recordings = await servedRecordings('zorblane-gif-', [
    run('loops.gif'),
    run('once.gif', '--gif-loop=1'),
  ]);
  ({ server, session } = recordings);
});

after(async () => {
  await recordings?.close();
});

// What the image shows over the given time: 'intro' (light grey text on row 4), 'farewell'
// (yellow on row 1) or 'graphics', each change once. Headless chromium moves an animation on as
// it renders frames, so the page is photographed over and over, each photograph judged in it.
async function screensShown(name, milliseconds) {
  const page = await session.browser.newPage();
  await page.setViewport({ width: 640, height: 400 });
  await page.goto(server.url + 'index.html');
  await page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    image.style = 'position: absolute; left: 0; top: 0';
    document.body.append(image);
    await image.decode();
  }, name);
  const shown = [];
  const end = Date.now() + milliseconds;
  while (Date.now() < end) {
    const photograph = await page.screenshot({ encoding: 'base64' });
    const screen = await page.evaluate(async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 640;
      canvas.height = 400;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(image, 0, 0);
      const count = (x, y, width, height, test) => {
        const pixels = context.getImageData(x, y, width, height).data;
        let found = 0;
        for (let i = 0; i < pixels.length; i += 4)
          if (test(pixels[i], pixels[i + 1], pixels[i + 2])) ++found;
        return found;
      };
      if (count(160, 48, 320, 16, (r, g, b) => r > 150 && g > 150 && b > 150) > 50) return 'intro';
      if (count(0, 0, 400, 16, (r, g, b) => r > 200 && g > 200 && b < 120) > 50) return 'farewell';
      return 'graphics';
    }, photograph);
    if (shown.at(-1) !== screen) shown.push(screen);
  }
  await page.close();
  return shown;
}

test('a GIF recorded with the defaults plays again after the farewell', async () => {
  // A second for the screens, three for the farewell before it starts again.
  const shown = await screensShown('loops.gif', 6500);
  const farewell = shown.indexOf('farewell');
  assert.ok(farewell > 0, `shown: ${shown}`);
  assert.ok(shown.indexOf('intro', farewell) > farewell, `it starts again: ${shown}`);
});

test('a GIF told to play once stays on the farewell', async () => {
  const shown = await screensShown('once.gif', 3000);
  assert.equal(shown.at(-1), 'farewell', `shown: ${shown}`);
  assert.equal(shown.filter((screen) => screen === 'farewell').length, 1, `shown: ${shown}`);
});
