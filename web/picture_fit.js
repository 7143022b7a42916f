// SPDX-License-Identifier: GPL-2.0-or-later
// The page's copy of the program's fitting rule (src/screen/picture_fit.cpp): the 4:3 shape in
// whole units, or a whole-number enlargement of 320 x 240 where that loses at most 1/32 of the
// width. In whole numbers, as the program has it, so that both give the same sizes; a native
// test runs this file under node against the program's own over a table of sizes. It goes in
// front of page.js.
function fitPicture(width, height, unitWidth, unitHeight) {
  var rounded = function (numerator, denominator) {
    return Math.floor((2 * numerator + denominator) / (2 * denominator));
  };
  var areaWidth = Math.max(width, 1);
  var areaHeight = Math.max(height, 1);
  var across = Math.max(unitWidth || 1, 1);
  var down = Math.max(unitHeight || 1, 1);
  var fitWidth = rounded(4 * areaHeight * down, 3 * across);
  var fitHeight = areaHeight;
  if (fitWidth > areaWidth) {
    fitWidth = areaWidth;
    fitHeight = Math.min(areaHeight, rounded(3 * areaWidth * across, 4 * down));
  }
  fitWidth = Math.max(fitWidth, 1);
  fitHeight = Math.max(fitHeight, 1);
  var scale = Math.min(Math.floor(areaWidth * across / 320), Math.floor(areaHeight * down / 240));
  if (scale >= 1 && (320 * scale) % across === 0 && (240 * scale) % down === 0 &&
      32 * 320 * scale >= 31 * fitWidth * across) {
    return { width: 320 * scale / across, height: 240 * scale / down };
  }
  return { width: fitWidth, height: fitHeight };
}
