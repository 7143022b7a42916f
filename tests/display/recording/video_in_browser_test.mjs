// SPDX-License-Identifier: GPL-2.0-or-later
// Recorded videos in the browsers people watch them in (Debian's chromium, or Firefox ESR with
// ZORBLANE_BROWSER=firefox): the MP4 (H.264, 4:2:0 in 2 x 2 pixels) and the WebM (VP9 4:4:4)
// load, play to their end, and show the intro's colours sharp: a frame drawn from the video
// element holds the credit line's light blue and the prompt's light grey where the PNG does.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { browserName, servedRecordings } from '../../support/browser_session.mjs';

let recordings;
let server;
let session;

before(async () => {
  // The intro for half a second, twenty frames and the farewell.
  const keys = '5' + ' '.repeat(19) + '\x1b';
  recordings = await servedRecordings('zorblane-video-', [
    { args: ['--display=headless', '--fps=35', '--record=run.mp4', '--record=run.webm'], keys },
  ]);
  ({ server, session } = recordings);
});

after(async () => {
  await recordings?.close();
});

// Loads the video, draws its first frame onto a canvas of the frames' own size, then plays it to
// the end. The colours are read in the middle of each enlarged pixel of the 640 x 400 picture:
// the credit line in light blue (85, 85, 255) on row 5, the prompt in light grey (170, 170, 170)
// on row 7.
async function play(name, width, height) {
  const page = await session.browser.newPage();
  await page.goto(server.url + 'index.html');
  return page.evaluate(async (source, width, height) => {
    const video = document.createElement('video');
    video.muted = true;
    video.src = source;
    document.body.append(video);
    await new Promise((resolve, reject) => {
      video.addEventListener('loadeddata', resolve, { once: true });
      video.addEventListener('error', () => reject(new Error(`error ${video.error?.code}`)));
    });
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    // loadeddata does not promise a decoded picture: on a busy machine Chromium has drawn an
    // all-black first frame. Draw again until anything is lit, for at most three seconds; a
    // video that stays black still fails below, with no lit pixels.
    let pixels;
    for (const start = performance.now(); ; ) {
      context.drawImage(video, 0, 0, width, height);
      pixels = context.getImageData(0, 0, width, height).data;
      if (pixels.some((value, index) => index % 4 !== 3 && value > 20)) break;
      if (performance.now() - start > 3000) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    // The share of the lit pixels of a row of text cells that are near a colour.
    const near = (row, [r, g, b]) => {
      let lit = 0;
      let close = 0;
      for (let y = (row - 1) * 16; y < row * 16; ++y) {
        for (let x = 0; x < 640; ++x) {
          const at = (Math.floor(((2 * y + 1) * height) / 800) * width +
                      Math.floor(((2 * x + 1) * width) / 1280)) * 4;
          if (pixels[at] + pixels[at + 1] + pixels[at + 2] < 60) continue;
          ++lit;
          if (Math.abs(pixels[at] - r) <= 32 && Math.abs(pixels[at + 1] - g) <= 32 &&
              Math.abs(pixels[at + 2] - b) <= 32) ++close;
        }
      }
      return lit ? close / lit : 0;
    };
    const result = {
      width: video.videoWidth,
      height: video.videoHeight,
      duration: video.duration,
      blue: near(5, [85, 85, 255]),
      grey: near(7, [170, 170, 170]),
    };
    await video.play();
    await new Promise((resolve) => video.addEventListener('ended', resolve, { once: true }));
    result.ended = video.ended;
    return result;
  }, name, width, height);
}

for (const [name, width, height] of [['run.mp4', 1280, 800], ['run.webm', 960, 600]]) {
  test(`${browserName} plays ${name} to its end at 4:3 with the intro's colours sharp`, async () => {
    const shown = await play(name, width, height);
    // Browsers give the display size, the frames' stretched to 4:3.
    assert.ok(Math.abs(shown.width / shown.height - 4 / 3) < 0.01, `${shown.width} x ${shown.height}`);
    assert.ok(shown.duration > 0.5 && shown.duration < 3, `duration ${shown.duration}`);
    assert.ok(shown.blue > 0.9, `credit line: ${shown.blue} of its lit pixels light blue`);
    assert.ok(shown.grey > 0.9, `prompt: ${shown.grey} of its lit pixels light grey`);
    assert.ok(shown.ended);
  });
}
