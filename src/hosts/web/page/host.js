// The page's side of the web host: the start gate, the canvas and its layout, the keyboard,
// the tab's visibility, the speaker through Web Audio, the on-screen keys, the printed page,
// the address's settings and the end of the run. The program calls OndeFica.* (see
// web_host.cpp); the page calls the program's exports. Every word shown goes through tr,
// from the page's table of words (page_words.py).
"use strict";

var OndeFica = (function () {
  const $ = (id) => document.getElementById(id);
  const tr = (english) => PAGE_WORDS[english] || english;
  const say = (pattern, ...values) => values.reduce((t, v) => t.replace("%s", v), pattern);
  const logLimit = 10000;
  const times = { firstFrame: null, gateOpened: null };  // ms from opening the page
  let running = false;

  // ---- the address's settings, read strictly: anything else is named, and the default used
  const notices = [];
  const settings = (function () {
    const params = new URLSearchParams(location.search);
    const known = { som: true, teclas: false, relogio: "" };
    const yesNo = { "1": true, sim: true, "0": false, nao: false, "não": false };
    const out = { som: true, teclas: null, relogio: "" };
    params.forEach((value, name) => {
      if (!(name in known)) {
        notices.push(say(tr("The address's %s is not a setting of the atlas; it is ignored."), name));
      } else if (name === "relogio") {
        out.relogio = value;  // the program checks it (the clock's own rule)
      } else if (value in yesNo) {
        out[name] = yesNo[value];
      } else {
        notices.push(say(tr("The address's %s=%s is not understood (0 or 1); %s is used."), name,
                         value, known[name] ? "1" : "0"));
      }
    });
    return out;
  })();
  function showNotices() {
    $("notice").textContent = notices.join(" ");
  }

  // ---- sleeping: the program sleeps here until its next change is due; a key, the tab's
  // visibility or a new size ends the sleep early. A zero sleep only lets the page take its
  // events and paint (a message, which no timer clamp delays).
  const pacing = { wakes: 0 };  // how often the program has slept (for the tests)
  let wake = null;
  const turn = new MessageChannel();
  let turnTaken = null;
  turn.port1.onmessage = () => {
    const done = turnTaken;
    turnTaken = null;
    if (done) done();
  };
  function wait(ms) {
    ++pacing.wakes;
    if (ms <= 0) return new Promise((resolve) => { turnTaken = resolve; turn.port2.postMessage(0); });
    return new Promise((resolve) => {
      const timer = setTimeout(done, ms);
      function done() {
        clearTimeout(timer);
        if (wake === done) wake = null;
        resolve();
      }
      wake = done;
    });
  }
  function wakeUp() {
    if (wake) wake();
  }

  // The display's refresh, from the browser's frames: the program shows at most one change
  // a refresh, on its grid.
  let refreshMicros = 0;
  function measureRefresh() {
    const stamps = [];
    function frame(t) {
      stamps.push(t);
      if (stamps.length < 12) {
        requestAnimationFrame(frame);
        return;
      }
      const gaps = stamps.slice(1).map((x, i) => x - stamps[i]).sort((a, b) => a - b);
      refreshMicros = gaps[gaps.length >> 1] * 1000;
      if (running) Module._ondefica_refresh(refreshMicros);
    }
    requestAnimationFrame(frame);
  }

  // ---- the display: the program scales it to the canvas's device pixels by the rule
  // every screen host shares; the canvas fills the stage from its corner, its pixels the
  // device pixels the browser gives it, and the picture goes in its middle on whole pixels.
  const canvas = $("display");
  const stage = $("stage");
  const context = canvas.getContext("2d", { alpha: false });
  let image = null;
  let ratio = window.devicePixelRatio || 1;
  let device = { width: 0, height: 0 };  // the canvas's size in device pixels
  // When each picture reached the canvas, with its emulated moment (for the tests).
  const shown = [];
  const picture = { x: 0, y: 0, width: 0, height: 0 };

  function show(pixels, width, height, emulatedS) {
    if (canvas.width !== device.width || canvas.height !== device.height) {
      canvas.width = device.width;
      canvas.height = device.height;
      picture.width = 0;
    }
    if (picture.width !== width || picture.height !== height) {
      context.fillStyle = "#000";
      context.fillRect(0, 0, canvas.width, canvas.height);
      picture.width = width;
      picture.height = height;
      picture.x = Math.max(0, (canvas.width - width) >> 1);
      picture.y = Math.max(0, (canvas.height - height) >> 1);
      image = context.createImageData(width, height);
    }
    image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    context.putImageData(image, picture.x, picture.y);
    if (times.firstFrame === null) times.firstFrame = performance.now();
    if (shown.length < logLimit) shown.push([performance.now(), emulatedS]);
    if (over) showShape();  // what lies under the mouse may have changed with the picture
  }

  // The canvas on the stage, whole CSS pixels from its corner (where a browser rounds a
  // picture's edges to CSS pixels, they stay on the device's pixels too).
  function place() {
    const r = stage.getBoundingClientRect();
    canvas.style.left = r.left + "px";
    canvas.style.top = r.top + "px";
    canvas.style.width = Math.max(1, Math.floor(r.width)) + "px";
    canvas.style.height = Math.max(1, Math.floor(r.height)) + "px";
  }

  // The device pixels the browser paints the canvas with: the program's space. The
  // browser's own count is taken where it agrees with the ratio (an emulated ratio scales
  // the page after it is drawn, and the browser then counts CSS pixels).
  let counted = null;  // the browser's count of the canvas's device pixels
  function deviceSize(entries) {
    const box = entries[entries.length - 1].devicePixelContentBoxSize;
    counted = box && box[0] ? { width: box[0].inlineSize, height: box[0].blockSize } : null;
    measure();
  }
  function measure() {
    ratio = window.devicePixelRatio || 1;
    const w = Math.round(parseFloat(canvas.style.width) * ratio);
    const h = Math.round(parseFloat(canvas.style.height) * ratio);
    const agrees = counted && Math.abs(counted.width - w) <= 1 && Math.abs(counted.height - h) <= 1;
    const now = agrees ? counted : { width: w, height: h };
    if (now.width === device.width && now.height === device.height) return;
    device = now;
    if (!running) return;
    Module._ondefica_space(Math.max(1, device.width), Math.max(1, device.height));
    wakeUp();
  }

  // The layout: the controls below the picture or in a column beside it, whichever leaves
  // the larger 4:3 picture; then the stage's device pixels go to the program.
  const atlas = $("atlas");
  function pictureArea() {
    const r = stage.getBoundingClientRect();
    const w = Math.min(r.width, r.height * 4 / 3);
    return w * w * 3 / 4;
  }
  function fit() {
    ratio = window.devicePixelRatio || 1;
    if (!atlas.hidden) {
      const room = atlas.getBoundingClientRect();
      const side = Math.max(130, Math.floor(room.width - room.height * 4 / 3));
      atlas.style.setProperty("--side", side + "px");
      atlas.classList.remove("beside");
      const below = pictureArea();
      atlas.classList.add("beside");
      const beside = pictureArea();
      if (beside <= below) atlas.classList.remove("beside");
    }
    place();
    measure();
  }
  // A new device-pixel ratio (zoom, another screen) may come without a new size.
  function watchRatio() {
    const query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", () => { fit(); watchRatio(); }, { once: true });
  }

  // ---- the keyboard: the program turns a key event's `key` and `code` into its own
  // press (page_keys.h); true when it took the key. Keys that come before the machine runs
  // are kept for it.
  const early = [];
  const keyLog = [];  // when each key reached the page (for the tests)
  const keysTaken = [];  // the emulated moment each key reached the machine
  let presses = 0;  // keys handed to the program (for the tests)
  function keyTaken(emulatedS) {
    if (keysTaken.length < logLimit) keysTaken.push([performance.now(), emulatedS]);
  }
  function press(key, code) {
    if (!running) {
      if (early.length < 16) early.push([key, code]);
      return true;
    }
    const buffer = Module._ondefica_key_buffer();
    stringToUTF8(key, buffer, 32);
    stringToUTF8(code, buffer + 32, 32);
    if (!Module._ondefica_page_key()) return false;
    ++presses;
    wakeUp();
    return true;
  }

  // The page's own keys: Alt+P moves to its buttons (Tab between them, Esc back to the
  // atlas); every other key goes to the atlas.
  const controls = $("controls");
  function onKey(event) {
    if (gateOpen !== true) return;
    if ($("printing").classList.contains("on") || $("ended").classList.contains("on")) {
      if (event.key === "Escape" && $("printing").classList.contains("on")) closePaper();
      return;
    }
    if (event.altKey && !event.ctrlKey && event.code === "KeyP") {
      event.preventDefault();
      if (controls.contains(document.activeElement)) stage.focus();
      else firstControl().focus();
      return;
    }
    if (controls.contains(event.target)) {
      if (event.key === "Escape") {
        event.preventDefault();
        stage.focus();
      }
      return;  // Tab, Enter and space are the buttons'
    }
    if (event.metaKey || (event.ctrlKey && !event.altKey)) return;  // the browser's own
    if (event.key === "F11" || event.key === "F12") return;
    if (event.key === "Dead" || event.isComposing) {
      event.preventDefault();
      return;
    }
    if (keyLog.length < logLimit) keyLog.push([event.timeStamp, event.key]);
    if (press(event.key, event.code)) event.preventDefault();
  }
  function firstControl() {
    return [...controls.querySelectorAll("button")].find((b) => b.offsetParent !== null) || stage;
  }

  // ---- the start gate: browsers let a page sound only after a gesture, so the atlas
  // starts with one (a key, a touch, a click), which starts the sound and the machine
  // together; the gesture itself goes no further.
  const gate = $("gate");
  let gateOpen = null;  // null: no gate yet; false: waiting; true: open
  let gateHolds = false;  // the machine's start waits for the gate
  const gestures = ["keydown", "mousedown", "pointerdown", "pointerup", "touchend", "click"];
  let swallowUntil = 0;

  function onGesture(event) {
    if (gateOpen === true) {
      // The rest of the gesture that opened the gate (its click, its mouse events).
      if (performance.now() < swallowUntil && event.type !== "keydown") {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
      return;
    }
    if (gateOpen !== false) return;
    if (event.type === "keydown" && (event.repeat || ["Shift", "Control", "Alt", "Meta"].includes(event.key)))
      return;
    // Only what the browser counts as a gesture lets the sound start.
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    gateOpen = true;
    swallowUntil = performance.now() + 700;
    times.gateOpened = performance.now();
    startSound();
    gate.hidden = true;
    stage.focus();
    if (gateHolds) removeRunDependency("gate");
    gateHolds = false;
  }

  function setUpGate() {
    for (const type of gestures) window.addEventListener(type, onGesture, { capture: true, passive: false });
    if (!settings.som) {
      gateOpen = true;
      return;
    }
    gateOpen = false;
    gate.hidden = false;
    gate.focus();
  }
  // Before the machine starts (once the code is compiled): it waits for the gate.
  function beforeRun() {
    if (gateOpen !== false) return;
    gateHolds = true;
    addRunDependency("gate");
  }

  // ---- the tab's visibility: hidden, the machine and its sound stand still
  function visibility() {
    if (audio) {
      if (document.hidden) audio.suspend();
      else if (audio.currentTime < audioEnd) resumeSound();  // the sounds still to play
    }
    if (!running) return;
    Module._ondefica_hidden(document.hidden ? 1 : 0);
    wakeUp();
  }

  // ---- sound: square waves at the times the machine gives, in order, never overlapping.
  // A sound whose time has passed while the audio could not run is dropped, not queued.
  let audio = null;
  let master = null;
  let soundOn = settings.som;
  let audioEnd = 0;  // audio time when the last scheduled sound ends
  const lead = 0.02;  // seconds between a sound's hand-over and its start
  // What came and what was played, as the native sound log writes it (for the tests).
  const soundLog = [];
  const scheduled = [];

  function sound(delayMs, startS, hz, lengthS, soundingS, kind) {
    const kinds = ["note", "rest", "tone"];
    if (soundLog.length < logLimit)
      soundLog.push(startS.toFixed(5) + " " + hz.toFixed(2) + " " + lengthS.toFixed(5) + " " + kinds[kind]);
    if (!audio || !soundOn || document.hidden) return;
    const s = { due: performance.now() + delayMs, hz, length: lengthS, sounding: soundingS, startS };
    if (audio.state === "running") schedule(s);
    else {
      resumeSound();
      pending.push(s);
    }
  }
  // Sounds that came while the audio was waking from its rest.
  const pending = [];

  function schedule(s) {
    const now = audio.currentTime;
    let start = now + lead + (s.due - performance.now()) / 1000;
    // Each sound follows the one before it without a gap when it is due then.
    if (Math.abs(start - audioEnd) < 0.03) start = audioEnd;
    if (start + s.length <= now) return;  // its time has passed
    start = Math.max(start, now);
    audioEnd = start + s.length;
    restAfterLastSound();
    if (s.hz <= 0 || s.sounding <= 0) return;
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = "square";
    osc.frequency.value = s.hz;
    const ramp = Math.min(0.002, s.sounding / 2);
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(0.15, start + ramp);
    gain.gain.setValueAtTime(0.15, start + s.sounding - ramp);
    gain.gain.linearRampToValueAtTime(0, start + s.sounding);
    osc.connect(gain).connect(master);
    osc.start(start);
    osc.stop(start + s.sounding + 0.01);
    if (scheduled.length < logLimit)
      scheduled.push({ hz: s.hz, sounding: s.sounding, startS: s.startS, audioStart: start,
                       at: performance.now() + (start - now) * 1000 });
  }

  // With nothing left to play the audio rests, so that waiting costs nothing.
  let quiet = null;
  function restAfterLastSound() {
    clearTimeout(quiet);
    quiet = setTimeout(() => {
      if (audio && audio.currentTime >= audioEnd && audio.state === "running") audio.suspend();
    }, Math.max(0, (audioEnd - audio.currentTime) * 1000) + 2000);
  }

  function resumeSound() {
    if (audio && audio.state === "suspended" && !document.hidden && soundOn)
      audio.resume().then(playPending, () => {});
  }
  function playPending() {
    for (const s of pending.splice(0)) schedule(s);
    restAfterLastSound();
  }

  // Called in a gesture: the browser then lets the audio run.
  function startSound() {
    if (audio) {
      resumeSound();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context({ latencyHint: "interactive" });
    master = audio.createGain();
    master.gain.value = 1;
    master.connect(audio.destination);
    audio.resume().then(playPending, () => {});
  }

  function toggleSound() {
    soundOn = !soundOn;
    const b = $("sound-button");
    b.textContent = soundOn ? tr("Sound: on") : tr("Sound: off");
    b.setAttribute("aria-pressed", String(soundOn));
    if (soundOn) startSound();
    else if (audio) {
      audio.suspend();
      pending.length = 0;
    }
  }

  // ---- the on-screen keys; an arrow held down repeats as a keyboard's does
  function toggleTouch(on) {
    const bar = $("touch");
    const now = on === undefined ? bar.hidden : on;
    bar.hidden = !now;
    atlas.classList.toggle("keys-on", now);
    $("touch-button").setAttribute("aria-pressed", String(now));
    fit();
  }

  let repeat = null;
  function stopRepeat() {
    clearTimeout(repeat);
    clearInterval(repeat);
    repeat = null;
  }
  function touchDown(event) {
    const b = event.target.closest("button[data-key]");
    if (!b) return;
    event.preventDefault();
    stopRepeat();
    if (keyLog.length < logLimit) keyLog.push([event.timeStamp, b.dataset.key]);
    press(b.dataset.key, "");
    if (b.hasAttribute("data-repeat")) {
      repeat = setTimeout(() => {
        repeat = setInterval(() => press(b.dataset.key, ""), 100);
      }, 500);
    }
  }
  // A touch key chosen from the keyboard (Enter or space on it).
  function touchClick(event) {
    const b = event.target.closest("button[data-key]");
    if (b && event.detail === 0) press(b.dataset.key, "");
  }

  // ---- full screen: only the picture (and the on-screen keys when they are on); Esc stays
  // the atlas's where the keyboard can be locked, and the button says how to leave.
  const locksKeys = !!(navigator.keyboard && navigator.keyboard.lock);
  function fullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    if (!atlas.requestFullscreen) return;
    atlas.requestFullscreen().then(() => {
      if (locksKeys) navigator.keyboard.lock(["Escape"]).catch(() => {});
    }, () => {});
  }
  function fullScreenChanged() {
    const full = !!document.fullscreenElement;
    atlas.classList.toggle("full", full);
    $("leave-full").hidden = !full;
    if (!full && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    fit();
  }

  // ---- the printed page: the dots of the paper's ink as the program lays them out
  const lastPrint = { pages: 0, characters: [] };

  function printed(words, count, ink, inkCount, pages, runs, runCount, text) {
    const w = HEAPU32.subarray(words >> 2, (words >> 2) + count * 2);
    const chars = [];
    for (let i = 0; i < count; ++i) {
      const head = w[2 * i];
      chars.push({ page: head >>> 24, line: (head >> 16) & 255, column: (head >> 8) & 255,
                   style: head & 15, code: w[2 * i + 1] });
    }
    lastPrint.pages = pages;
    lastPrint.characters = chars;
    const at = Module._ondefica_paper() >> 3;
    const paper = $("paper");
    // Drawn at its own size; the page's style fits it to the window's width.
    OndeFicaSheet.draw(paper, HEAPF64.slice(at, at + 7), HEAPF64.subarray(ink >> 3, (ink >> 3) + inkCount),
                       HEAPF64.slice(runs >> 3, (runs >> 3) + runCount * 5), UTF8ToString(text), pages);
    paper.style.setProperty("--pages", String(pages));
    $("printing").style.setProperty("--pages", String(pages));
    $("printing").classList.add("on");
    $("close-button").focus();
  }

  function closePaper() {
    $("printing").classList.remove("on");
    stage.focus();
  }

  // The browser's print with no sheet on show prints the screen's picture as it is now.
  function beforePrint() {
    if ($("printing").classList.contains("on")) return;
    const copy = $("screen-print");
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext("2d").drawImage(canvas, 0, 0);
    document.body.classList.add("printing-screen");
  }
  function afterPrint() {
    document.body.classList.remove("printing-screen");
  }

  // ---- the end of the run
  function ended(status) {
    running = false;
    $("state").textContent = tr("The atlas has ended.");
    $("ended").classList.add("on");
    $("restart-button").focus();
  }

  function started() {
    running = true;
    $("state").textContent = "";
    if (refreshMicros) Module._ondefica_refresh(refreshMicros);
    fit();
    Module._ondefica_space(Math.max(1, device.width), Math.max(1, device.height));
    visibility();
    for (const k of early.splice(0)) press(k[0], k[1]);
  }

  // The code could not be compiled: the page is damaged.
  function failed() {
    if (window.ondeficaIncomplete) window.ondeficaIncomplete();
  }

  // The program refused the address's clock.
  function clockRefused(text) {
    notices.push(say(tr("The address's relogio=%s is not a date and time YYYY-MM-DD HH:MM:SS from 1970 on; the computer's clock is used."), text));
    showNotices();
  }

  function clockSetting() {
    return settings.relogio;
  }

  function screenText() {
    return UTF8ToString(Module._ondefica_screen_text());
  }

  function displayMemory() {
    const p = Module._ondefica_display_memory();
    return p ? Array.from(HEAPU8.subarray(p, p + 16384)) : null;
  }

  // ---- the picture's events: the one place where the page listens to the stage and its
  // canvas (a touch or a click gives the atlas the keyboard). A click, a pen's touch or a
  // finger's tap on the picture goes to the program at the device pixel under it, which
  // makes the choice that lies there; a double click or double tap chooses and confirms;
  // the right button is Esc; a wheel notch steps a list. A long touch does nothing.
  const longestTapMs = 500, doubleMs = 400, tapReach = 16, doubleReach = 12;
  const pointerLog = [];  // each press handed to the program: [time, x, y] (for the tests)
  let last = { at: -1e9, x: 0, y: 0 };  // the last click or tap, for a double one
  let down = null;  // a finger or pen on the picture: { id, at, x, y }
  let over = null;  // where the mouse is over the canvas, in its device pixels
  let wheelDelta = 0;

  function devicePoint(event) {
    const r = canvas.getBoundingClientRect();
    return [(event.clientX - r.left) * canvas.width / r.width,
            (event.clientY - r.top) * canvas.height / r.height];
  }
  function toProgram(kind, button, event, clicks) {
    if (!running) return false;
    const [x, y] = devicePoint(event);
    if (!Module._ondefica_pointer(kind, button, x, y, clicks, 0)) return false;
    if (kind === 0) {
      if (pointerLog.length < logLimit) pointerLog.push([event.timeStamp, x, y]);
      wakeUp();
    }
    return true;
  }
  function clicks(event) {
    const twice = event.timeStamp - last.at <= doubleMs &&
                  Math.hypot(event.clientX - last.x, event.clientY - last.y) <= doubleReach;
    last = twice ? { at: -1e9, x: 0, y: 0 } : { at: event.timeStamp, x: event.clientX, y: event.clientY };
    return twice ? 2 : 1;
  }
  function showShape() {
    const hand = running && over && Module._ondefica_pointer_target(over[0], over[1]);
    const shape = hand ? "pointer" : "default";
    if (canvas.style.cursor !== shape) canvas.style.cursor = shape;
  }
  function onPointerDown(event) {
    if (!running || (event.button !== 0 && event.button !== 2)) return;
    event.preventDefault();
    if (event.pointerType === "touch" || event.pointerType === "pen") {
      // A tap is taken when the finger lifts: a long touch or a swipe is none.
      if (event.button === 0) down = { id: event.pointerId, at: event.timeStamp, x: event.clientX, y: event.clientY };
      return;
    }
    toProgram(0, event.button === 2 ? 1 : 0, event, event.button === 2 ? 1 : clicks(event));
    showShape();
  }
  function onPointerUp(event) {
    if (!down || event.pointerId !== down.id) {
      if (event.pointerType === "mouse" && (event.button === 0 || event.button === 2))
        toProgram(1, event.button === 2 ? 1 : 0, event, 1);
      return;
    }
    const tap = event.timeStamp - down.at <= longestTapMs &&
                Math.hypot(event.clientX - down.x, event.clientY - down.y) <= tapReach;
    down = null;
    if (!tap) return;
    event.preventDefault();
    const n = clicks(event);
    toProgram(0, 0, event, n);
    toProgram(1, 0, event, n);
  }
  function onWheel(event) {
    event.preventDefault();
    if (!running) return;
    // Each step of a mouse wheel is a notch; a touchpad's small steps add up to one.
    if (event.deltaMode === 0 && Math.abs(event.deltaY) < 50) wheelDelta += event.deltaY / 100;
    else wheelDelta += Math.sign(event.deltaY);
    const notches = Math.trunc(wheelDelta);
    if (notches === 0) return;
    wheelDelta -= notches;
    if (Module._ondefica_pointer(2, 0, 0, 0, 1, notches)) wakeUp();
  }

  function setUpPicture() {
    stage.addEventListener("pointerdown", () => stage.focus());
    canvas.addEventListener("pointerdown", onPointerDown);
    canvas.addEventListener("pointerup", onPointerUp);
    canvas.addEventListener("pointercancel", () => { down = null; });
    canvas.addEventListener("pointermove", (event) => {
      if (event.pointerType !== "mouse") return;
      over = devicePoint(event);
      showShape();
    });
    canvas.addEventListener("pointerleave", () => { over = null; showShape(); });
    canvas.addEventListener("wheel", onWheel, { passive: false });
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  }

  function setUp() {
    document.addEventListener("keydown", onKey);
    document.addEventListener("visibilitychange", visibility);
    window.addEventListener("resize", fit);
    new ResizeObserver(fit).observe(stage);
    const devicePixels = new ResizeObserver(deviceSize);
    try {
      devicePixels.observe(canvas, { box: "device-pixel-content-box" });
    } catch (e) {
      devicePixels.observe(canvas);
    }
    watchRatio();
    document.addEventListener("fullscreenchange", fullScreenChanged);
    window.addEventListener("beforeprint", beforePrint);
    window.addEventListener("afterprint", afterPrint);
    $("sound-button").addEventListener("click", toggleSound);
    $("touch-button").addEventListener("click", () => toggleTouch());
    $("full-button").addEventListener("click", fullScreen);
    $("leave-full").addEventListener("click", fullScreen);
    $("full-button").textContent = locksKeys ? tr("Full screen (hold Esc to leave)")
                                             : tr("Full screen (Esc to leave)");
    $("touch").addEventListener("pointerdown", touchDown);
    $("touch").addEventListener("click", touchClick);
    for (const type of ["pointerup", "pointercancel", "pointerleave"])
      $("touch").addEventListener(type, stopRepeat);
    $("print-button").addEventListener("click", () => window.print());
    $("close-button").addEventListener("click", closePaper);
    $("restart-button").addEventListener("click", () => location.reload());
    setUpPicture();
    if (!soundOn) {
      $("sound-button").textContent = tr("Sound: off");
      $("sound-button").setAttribute("aria-pressed", "false");
    }
    const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    toggleTouch(settings.teclas === null ? coarse : settings.teclas);
    showNotices();
    measureRefresh();
    stage.focus();
    setUpGate();
  }

  setUp();
  return {
    wait, show, sound, printed, ended, started, failed, clockSetting, clockRefused, beforeRun,
    screenText, displayMemory, times, soundLog, scheduled, lastPrint, shown, keyLog, pacing,
    keyTaken, keysTaken, picture, pointerLog,
    running: () => running,
    presses: () => presses,
    refreshMs: () => (refreshMicros || 16667) / 1000,
    // Whether the page's audio stands still (nothing left to play, or never started).
    audioResting: () => !audio || audio.state !== "running",
    audioState: () => (audio ? audio.state : "none"),
    audioQueued: () => (audio ? Math.max(0, audioEnd - audio.currentTime) : 0),
  };
})();

(Module.preRun = Module.preRun || []).push(OndeFica.beforeRun);
// The code is inside the page: it is decoded and compiled here, without a fetch.
Module.instantiateWasm = function (imports, receive) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(
    (result) => receive(result.instance),
    () => OndeFica.failed());
  return {};
};
