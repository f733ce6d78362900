// The page's side of the web host: the canvas, the keyboard, the tab's visibility, the
// speaker through Web Audio, the on-screen keys, the printed page and the end of the run.
// The program calls OndeFica.* (see web_host.cpp); the page calls the program's exports.
"use strict";

var OndeFica = (function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const times = { firstFrame: null };  // ms from opening the page
  let running = false;

  // ---- sleeping: the program sleeps here while it is ahead of real time
  let wake = null;
  function wait(ms) {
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

  // ---- the display: the program scales it to the canvas's device pixels by the rule
  // every screen host shares; the page only puts the picture up.
  const canvas = $("display");
  const stage = $("stage");
  const context = canvas.getContext("2d");
  let image = null;

  function show(pixels, width, height) {
    const ratio = window.devicePixelRatio || 1;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width / ratio + "px";
      canvas.style.height = height / ratio + "px";
      image = null;
    }
    if (!image) image = context.createImageData(width, height);
    image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    context.putImageData(image, 0, 0);
    if (times.firstFrame === null) times.firstFrame = performance.now();
  }

  // The space for the display, in device pixels, to the program.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const space = stage.getBoundingClientRect();
    Module._ondefica_space(Math.max(1, Math.floor(space.width * ratio)),
                           Math.max(1, Math.floor(space.height * ratio)));
    wakeUp();
  }

  // ---- the keyboard: the program turns a key event's `key` and `code` into its own
  // press (page_keys.h); true when it took the key.
  function press(key, code) {
    if (!running) return false;
    const buffer = Module._ondefica_key_buffer();
    stringToUTF8(key, buffer, 32);
    stringToUTF8(code, buffer + 32, 32);
    if (!Module._ondefica_page_key()) return false;
    startSound();
    wakeUp();
    return true;
  }

  function onKey(event) {
    if ($("printing").classList.contains("on") || $("ended").classList.contains("on")) {
      if (event.key === "Escape" && $("printing").classList.contains("on")) closePaper();
      return;
    }
    if (event.metaKey || (event.ctrlKey && !event.altKey)) return;  // the browser's own
    if (event.key === "F11" || event.key === "F12") return;
    if (event.target instanceof HTMLButtonElement && (event.key === "Enter" || event.key === " "))
      return;
    if (event.key === "Dead" || event.isComposing) {
      event.preventDefault();
      return;
    }
    if (press(event.key, event.code)) event.preventDefault();
  }

  // ---- the tab's visibility: hidden, the machine and its sound stand still
  function visibility() {
    if (!running) return;
    Module._ondefica_hidden(document.hidden ? 1 : 0);
    if (audio) {
      if (document.hidden) audio.suspend();
      else if (audio.currentTime < audioEnd) audio.resume();  // the notes still to play
    }
    wakeUp();
  }

  // ---- sound: square waves at the times the machine gives, in order, never overlapping
  let audio = null;
  let master = null;
  let soundOn = params.get("som") !== "0";
  let audioEnd = 0;  // audio time when the last scheduled sound ends
  let audioStarted = false;  // the sounds that came before the first gesture are scheduled
  const waiting = [];  // sounds that came before the first gesture: [due, ...]
  // What came and what was played, as the native sound log writes it (for the tests).
  const logLimit = 10000;
  const soundLog = [];
  const scheduled = [];

  function sound(delayMs, startS, hz, lengthS, soundingS, kind) {
    const kinds = ["note", "rest", "tone"];
    if (soundLog.length < logLimit) soundLog.push(startS.toFixed(5) + " " + hz.toFixed(2) + " " + lengthS.toFixed(5) + " " +
                  kinds[kind]);
    const s = { due: performance.now() + delayMs, hz: hz, length: lengthS, sounding: soundingS };
    if (!audio || !audioStarted) {
      waiting.push(s);
      return;
    }
    if (audio.state === "suspended" && !document.hidden) audio.resume();
    schedule(s, audio.currentTime + 0.03 + delayMs / 1000);
  }

  // With nothing left to play the audio stands still, so that waiting costs nothing.
  let quiet = null;
  function restAfterLastSound() {
    clearTimeout(quiet);
    quiet = setTimeout(() => {
      if (audio && audio.currentTime >= audioEnd && audio.state === "running") audio.suspend();
    }, Math.max(0, (audioEnd - audio.currentTime) * 1000) + 500);
  }

  function schedule(s, when) {
    const start = Math.max(when, audioEnd);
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
    if (scheduled.length < logLimit) scheduled.push({ hz: s.hz, sounding: s.sounding });
  }

  // Browsers let a page sound only after a gesture: the sounds that came before are played
  // from then on, in order.
  function startSound() {
    if (audio) {
      if (audio.state === "suspended" && !document.hidden && audio.currentTime < audioEnd)
        audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    master = audio.createGain();
    master.gain.value = soundOn ? 1 : 0;
    master.connect(audio.destination);
    const flush = () => {
      if (audio.state !== "running" || audioStarted) return;
      audioStarted = true;
      if (!waiting.length) return;
      const base = waiting[0].due;
      const at = audio.currentTime + 0.05;
      for (const s of waiting.splice(0)) schedule(s, at + (s.due - base) / 1000);
    };
    audio.onstatechange = flush;
    audio.resume().then(flush, () => {});
  }

  function toggleSound() {
    soundOn = !soundOn;
    if (master) master.gain.value = soundOn ? 1 : 0;
    const b = $("sound-button");
    b.textContent = soundOn ? "Som: ligado" : "Som: desligado";
    b.setAttribute("aria-pressed", String(soundOn));
    startSound();
  }

  // ---- the on-screen keys
  function toggleTouch(on) {
    const bar = $("touch");
    const now = on === undefined ? !bar.classList.contains("on") : on;
    bar.classList.toggle("on", now);
    $("touch-button").setAttribute("aria-pressed", String(now));
    fit();
  }

  function touchKey(event) {
    const b = event.target.closest("button");
    if (!b) return;
    event.preventDefault();
    const key = b.dataset.key;
    press(key, "");
  }

  // ---- full screen; in full screen Esc is the atlas's where the keyboard can be locked
  function fullScreen() {
    const el = $("atlas");
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    if (!el.requestFullscreen) return;
    el.requestFullscreen().then(() => {
      if (navigator.keyboard && navigator.keyboard.lock)
        navigator.keyboard.lock(["Escape"]).catch(() => {});
    }, () => {});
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
    OndeFicaSheet.draw(paper, HEAPF64.slice(at, at + 7), HEAPF64.subarray(ink >> 3, (ink >> 3) + inkCount),
                       HEAPF64.slice(runs >> 3, (runs >> 3) + runCount * 5), UTF8ToString(text), pages);
    paper.style.width = Math.round(HEAPF64[at] * 1.25) + "px";
    paper.style.setProperty("--pages", String(pages));
    $("printing").style.setProperty("--pages", String(pages));
    $("printing").classList.add("on");
    $("close-button").focus();
  }

  function closePaper() {
    $("printing").classList.remove("on");
    stage.focus();
  }

  // ---- the end of the run
  function ended(status) {
    running = false;
    $("state").textContent = "O atlas terminou.";
    $("ended").classList.add("on");
    $("restart-button").focus();
  }

  function started() {
    running = true;
    $("state").textContent = "";
    fit();
    visibility();
  }

  function failed(error) {
    $("state").textContent = "O atlas não arrancou: " + error;
  }

  function clockSetting() {
    return params.get("relogio") || "";
  }

  function screenText() {
    return UTF8ToString(Module._ondefica_screen_text());
  }

  function displayMemory() {
    const p = Module._ondefica_display_memory();
    return p ? Array.from(HEAPU8.subarray(p, p + 16384)) : null;
  }

  function setUp() {
    document.addEventListener("keydown", onKey);
    document.addEventListener("visibilitychange", visibility);
    window.addEventListener("resize", () => running && fit());
    document.addEventListener("fullscreenchange", () => {
      if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock)
        navigator.keyboard.unlock();
    });
    $("sound-button").addEventListener("click", (e) => { toggleSound(); e.target.blur(); });
    $("touch-button").addEventListener("click", (e) => { toggleTouch(); e.target.blur(); });
    $("full-button").addEventListener("click", (e) => { fullScreen(); e.target.blur(); });
    $("touch").addEventListener("pointerdown", touchKey);
    $("print-button").addEventListener("click", () => window.print());
    $("close-button").addEventListener("click", closePaper);
    $("restart-button").addEventListener("click", () => location.reload());
    stage.addEventListener("pointerdown", () => { startSound(); stage.focus(); });
    if (!soundOn) {
      $("sound-button").textContent = "Som: desligado";
      $("sound-button").setAttribute("aria-pressed", "false");
    }
    const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    if (coarse || params.get("teclas") === "1") toggleTouch(true);
    stage.focus();
  }

  return {
    wait, show, sound, printed, ended, started, failed, clockSetting, setUp,
    screenText, displayMemory, times, soundLog, scheduled, lastPrint,
    running: () => running,
    // Whether the page's audio stands still (nothing left to play, or never started).
    audioResting: () => !audio || audio.state !== "running",
  };
})();

(Module.preRun = Module.preRun || []).push(OndeFica.setUp);
// The code is inside the page: it is decoded and compiled here, without a fetch.
Module.instantiateWasm = function (imports, receive) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(
    (result) => receive(result.instance),
    (error) => OndeFica.failed(error));
  return {};
};
