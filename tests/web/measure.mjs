// The page's figures in headless Chromium, for one page or two side by side in one run
// (this build and an earlier one): the picture's size and the pixels of the screen that
// differ from the canvas at phone, tablet and screen sizes and at 110, 125 and 90 % zoom;
// the first note after a touch start; a menu key to its finished picture and the title's
// pictures a second, from in-page timestamps of the keydown and of each canvas update;
// wake-ups a second and the renderer's CPU while the menu waits; time to the first picture
// and to the title's prompt; the page's size and the tab's peak memory. The timestamps
// come from the browser's own calls (canvas, timers, oscillators), watched the same way in
// every page. Prints one JSON line a page.
//   node measure.mjs PAGE [EARLIER_PAGE]
import fs from "node:fs";
import { launch, sleep } from "./browser.mjs";
import { cpuSeconds, peakKilobytes, rendererPids } from "./processes.mjs";

const pages = process.argv.slice(2);
if (!pages.length) {
  console.error("usage: node measure.mjs PAGE [EARLIER_PAGE]");
  process.exit(2);
}

// Watches the page from its first line: every update of a canvas, every timer and message
// that wakes it, every key and every oscillator started (at the time it sounds).
const watch = `(() => {
  const w = window.measured = { frames: [], keys: [], wakes: 0, notes: [], touched: null };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    if (this.canvas.id === "display") w.frames.push(performance.now());
    return put.apply(this, a);
  };
  const timer = window.setTimeout;
  window.setTimeout = function (...a) { ++w.wakes; return timer.apply(this, a); };
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...a) { ++w.wakes; return post.apply(this, a); };
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (when = 0) {
    w.notes.push(performance.now() + Math.max(0, when - this.context.currentTime) * 1000);
    return start.call(this, when);
  };
  addEventListener("keydown", (e) => w.keys.push(e.timeStamp), true);
  addEventListener("touchstart", (e) => { if (w.touched === null) w.touched = e.timeStamp; }, true);
})();`;

async function open(b, page, query) {
  await b.client.Page.addScriptToEvaluateOnNewDocument({ source: watch });
  await b.open(page, query);
  await b.until("typeof OndeFica === 'object'", 20000, "the page's script");
}
// Past the gate, if the page has one.
const hasGate = (b) => b.eval("!!document.getElementById('gate') && getComputedStyle(document.getElementById('gate')).display !== 'none'");

// The picture: where the atlas's colours are, outside the page's controls; and the screen's
// pixels that differ from the canvas where it lies.
async function pictureAndDifference(b) {
  const info = await b.eval(`(() => { const c = document.getElementById("display"); const r = c.getBoundingClientRect();
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = ""; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    const controls = [...document.querySelectorAll("#bar, #touch, #controls")].map((e) => e.getBoundingClientRect())
      .filter((q) => q.width > 0 && q.height > 0).map((q) => [q.left, q.top, q.right, q.bottom]);
    return { x: r.x, y: r.y, w: c.width, h: c.height, ratio: devicePixelRatio, pixels: btoa(s), controls }; })()`);
  const shot = await b.picture();
  const canvas = Buffer.from(info.pixels, "base64");
  const x0 = Math.round(info.x * info.ratio), y0 = Math.round(info.y * info.ratio);
  let differing = 0;
  for (let y = 0; y < info.h; ++y) {
    for (let x = 0; x < info.w; ++x) {
      const sx = x0 + x, sy = y0 + y, k = (y * info.w + x) * 3;
      const i = (sy * shot.width + sx) * 4;
      if (sx >= shot.width || sy >= shot.height || shot.data[i] !== canvas[k] || shot.data[i + 1] !== canvas[k + 1] ||
          shot.data[i + 2] !== canvas[k + 2]) ++differing;
    }
  }
  const inControls = (x, y) => info.controls.some(([l, t, r, btm]) => x >= l && x < r && y >= t && y < btm);
  let left = Infinity, top = Infinity, right = -1, bottom = -1;
  const atlasColour = (i) => {
    const r = shot.data[i], g = shot.data[i + 1], bl = shot.data[i + 2];
    return (r === 0x55 && g === 0xff && bl === 0xff) || (r === 0xff && g === 0x55 && bl === 0xff) || (r === 0xff && g === 0xff && bl === 0xff);
  };
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      if (!atlasColour((y * shot.width + x) * 4) || inControls(x / info.ratio, y / info.ratio)) continue;
      left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
  }
  return { css: [Math.round((right - left + 1) / info.ratio), Math.round((bottom - top + 1) / info.ratio)], differing };
}

