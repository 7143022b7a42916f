// SPDX-License-Identifier: GPL-2.0-or-later
// The page's pictures against the native program's: its recorded screens, and what a page shows
// compared with one of them pixel for pixel, in whichever browser shows it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The native program's screens for "5", frames frames and Escape: intro, frames, farewell, in a
// scratch folder that remove() takes away.
export function recordNative(program, frames) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-native-'));
  const keys = '5' + ' '.repeat(frames - 1) + '\x1b';
  execFileSync(program, ['--display=headless', `--record=${folder}`], { input: keys });
  const screen = (number) => fs.readFileSync(path.join(folder, String(number).padStart(7, '0') + '.png'));
  return {
    screen,
    intro: () => screen(1),
    frame: (frame) => screen(frame + 1),
    farewell: () => screen(frames + 2),
    remove: () => fs.rmSync(folder, { recursive: true, force: true }),
  };
}

// Keeps what the page shows now, with the frame it belongs to.
export async function capture(page) {
  return page.evaluate(() => {
    window.captured = window.zorblane.picture();
    window.captured.frame = window.zorblane.state.frame;
    return { frame: window.captured.frame, width: window.captured.width, height: window.captured.height };
  });
}

// Compares the kept picture with a PNG, decoded by the browser, pixel by pixel. On a difference
// both are written into outputFolder and the first differing pixel is named.
export async function assertPictureEquals(page, expectedPng, name, outputFolder) {
  const result = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const expected = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const actual = window.captured;
    const answer = { mismatch: null, actualPng: null };
    if (expected.width !== actual.width || expected.height !== actual.height) {
      answer.mismatch = `size ${actual.width} x ${actual.height}, expected ${expected.width} x ${expected.height}`;
    } else {
      for (let at = 0; at < expected.data.length; at += 4) {
        if (expected.data[at] !== actual.rgba[at] || expected.data[at + 1] !== actual.rgba[at + 1] ||
            expected.data[at + 2] !== actual.rgba[at + 2]) {
          const pixel = at / 4;
          const colour = (data) => `(${data[at]}, ${data[at + 1]}, ${data[at + 2]})`;
          answer.mismatch = `first difference at pixel (${pixel % expected.width}, ` +
            `${Math.floor(pixel / expected.width)}): ${colour(actual.rgba)}, expected ${colour(expected.data)}`;
          break;
        }
      }
    }
    if (answer.mismatch) {
      const out = document.createElement('canvas');
      out.width = actual.width;
      out.height = actual.height;
      out.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(actual.rgba), actual.width, actual.height), 0, 0);
      answer.actualPng = out.toDataURL('image/png').split(',')[1];
    }
    return answer;
  }, expectedPng.toString('base64'));
  if (result.mismatch) {
    fs.mkdirSync(outputFolder, { recursive: true });
    fs.writeFileSync(path.join(outputFolder, `${name}.expected.png`), expectedPng);
    fs.writeFileSync(path.join(outputFolder, `${name}.actual.png`), Buffer.from(result.actualPng, 'base64'));
    assert.fail(`${name}: ${result.mismatch} (written to ${outputFolder}/${name}.{expected,actual}.png)`);
  }
}
