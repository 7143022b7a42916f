// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: shows its pictures on the canvas, enlarged by the browser without
// smoothing, mirrors its text screens into live text for screen readers, paces it by the page's
// clock, turns key presses and buttons into its keys and rings the PC speaker's bell. It goes in
// front of emscripten's script, so Module is the program's.
'use strict';

var zorblanePage = (function () {
  var bellHertz = 904;  // the PC speaker's bell, as src/screen/speaker_bell.h has it
  var bellSeconds = 1 / 3;
  var bellGain = 0.12;  // the window's speaker plays at 4000 of 32767

  var screen = document.getElementById('screen');  // the black area the picture sits in
  // The picture at its own size; the browser's compositor enlarges it.
  var canvas = document.getElementById('picture');
  var context = canvas.getContext('2d');
  var pixels = null;  // the picture last handed over, RGBA
  var pixelsWritten = null;  // the pixels the canvas holds
  var drawPending = false;
  var screenText = document.getElementById('screen-text');
  var graphicsScreenText = 'The animation: a wire-frame pyramid turns and circles while two ' +
      'lines of text glow and fade. Escape ends it.';

  var audio = null;
  var inputWaiters = [];
  var due = null;  // when the next frame is due, in performance.now() milliseconds
  var screenshots = 0;

  var state = {
    bells: 0,
    frame: 0,        // animation frames shown in this run
    draws: 0,        // times the canvas was drawn
    runs: 0,
    runEnded: false,
    firstPictureAt: null,  // milliseconds from the start of navigation to the first picture
    pictureRect: null,     // the 4:3 rectangle the picture last went in, in device pixels
    shownRect: null,       // what of it the picture filled: all, or its whole blocks
    blocks: null,          // the whole blocks each pixel was shown as, or null
    area: null,            // the black area's size in device pixels
    audio: 'none',         // the audio context's state
    bellSeconds: [],       // how long each bell sounded, by the audio context's clock
    screenText: '',        // what the live text holds
    keyboardTaken: false,  // the browser's downloads list took the keyboard after a screenshot
    escapeLocked: false,   // Escape reaches the page in full screen through Keyboard Lock
  };

  // By the program's fitting rule (picture_fit.js, in front of this script), centred.
  function pictureRect(width, height) {
    var size = fitPicture(width, height, 1, 1);
    var rectWidth = size.width;
    var rectHeight = size.height;
    return {
      x: Math.floor((width - rectWidth) / 2),
      y: Math.floor((height - rectHeight) / 2),
      width: rectWidth,
      height: rectHeight,
    };
  }

  // Whole blocks of device pixels for each of the picture's pixels, across and down, that keep
  // the 4:3 shape within 1/20 and fill at least 7/8 of the rectangle's width; null where none
  // does (the 720 x 400 text screens below 2160 pixels across, the graphics screen below 1280).
  function wholeBlocks(pictureWidth, pictureHeight, rect) {
    var pixelShape = (3 / 4) * pictureWidth / pictureHeight;  // a pixel's height over its width
    for (var across = Math.floor(rect.width / pictureWidth); across >= 1; --across) {
      if (8 * across * pictureWidth < 7 * rect.width) return null;
      var down = Math.min(Math.round(across * pixelShape), Math.floor(rect.height / pictureHeight));
      if (down >= 1 && Math.abs(down / across - pixelShape) <= pixelShape / 20) {
        return { across: across, down: down };
      }
    }
    return null;
  }

  function place(element, x, y, width, height, ratio) {
    element.style.left = x / ratio + 'px';
    element.style.top = y / ratio + 'px';
    element.style.width = width / ratio + 'px';
    element.style.height = height / ratio + 'px';
  }

  function writePixels() {
    if (canvas.width !== pixels.width || canvas.height !== pixels.height) {
      canvas.width = pixels.width;
      canvas.height = pixels.height;
    }
    context.putImageData(pixels, 0, 0);
    pixelsWritten = pixels;
  }

  // The canvas holds the picture at its own size, written at the refresh after it changes, and the
  // browser's compositor enlarges it without smoothing (image-rendering: pixelated, in the
  // page's style): where whole blocks fit, into them, every pixel the same size; elsewhere into
  // its whole rectangle, where a pixel may come out one device pixel wider or taller than its
  // neighbour. A canvas enlarged by whole numbers in the script, for the compositor to smooth
  // only the remaining fraction, kept every pixel even, but drawing and handing over that large
  // canvas each frame cost a real window more than playing the program's own video.
  function draw() {
    drawPending = false;
    state.draws += 1;
    if (!pixels) return;
    if (pixelsWritten !== pixels) writePixels();
    var ratio = window.devicePixelRatio || 1;
    var width = Math.max(1, Math.round(screen.clientWidth * ratio));
    var height = Math.max(1, Math.round(screen.clientHeight * ratio));
    var rect = pictureRect(width, height);
    var blocks = wholeBlocks(pixels.width, pixels.height, rect);
    var shown = rect;
    if (blocks) {
      var shownWidth = pixels.width * blocks.across;
      var shownHeight = pixels.height * blocks.down;
      shown = { x: rect.x + Math.floor((rect.width - shownWidth) / 2),
                y: rect.y + Math.floor((rect.height - shownHeight) / 2),
                width: shownWidth, height: shownHeight };
    }
    var placed = state.shownRect;
    if (!placed || placed.x !== shown.x || placed.y !== shown.y || placed.width !== shown.width ||
        placed.height !== shown.height || ratio !== placedRatio) {
      place(canvas, shown.x, shown.y, shown.width, shown.height, ratio);
      placedRatio = ratio;
    }
    state.pictureRect = rect;
    state.shownRect = shown;
    state.blocks = blocks;
    state.area = { width: width, height: height };
  }

  var placedRatio = null;  // the device pixels to a CSS pixel the canvas was placed at
  var drawAskedAt = 0;
  var drawWaiters = [];

  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    drawAskedAt = performance.now();
    requestAnimationFrame(function () {
      draw();
      var waiters = drawWaiters;
      drawWaiters = [];
      waiters.forEach(function (wake) { wake(); });
    });
  }

  // Unpaced, the program runs on as soon as the browser has had a turn. Firefox then puts off
  // its refreshes while such turns keep coming (the canvas was drawn 13 times a second), so a
  // draw outstanding for longer than a refresh is waited for.
  var drawOverdueMilliseconds = 20;

  function unpacedTurn(then) {
    if (drawPending && performance.now() - drawAskedAt > drawOverdueMilliseconds) {
      drawWaiters.push(then);
    } else {
      yieldNow(then);
    }
  }

  function wakeInputWaiters() {
    var waiters = inputWaiters;
    inputWaiters = [];
    waiters.forEach(function (wake) { wake(); });
  }

  function whenVisible(then) {
    if (!document.hidden) {
      then();
      return;
    }
    document.addEventListener('visibilitychange', function shown() {
      if (document.hidden) return;
      document.removeEventListener('visibilitychange', shown);
      then();
    });
  }

  // A turn for the browser without the 4 ms that nested timers are held to.
  var yieldChannel = new MessageChannel();
  var yieldWaiters = [];
  yieldChannel.port1.onmessage = function () {
    var waiter = yieldWaiters.shift();
    if (waiter) waiter();
  };
  function yieldNow(then) {
    yieldWaiters.push(then);
    yieldChannel.port2.postMessage(0);
  }

  function bellGraph(audioContext, start) {
    var oscillator = audioContext.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = bellHertz;
    var gain = audioContext.createGain();
    gain.gain.value = bellGain;
    oscillator.connect(gain);
    gain.connect(audioContext.destination);
    oscillator.start(start);
    oscillator.stop(start + bellSeconds);
    return oscillator;
  }

  // Browsers may keep sound off until the person has pressed something: the first key or click
  // makes the audio context. It is suspended whenever no bell sounds, since a running context
  // keeps the browser's audio thread and the sound server busy on an idle page.
  var bellsSounding = 0;

  function unlockAudio() {
    if (audio) return;
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    audio = new AudioContextClass();
    state.audio = audio.state;
    audio.addEventListener('statechange', function () { state.audio = audio.state; });
    if (!bellsSounding) audio.suspend().catch(function () {});
  }

  // A bell scheduled on a suspended context is cut short by however long it takes to start, so
  // each waits for the context to run before it is scheduled.
  function soundBell() {
    if (!audio || audio.state === 'closed') return;
    bellsSounding += 1;
    audio.resume().then(function () {
      var start = audio.currentTime;
      var oscillator = bellGraph(audio, start);
      oscillator.onended = function () {
        state.bellSeconds.push(audio.currentTime - start);
        bellsSounding -= 1;
        if (!bellsSounding) audio.suspend().catch(function () {});
      };
    }, function () {
      bellsSounding -= 1;
    });
  }

  // Firefox opens its downloads panel for every download, and the panel takes the keyboard: no
  // page can give it back. When the page loses the keyboard just after a screenshot, the line
  // under the picture says so until it returns.
  var pageMessage = '';
  var screenshotTakenAt = -Infinity;
  var keyboardTakenMilliseconds = 2000;

  function showLine(text) {
    document.getElementById('message').textContent = text;
  }

  window.addEventListener('blur', function () {
    if (performance.now() - screenshotTakenAt > keyboardTakenMilliseconds) return;
    showLine('Saved zorblane-' + String(screenshots).padStart(4, '0') + '.png. The browser\'s ' +
             'downloads list has the keyboard now: Escape, or a click on the picture, gives it ' +
             'back.');
    state.keyboardTaken = true;
  });
  window.addEventListener('focus', function () {
    if (!state.keyboardTaken) return;
    state.keyboardTaken = false;
    showLine(pageMessage);
  });

  function saveScreenshot() {
    if (!pixels) return;
    if (pixelsWritten !== pixels) writePixels();
    canvas.toBlob(function (blob) {
      if (!blob) return;
      screenshots += 1;
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'zorblane-' + String(screenshots).padStart(4, '0') + '.png';
      document.body.appendChild(link);
      screenshotTakenAt = performance.now();
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    }, 'image/png');
  }

  // Escape in full screen: the browser takes it to leave full screen, and the demo would never
  // see it. Where the browser has Keyboard Lock, Escape is locked to the page while a run goes on
  // (a long press still leaves full screen); once the run has ended the lock is let go, so a
  // later Escape leaves full screen. The Escape that ended the run is still held then, and the
  // browser (chromium) would take its release for one of its own once unlocked: the lock is let
  // go only once that key is up (or another key goes down, should its release never reach the
  // page). Elsewhere a full
  // screen left without the page asking is taken for the Escape that left it.
  var fullscreenLeftOnPurpose = false;
  var escapeHeld = false;
  var unlockWhenEscapeUp = false;

  // Full screen by its standard names, or by WebKit's prefixed ones where only they exist
  // (Safari before 16.4, whose requestFullscreen returns no promise). An iPhone gives a page
  // neither, and the button is hidden there.
  var root = document.documentElement;
  var fullscreenApi = root.requestFullscreen ? 'standard' : root.webkitRequestFullscreen ? 'webkit' : null;

  function fullscreenElement() {
    var element = fullscreenApi === 'webkit' ? document.webkitFullscreenElement
                                              : document.fullscreenElement;
    return element || null;
  }

  function enterFullscreen() {
    if (fullscreenApi === 'standard') {
      root.requestFullscreen().catch(function () {});
    } else if (fullscreenApi === 'webkit') {
      root.webkitRequestFullscreen();
    }
  }

  function exitFullscreen() {
    fullscreenLeftOnPurpose = true;
    if (fullscreenApi === 'webkit') {
      document.webkitExitFullscreen();
      return;
    }
    document.exitFullscreen().catch(function () { fullscreenLeftOnPurpose = false; });
  }

  if (!fullscreenApi) document.getElementById('fullscreen').hidden = true;

  function setEscapeLocked(locked) {
    state.escapeLocked = locked;
  }

  function lockEscape() {
    unlockWhenEscapeUp = false;
    setEscapeLocked(false);
    if (!fullscreenElement() || state.runEnded || !navigator.keyboard ||
        !navigator.keyboard.lock) {
      return;
    }
    navigator.keyboard.lock(['Escape']).then(function () {
      setEscapeLocked(!!fullscreenElement() && !state.runEnded);
    }, function () {});
  }

  function unlockEscape() {
    unlockWhenEscapeUp = false;
    setEscapeLocked(false);
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  }

  // Each change has its event, entering and leaving in turn; the event of an entry can come after
  // a quick F11 has already left again (chromium), so the events are counted rather than the
  // element asked whether this one is an entry.
  var fullscreenChange = fullscreenApi === 'webkit' ? 'webkitfullscreenchange' : 'fullscreenchange';
  var enteredFullscreen = false;
  document.addEventListener(fullscreenChange, function () {
    enteredFullscreen = !enteredFullscreen;
    if (enteredFullscreen) {
      lockEscape();
      return;
    }
    var byEscape = !fullscreenLeftOnPurpose && !state.escapeLocked;
    fullscreenLeftOnPurpose = false;
    setEscapeLocked(false);
    if (byEscape && Module.calledRun) keyDown('Escape', 0);
  });

  function toggleFullscreen() {
    if (fullscreenElement()) {
      exitFullscreen();
    } else {
      enterFullscreen();
    }
  }

  // Answers of web_key_down.
  var keyAnswer = { browserActs: 0, preventDefault: 1, toggleFullscreen: 2, screenshot: 3 };

  // The program's exports are called directly: emscripten's ccall takes the paused main routine
  // for an asynchronous call of its own and answers with a promise.
  function keyDown(key, modifiers) {
    unlockAudio();
    var size = lengthBytesUTF8(key) + 1;
    var text = Module._malloc(size);
    stringToUTF8(key, text, size);
    var answer = Module._web_key_down(text, modifiers);
    Module._free(text);
    wakeInputWaiters();
    if (answer === keyAnswer.toggleFullscreen) toggleFullscreen();
    if (answer === keyAnswer.screenshot) saveScreenshot();
    return answer !== keyAnswer.browserActs;
  }

  // Tab and Shift+Tab are the browser's, to reach the buttons (the demo has no use for Tab: at
  // the prompt it only beeps). On a button Enter and Space press it; every other key still goes
  // to the demo.
  function pressesFocusedButton(event) {
    var focused = document.activeElement;
    return !!focused && focused.tagName === 'BUTTON' && (event.key === 'Enter' || event.key === ' ');
  }

  // A held key repeats (event.repeat), but the PC's keyboard buffer takes presses: a repeat is
  // no new key for the demo (a held Escape at the prompt would ring a bell each time). It keeps
  // the browser from acting only where the press did.
  var heldKeysPrevented = {};

  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') {
      escapeHeld = true;
    } else if (unlockWhenEscapeUp) {
      unlockEscape();
    }
    if (event.isComposing || !Module.calledRun || pressesFocusedButton(event)) return;
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    if (event.metaKey) return;  // the system's and the browser's own shortcuts
    if (event.repeat) {
      if (heldKeysPrevented[event.code]) event.preventDefault();
      return;
    }
    var prevented = keyDown(event.key, modifiers);
    heldKeysPrevented[event.code] = prevented;
    if (prevented) event.preventDefault();
  });
  // A key the page leaves alone goes back to the browser after the page has seen it, so the
  // release is kept from it too, and the lock let go only after this event.
  document.addEventListener('keyup', function (event) {
    delete heldKeysPrevented[event.code];
    if (event.key !== 'Escape') return;
    escapeHeld = false;
    if (!unlockWhenEscapeUp) return;
    event.preventDefault();
    setTimeout(function () {
      if (unlockWhenEscapeUp) unlockEscape();
    }, 0);
  });
  window.addEventListener('blur', function () {
    escapeHeld = false;
    heldKeysPrevented = {};
    if (unlockWhenEscapeUp) unlockEscape();
  });

  function startAgain() {
    unlockAudio();
    if (!Module.calledRun) return;
    Module._web_start_again();
    wakeInputWaiters();
  }

  // A button clicked with the mouse gives the keyboard back to the demo at once (Enter and Space
  // then go to it, not the button); one pressed from the keyboard keeps the focus where it is.
  function blurIfClicked(event) {
    if (event.detail > 0) event.currentTarget.blur();
  }
  document.getElementById('again').addEventListener('click', function (event) {
    startAgain();
    blurIfClicked(event);
  });
  document.getElementById('fullscreen').addEventListener('click', function (event) {
    toggleFullscreen();
    blurIfClicked(event);
  });
  screen.addEventListener('dblclick', toggleFullscreen);
  screen.addEventListener('pointerdown', unlockAudio);
  Array.prototype.forEach.call(document.querySelectorAll('#touch-keys button'), function (button) {
    button.addEventListener('click', function () {
      if (Module.calledRun) keyDown(button.dataset.key, 0);
    });
  });
  window.addEventListener('resize', requestDraw);
  if (window.ResizeObserver) new ResizeObserver(requestDraw).observe(screen);

  return {
    state: state,
    showPicture: function (rgba, width, height, frame) {
      // The copy leaves the program's memory free to change before the browser draws.
      pixels = new ImageData(new Uint8ClampedArray(rgba), width, height);
      state.frame = frame;
      if (state.firstPictureAt === null) state.firstPictureAt = performance.now();
      requestDraw();
    },
    // The screen's words into the live text a screen reader reads out as it changes.
    showScreenText: function (text, graphics) {
      var lines = graphics ? [graphicsScreenText] : text.split('\n');
      screenText.replaceChildren.apply(screenText, lines.filter(Boolean).map(function (line) {
        var paragraph = document.createElement('p');
        paragraph.textContent = line;
        return paragraph;
      }));
      state.screenText = graphics ? graphicsScreenText : text;
    },
    ringBell: function () {
      state.bells += 1;
      soundBell();
    },
    // At most one frame per period by the page's clock, whatever the monitor's rate (0 frames a
    // second: no pacing, only a turn for the browser each frame). The canvas is drawn once per
    // monitor refresh with the latest picture.
    // A page more than a period late (busy, or hidden and woken) starts a new cadence rather than
    // rushing to catch up, so no frame is skipped or hurried.
    waitForFrame: function (framesPerSecond) {
      return new Promise(function (resolve) {
        if (framesPerSecond <= 0) {
          whenVisible(function () { unpacedTurn(resolve); });
          return;
        }
        var period = 1000 / framesPerSecond;
        var now = performance.now();
        due = due === null || now - due > period ? now + period : due + period;
        setTimeout(function () {
          if (!document.hidden) {
            resolve();
            return;
          }
          whenVisible(function () {
            due = null;
            resolve();
          });
        }, Math.max(0, due - now));
      });
    },
    sleep: function (milliseconds) {
      return new Promise(function (resolve) { setTimeout(resolve, milliseconds); });
    },
    waitForInput: function () {
      return new Promise(function (resolve) { inputWaiters.push(resolve); });
    },
    setRunEnded: function (ended) {
      state.runEnded = ended;
      if (!ended) {
        state.runs += 1;
        state.frame = 0;
        due = null;
      }
      document.getElementById('again').hidden = !ended;
      if (ended && escapeHeld) {
        unlockWhenEscapeUp = true;
      } else if (ended) {
        unlockEscape();
      } else {
        lockEscape();
      }
    },
    showMessage: function (message) {
      pageMessage = message;
      showLine(message);
    },
    // The bell as it would sound, rendered without a sound device: for the page's tests.
    renderBell: function (sampleRate) {
      var seconds = bellSeconds + 0.1;
      var offline = new OfflineAudioContext(1, Math.round(sampleRate * seconds), sampleRate);
      bellGraph(offline, 0);
      return offline.startRendering().then(function (buffer) {
        return Array.from(buffer.getChannelData(0));
      });
    },
    // What the canvas holds, brought up to the picture last handed over.
    picture: function () {
      if (!pixels) return null;
      if (pixelsWritten !== pixels) writePixels();
      var data = context.getImageData(0, 0, canvas.width, canvas.height);
      return { width: data.width, height: data.height, rgba: Array.from(data.data) };
    },
  };
})();

window.zorblane = zorblanePage;
Module.page = zorblanePage;
Module.arguments = [location.search];