const sizes = [
  ["390x844", 390, 844, 3, true], ["844x390", 844, 390, 3, true], ["768x1024", 768, 1024, 2, true],
  ["1024x768", 1024, 768, 2, true], ["1366x768", 1366, 768, 1, false], ["1920x1080", 1920, 1080, 1, false],
  ["zoom 110 %", 1164, 909, 1.1, false], ["zoom 125 %", 1024, 800, 1.25, false], ["zoom 90 %", 1422, 1111, 0.9, false],
];

async function measure(page) {
  const result = { page, page_bytes: fs.statSync(page).size };
  // A touch start and the title, at 1280 x 1000.
  const b = await launch({ width: 1280, height: 1000, touch: true });
  try {
    await open(b, page, "");
    await sleep(500);
    const stage = (await hasGate(b)) ? "#gate" : "#stage";
    await b.tap(stage);
    await b.untilText("Prima uma tecla", 30000);
    result.title_prompt_ms = Math.round(await b.eval("performance.now()"));
    await b.until("measured.notes.length > 0", 10000, "a note").catch(() => {});
    const m = await b.eval("measured");
    result.first_frame_ms = Math.round(m.frames[0]);
    // (none: the touch did not start the sound)
    result.touch_to_first_note_ms = m.notes.length ? +(m.notes[0] - m.touched).toFixed(1) : null;
    const t0 = m.frames[0];
    result.title_frames_a_second = +(m.frames.filter((t) => t >= t0 + 200 && t < t0 + 3200).length / 3).toFixed(1);
  } finally {
    await b.close();
  }
  // A key start (the sound running in every page), the menu's keys and its wait.
  const k = await launch({ width: 1280, height: 1000 });
  try {
    await open(k, page, "");
    await sleep(500);
    // A page with a gate takes its first key there; an earlier page sounds from the first
    // key at the title's prompt on.
    if (await hasGate(k)) await k.key("Space");
    await k.untilText("Prima uma tecla", 30000);
    await sleep(8000);  // the title's music played out
    await k.key("Space");
    await k.untilText("LOCAIS NATURAIS");
    await sleep(3000);
    const delays = [];
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowDown", "ArrowUp"]) {
      const n = await k.eval("measured.keys.length");
      await k.key(key);
      await sleep(900);
      const r = await k.eval(`(() => { const key = measured.keys[${n}]; const f = measured.frames.filter((t) => t >= key); return f.length ? f[f.length - 1] - key : null; })()`);
      if (r !== null) delays.push(r);
    }
    delays.sort((x, y) => x - y);
    result.menu_key_to_frame_ms = { median: +delays[delays.length >> 1].toFixed(1), min: +delays[0].toFixed(1),
                                    max: +delays[delays.length - 1].toFixed(1) };
    // Past the compiler's second pass over the code, which the browser runs once in the
    // background.
    await sleep(20000);
    const pids = rendererPids(k.pid);
    const c0 = cpuSeconds(pids), w0 = await k.eval("measured.wakes");
    await sleep(20000);
    result.menu_wakeups_a_second = +((await k.eval("measured.wakes")) - w0) / 20;
    result.menu_renderer_cpu_percent = +((cpuSeconds(pids) - c0) / 20 * 100).toFixed(2);
    result.peak_renderer_kib = peakKilobytes(pids);
  } finally {
    await k.close();
  }
  const z = await launch({ width: 1280, height: 1000, touch: true });
  try {
    await open(z, page, "som=0");
    await z.untilText("Prima uma tecla", 30000);
    await z.key("Space");
    await z.untilText("LOCAIS NATURAIS");
    await sleep(1500);
    // The picture at every size and zoom.
    result.pictures = {};
    for (const [name, width, height, ratio, mobile] of sizes) {
      await z.viewport(width, height, ratio, mobile);
      await sleep(1500);
      result.pictures[name] = await pictureAndDifference(z);
    }
  } finally {
    await z.close();
  }
  return result;
}

for (const page of pages) console.log(JSON.stringify(await measure(page)));
