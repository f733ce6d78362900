// The web page in a real browser: Debian's Chromium, headless, with the autoplay rule of
// ordinary browsers, opens the built page from file:// and is driven with real key, mouse
// and touch events. At the states where the screen stands still, its display memory must
// equal the native headless program's dump of the same state byte for byte; the title's
// notes must equal the native sound log and sound at its times; each change must reach the
// canvas at its own time; the picture must be exact and as large as the window allows at
// any zoom and size; a print must show the page model's characters; what the page shows
// when it cannot run is read from what is displayed; the page must make no network request
// and log no error.
//   node run.mjs PAGE NATIVE_BINARY WORK_DIR
import { execFileSync } from "node:child_process";
import os from "node:os";
import fs from "node:fs";
import path from "node:path";
import { launch, sleep } from "./browser.mjs";
import { cpuSeconds, rendererPids } from "./processes.mjs";
import { assert, checks } from "./checks.mjs";

if (process.argv.length !== 5) {
  console.error("usage: node run.mjs PAGE NATIVE_BINARY WORK_DIR");
  process.exit(2);
}
const [pageFile, nativeBinary, workDir] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(workDir, { recursive: true });
const clock = "2025-12-18 12:00:00";
const clockQuery = "relogio=" + encodeURIComponent(clock);

// ---- the native program's view of the same states

// Runs the headless program under a script of [command, ...] lines; returns the work path.
function native(name, lines, extra = []) {
  const script = path.join(workDir, name + ".script");
  fs.writeFileSync(script, lines.join("\n") + "\n");
  execFileSync(nativeBinary, ["--headless", "--script", script, "--clock", clock, ...extra],
               { cwd: workDir, stdio: ["ignore", "ignore", "inherit"] });
  return path.join(workDir, name);
}

// The display memory of a dump (the picture file less its 7-byte header).
function dumpMemory(base) {
  return new Uint8Array(fs.readFileSync(base + ".pic").subarray(7));
}

const keys = (name, count, gap = 0.5) => Array.from({ length: count }, () => [`key ${name}`, `wait ${gap}`]).flat();
const toMenu = ["wait 11", "key SPACE", "wait 3"];
const toPage = [...toMenu, "key ENTER", "wait 3", "key ENTER", "wait 3"];
const toSearchPanel = [...toMenu, ...keys("DOWN", 4), "key ENTER", "wait 3",
                       ...keys("RIGHT", 16, 0.4), ...keys("DOWN", 9, 0.4), "wait 2"];
const toChart = [...toMenu, ...keys("DOWN", 5), "key ENTER", "wait 3"];

function nativeStates() {
  const title = native("title", ["wait 12", "dump title"], ["--sound-log", "title-sound.log"]);
  const menu = native("menu", [...toMenu, "dump menu"]);
  const page = native("page", [...toPage, "dump page"]);
  // The locator blinks its circle: every phase it shows.
  const blinks = [];
  for (let i = 0; i < 8; ++i) blinks.push(`dump locator-${i}`, "wait 0.17");
  const locator = native("locator", [...toPage, "key L", "wait 1", ...blinks]);
  const locatorPhases = new Set();
  for (let i = 0; i < 8; ++i) locatorPhases.add(Buffer.from(dumpMemory(locator + "-" + i)).toString("base64"));
  const search = native("search", [...toSearchPanel, "dump search"]);
  const chart = native("chart", [...toChart, "dump chart"]);
  const chartMap = native("chart-map", [...toChart, "key L", "wait 3", "dump chart-map"]);
  const quiz = native("quiz", [...toMenu, ...keys("DOWN", 6), "key ENTER", "wait 3", "dump quiz"]);
  const chooser2 = native("chooser-2", [...toMenu, "key DOWN", "wait 1", "key ENTER", "wait 3",
                                        "dump chooser-2"]);
  // A damaged picture: the menu's icons cut short.
  const damaged = path.join(workDir, "damaged-data");
  fs.rmSync(damaged, { recursive: true, force: true });
  fs.cpSync(path.join(path.dirname(nativeBinary), "data"), damaged, { recursive: true });
  fs.truncateSync(path.join(damaged, "ICONES.PIC"), 100);
  const damagedMenu = native("damaged-menu", [...toMenu, "dump damaged-menu"], ["--data", damaged]);
  const printBytes = path.join(workDir, "print.raw");
  fs.rmSync(printBytes, { force: true });
  native("print", [...toPage, "key I", "wait 5"], ["--printer", "raw:" + printBytes]);
  const soundLog = fs.readFileSync(path.join(workDir, "title-sound.log"), "utf8")
    .split("\n").filter((l) => l && !l.startsWith("#"));
  return {
    title: dumpMemory(title), menu: dumpMemory(menu), page: dumpMemory(page), locatorPhases,
    search: dumpMemory(search), chart: dumpMemory(chart), chartMap: dumpMemory(chartMap),
    quiz: dumpMemory(quiz), chooser2: dumpMemory(chooser2), damagedMenu: dumpMemory(damagedMenu),
    printed: fs.readFileSync(printBytes), soundLog,
  };
}

// ---- checks

const { check, finish } = checks();
// One check in a browser of its own.
async function inBrowser(options, name, body) {
  const browser = await launch(options);
  try {
    await check(name, () => body(browser));
  } finally {
    await browser.close();
  }
}

const rowOffset = (y) => (y & 1) * 0x2000 + (y >> 1) * 80;
// The first pixel row where two display memories differ (rows in `skip` aside), or -1.
function firstDifferentRow(a, b, skip = () => false) {
  for (let y = 0; y < 200; ++y) {
    if (skip(y)) continue;
    const o = rowOffset(y);
    for (let x = 0; x < 80; ++x) if (a[o + x] !== b[o + x]) return y;
  }
  return -1;
}
function sameDisplay(got, want, what, skip) {
  const row = firstDifferentRow(got, want, skip);
  assert(row < 0, `${what}: the display differs from the native dump from pixel row ${row} on`);
}

// The picture on the canvas as the page shows it, where the shared scaling rule gives
// whole-number factors (each display pixel a block of canvas pixels), against the native
// dump's colours.
async function sameCanvas(b, want, mode, what) {
  const result = await b.eval(`(() => {
    const want = [${Array.from(want).join(",")}];
    const mode = ${mode};
    const c = document.getElementById("display");
    const p = OndeFica.picture;
    const fx = p.width / 640, fy = p.height / 200;
    if (!Number.isInteger(fx) || !Number.isInteger(fy))
      return "the picture, " + p.width + " x " + p.height + ", is no whole-number enlargement";
    const d = c.getContext("2d").getImageData(p.x, p.y, p.width, p.height).data;
    const palette1 = [0x000000, 0x55ffff, 0xff55ff, 0xffffff];
    for (let y = 0; y < p.height; ++y) {
      const sy = Math.floor(y / fy), o = (sy & 1) * 0x2000 + (sy >> 1) * 80;
      for (let x = 0; x < p.width; ++x) {
        const sx = Math.floor(x / fx);
        const colour = mode === 1
          ? palette1[(want[o + (sx >> 3)] >> (6 - 2 * ((sx >> 1) & 3))) & 3]
          : ((want[o + (sx >> 3)] >> (7 - (sx & 7))) & 1) ? 0xffffff : 0;
        const i = (y * p.width + x) * 4;
        const rgb = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
        if (rgb !== colour || d[i + 3] !== 255)
          return "picture pixel (" + x + ", " + y + ") is " + rgb.toString(16) + ", the dump's " +
                 colour.toString(16);
      }
    }
    return "";
  })()`);
  assert(result === "", `${what}: ${result}`);
}

// The lines of a print as code page 860 bytes, runs of blanks as one (a double-width blank
// takes two columns), from the bytes the native program sent.
function nativePrintedLines(bytes) {
  const lines = [];
  let line = [];
  for (let i = 0; i < bytes.length; ++i) {
    const c = bytes[i];
    if (c === 27) {  // ESC and its command; "~" and "W" and "x" and "l" take one more byte
      const command = bytes[i + 1];
      i += command === 0x7e ? 3 : command === 0x47 ? 1 : 2;
      continue;
    }
    if (c === 13) continue;
    if (c === 10) {
      lines.push(Buffer.from(line).toString("latin1").replace(/ +/g, " ").trim());
      line = [];
      continue;
    }
    line.push(c);
  }
  return lines;
}
// The same of the page model's characters that the page shows.
function pagePrintedLines(print) {
  const lines = [];
  for (const c of print.characters) {
    if (c.page !== 0) continue;
    lines[c.line] = lines[c.line] || [];
    lines[c.line][c.column] = c.code;
    if (c.style & 4) lines[c.line][c.column + 1] = -1;  // double width: two columns
  }
  return lines.map((l) => l ? Buffer.from(Array.from(l, (c) => c ?? 32).filter((c) => c >= 0))
    .toString("latin1").replace(/ +/g, " ").trim() : "");
}

// ---- measures and pictures

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[v.length >> 1] : NaN;
};
const shownSince = (b, ms) => b.eval(`OndeFica.shown.filter((s) => s[0] >= ${ms})`);

// The gate: the page's first screen asks for a gesture, and the atlas has not started.
async function atTheGate(b) {
  await b.until("document.readyState === 'complete' && typeof OndeFica === 'object'", 20000, "the page's script");
  const gate = await b.eval(`(() => { const g = document.getElementById("gate");
    return { display: getComputedStyle(g).display, text: g.innerText, running: OndeFica.running() }; })()`);
  assert(gate.display !== "none", "the gate is not shown");
  assert(gate.text.includes("Prima uma tecla ou toque no ecrã para começar"), "the gate says: " + gate.text);
  assert(!gate.running, "the atlas runs before the gate is opened");
}
const gateGone = (b) => b.until("getComputedStyle(document.getElementById('gate')).display === 'none' && OndeFica.running()",
                                20000, "the gate to open and the atlas to start");

// The canvas's place and size as shown, in CSS and device pixels.
const canvasBox = (b) => b.eval(`(() => { const c = document.getElementById("display");
  const r = c.getBoundingClientRect(); const ratio = devicePixelRatio; const p = OndeFica.picture;
  const sx = r.width / c.width, sy = r.height / c.height;  // CSS pixels a canvas pixel, as shown
  return { x: r.x, y: r.y, width: r.width, height: r.height, pixelWidth: c.width, pixelHeight: c.height,
           ratio, viewWidth: innerWidth, viewHeight: innerHeight,
           picture: { x: r.x + p.x * sx, y: r.y + p.y * sy, width: p.width * sx, height: p.height * sy,
                      pixelWidth: p.width, pixelHeight: p.height } }; })()`);

// The pixels of the screen's picture (a screenshot) that differ from the canvas's own.
async function differingPixels(b) {
  const box = await canvasBox(b);
  const canvas = await b.eval(`(() => { const c = document.getElementById("display");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = ""; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s); })()`);
  const want = Buffer.from(canvas, "base64");
  const shot = await b.picture();
  const x0 = Math.round(box.x * box.ratio), y0 = Math.round(box.y * box.ratio);
  let differing = 0;
  for (let y = 0; y < box.pixelHeight; ++y) {
    for (let x = 0; x < box.pixelWidth; ++x) {
      const sx = x0 + x, sy = y0 + y;
      const w = (y * box.pixelWidth + x) * 3;
      if (sx >= shot.width || sy >= shot.height) { ++differing; continue; }
      const i = (sy * shot.width + sx) * 4;
      if (shot.data[i] !== want[w] || shot.data[i + 1] !== want[w + 1] || shot.data[i + 2] !== want[w + 2]) ++differing;
    }
  }
  return { differing, box };
}

// The page's own controls that show, with their sizes and accessible names.
const controlsShown = (b) => b.eval(`[...document.querySelectorAll("#atlas button")]
  .filter((e) => getComputedStyle(e).display !== "none" && e.offsetParent !== null)
  .map((e) => { const r = e.getBoundingClientRect();
    return { name: e.getAttribute("aria-label") || e.textContent.trim(), width: r.width, height: r.height,
             x: r.x, y: r.y }; })`);

// Waits until the canvas shows a picture of the space the page has now.
async function relaid(b) {
  await sleep(300);
  await b.until(`(() => { const c = document.getElementById("display"); const r = c.getBoundingClientRect();
    return Math.abs(r.width * devicePixelRatio - c.width) < 1 && OndeFica.picture.width > 0 &&
           OndeFica.picture.width <= c.width; })()`, 5000, "the canvas laid out again");
  await sleep(300);
}

// The pdf's images as pdfimages lists them: [width, height].
function pdfImages(file) {
  const out = execFileSync("pdfimages", ["-list", file], { encoding: "utf8" }).split("\n").slice(2);
  return out.filter(Boolean).map((l) => l.trim().split(/\s+/)).map((f) => [Number(f[3]), Number(f[4])]);
}

const figures = {};

// ---- the walk

// From the menu, the option below the one chosen.
async function openNextOption(b) {
  await b.key("ArrowDown");
  await sleep(500);
  await b.key("Enter");
  await sleep(1500);
}
// Esc to the menu, which shows the option left and takes keys again.
async function backToMenu(b, option) {
  await b.key("Escape");
  await b.untilText(option);
  await b.settle();
}

// Addresses the checks themselves load in the page (the printed sheet as a picture).
const testsOwnRequests = [];
const want = nativeStates();
console.log("native states ready");
const titleNotes = want.soundLog.filter((l) => Number(l.split(" ")[0]) < 10);

// Room for the display at twice its width and five times its height (1280 x 1000).
const b = await launch({ width: 1300, height: 1200 });
try {
  await check("the page opens at its gate; a key starts the atlas and its sound together", async () => {
    await b.open(pageFile, clockQuery);
    await atTheGate(b);
    await sleep(1500);  // a gate left open a while: nothing runs or piles up meanwhile
    assert(await b.eval("OndeFica.soundLog.length === 0 && OndeFica.shown.length === 0"), "the atlas ran behind the gate");
    await b.key("Space");
    await gateGone(b);
    assert(await b.eval("OndeFica.audioState()") === "running", "the audio is " + await b.eval("OndeFica.audioState()"));
    await b.untilText("Prima uma tecla", 30000);
    // The key that opened the gate went no further: the title played whole, every note.
    const memory = await b.settle();
    sameDisplay(memory, want.title, "title");
    await sameCanvas(b, want.title, 2, "title");
    const times = await b.eval("OndeFica.times");
    figures.firstFrameAfterGateMs = +(times.firstFrame - times.gateOpened).toFixed(1);
    await b.screenshot(path.join(workDir, "page-title.png"));
  });

  await check("the title's notes are the native sound log's, sounding at their native times", async () => {
    assert(titleNotes.length > 20, "the native title has " + titleNotes.length + " notes");
    await b.until(`OndeFica.soundLog.length >= ${titleNotes.length}`, 20000, "the title's notes");
    const log = await b.eval("OndeFica.soundLog");
    for (let i = 0; i < titleNotes.length; ++i)
      assert(log[i] === want.soundLog[i], `sound ${i + 1}: page '${log[i]}', native '${want.soundLog[i]}'`);
    const played = await b.eval("OndeFica.scheduled");
    const notes = want.soundLog.map((l) => l.split(" ")).filter((f) => Number(f[1]) > 0 && Number(f[0]) < 10);
    assert(played.length >= notes.length, `${played.length} of the title's ${notes.length} notes were played`);
    let worst = 0;
    for (let i = 0; i < notes.length; ++i) {
      assert(Math.abs(played[i].hz - Number(notes[i][1])) < 0.01, `oscillator ${i + 1} at ${played[i].hz} Hz, the log's at ${notes[i][1]}`);
      const late = (played[i].audioStart - played[0].audioStart) - (Number(notes[i][0]) - Number(notes[0][0]));
      worst = Math.max(worst, Math.abs(late));
    }
    assert(worst < 0.002, `a note sounds ${(worst * 1000).toFixed(1)} ms off its native time`);
    const times = await b.eval("OndeFica.times");
    figures.keyToFirstNoteBeyondItsTimeMs = +(played[0].at - times.gateOpened - played[0].startS * 1000).toFixed(1);
    figures.titleNotesWorstMs = +(worst * 1000).toFixed(2);
  });

  await check("the title's pictures reach the canvas at their own times, one a refresh", async () => {
    const shown = await b.eval("OndeFica.shown");
    const opening = shown.filter((s) => s[1] >= 0.2 && s[1] < 3.2);
    const fps = opening.length / 3;
    const offsets = opening.map((s) => s[0] - s[1] * 1000);
    const spread = median(offsets.map((o) => Math.abs(o - median(offsets))));
    figures.titleFramesPerSecond = +fps.toFixed(1);
    assert(fps >= 50, `the title's opening shows ${fps.toFixed(1)} pictures a second`);
    const late = offsets.filter((o) => o - median(offsets) > 20).length;
    assert(late <= opening.length / 20, `${late} of ${opening.length} pictures came more than 20 ms late (median spread ${spread.toFixed(1)} ms)`);
  });

  await check("the menu equals the native one; a step's picture within a refresh of its drawing", async () => {
    await b.key("Space");
    await b.untilText("LOCAIS NATURAIS");
    const memory = await b.settle();
    sameDisplay(memory, want.menu, "menu");
    await sameCanvas(b, want.menu, 1, "menu");
    await b.screenshot(path.join(workDir, "page-menu.png"));
    const refresh = await b.eval("OndeFica.refreshMs()");
    const delays = [];
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowDown", "ArrowUp"]) {
      const k0 = (await b.eval("OndeFica.keyLog.length"));
      await b.key(key);
      await sleep(900);
      const r = await b.eval(`(() => { const k = OndeFica.keyLog[${k0}], t = OndeFica.keysTaken[OndeFica.keysTaken.length - 1];
        const after = OndeFica.shown.filter((s) => s[0] >= k[0]); const last = after[after.length - 1];
        return { key: k[0], taken: t, last }; })()`);
      assert(r.last, "no picture after the key " + key);
      const real = r.last[0] - r.key, drawing = (r.last[1] - r.taken[1]) * 1000;
      delays.push(real);
      assert(real <= drawing + refresh + 5, `${key}: the finished picture ${real.toFixed(1)} ms after the key, its drawing takes ${drawing.toFixed(1)} ms`);
    }
    figures.menuKeyToFrameMs = { median: +median(delays).toFixed(1), min: +Math.min(...delays).toFixed(1), max: +Math.max(...delays).toFixed(1) };
  });

  await check("waiting at the menu the page wakes at most twice a second and costs almost no CPU", async () => {
    await b.until("OndeFica.audioResting()", 60000, "the music's end");
    await sleep(1000);
    const pids = rendererPids(b.pid);
    assert(pids.length > 0, "no renderer process found");
    const before = cpuSeconds(pids);
    const wakes = await b.eval("OndeFica.pacing.wakes");
    await sleep(10000);
    const share = (cpuSeconds(pids) - before) / 10;
    const perSecond = (await b.eval("OndeFica.pacing.wakes") - wakes) / 10;
    figures.menuRendererCpuPercent = +(share * 100).toFixed(2);
    figures.menuWakeupsPerSecond = perSecond;
    assert(perSecond <= 2, `the page wakes ${perSecond} times a second at the menu`);
    assert(share < 0.01, `the tab uses ${(share * 100).toFixed(2)} % of a core while waiting`);
  });

  await check("while the tab is hidden the machine and its time stand still", async () => {
    const emulated = "Module._ondefica_emulated_seconds()";
    const before = await b.eval(emulated);
    const { targetId } = await b.client.Target.createTarget({ url: "about:blank" });
    await b.client.Target.activateTarget({ targetId });
    await b.until("document.hidden", 3000, "the tab hidden");
    await sleep(3000);
    const hidden = await b.eval(emulated);
    await b.client.Target.closeTarget({ targetId });
    await b.client.Page.bringToFront();
    await b.until("!document.hidden", 3000, "the tab shown again");
    await sleep(1000);
    const after = await b.eval(emulated);
    assert(hidden - before < 0.5, `${(hidden - before).toFixed(2)} s of emulated time passed while hidden`);
    assert(after - hidden > 0.7 && after - hidden < 2.2,
           `${(after - hidden).toFixed(2)} s of emulated time in the second after the tab came back`);
  });

  await check("the page's buttons: Alt+P reaches them, Tab walks them, Esc goes back to the atlas", async () => {
    assert(await b.eval("document.documentElement.lang") === "pt", "the page's language is not pt");
    const shown = await controlsShown(b);
    assert(shown.length >= 3, "the bar shows " + shown.length + " buttons");
    for (const c of shown) {
      assert(c.name.length > 0, "a button without a name");
      assert(c.width >= 44 && c.height >= 44, `'${c.name}' is ${c.width.toFixed(0)} x ${c.height.toFixed(0)} px`);
    }
    const focus = "(() => { const e = document.activeElement; const s = getComputedStyle(e); return { id: e.id, outline: s.outlineStyle, width: parseFloat(s.outlineWidth) }; })()";
    await b.chord("KeyP", 1);
    let f = await b.eval(focus);
    assert(f.id === "sound-button", "Alt+P put the focus on '" + f.id + "'");
    assert(f.outline !== "none" && f.width >= 2, `the focus is not shown (${f.outline} ${f.width})`);
    await b.key("Tab");
    f = await b.eval(focus);
    assert(f.id === "touch-button", "Tab went to '" + f.id + "'");
    await b.chord("Tab", 8);
    await b.key("Enter");
    const label = await b.eval("document.getElementById('sound-button').innerText");
    assert(label === "Som: desligado", "Enter on the sound button: " + label);
    await b.key("Enter");
    assert(await b.eval("document.getElementById('sound-button').innerText") === "Som: ligado", "the sound is not back on");
    // None of these keys reached the atlas; after Esc the arrows are its again.
    sameDisplay(await b.settle(), want.menu, "menu under the page's keys");
    await b.key("Escape");
    f = await b.eval(focus);
    assert(f.id === "stage", "Esc put the focus on '" + f.id + "'");
    await b.key("ArrowDown");
    await sleep(600);
    assert(firstDifferentRow(await b.settle(), want.menu) >= 0, "the atlas did not take the arrow after Esc");
    await b.key("ArrowUp");
    sameDisplay(await b.settle(), want.menu, "menu again");
  });

  await check("a text page, its print, the browser's print of sheet and screen, the map locator", async () => {
    await b.key("Enter");
    await b.untilText("O MONTE EVERESTE");
    await sleep(1000);
    await b.key("Enter");
    await b.untilText("I - IMPRIMIR TEXTO");
    sameDisplay(await b.settle(), want.page, "text page");
    await b.key("i");
    await b.until("document.getElementById('printing').classList.contains('on')", 10000, "the printed page");
    const print = await b.eval("OndeFica.lastPrint");
    const got = pagePrintedLines(print);
    const sent = nativePrintedLines(want.printed);
    const text = sent.slice(-14);
    assert(text.filter(Boolean).length > 5, "the native print has no text lines");
    for (const line of text) assert(got.includes(line), `the page's print lacks the line '${line}'`);
    const place = sent[3];
    assert(got.includes(place), `the page's print lacks the place name '${place}'`);
    // Ink where the page model put characters, none on an empty line: the sheet as the
    // browser draws it, at 2 pixels a point.
    const ink = await b.eval(`(async () => {
      const sheet = document.getElementById('paper');
      const picture = new Image();
      picture.src = URL.createObjectURL(new Blob([new XMLSerializer().serializeToString(sheet)], { type: 'image/svg+xml' }));
      await picture.decode();
      const s = 2;
      const c = document.createElement('canvas');
      c.width = Math.round(595.2756 * s); c.height = Math.round(841.8898 * s * OndeFica.lastPrint.pages);
      const g = c.getContext('2d');
      g.drawImage(picture, 0, 0, c.width, c.height);
      const cell = (line, column) => { const d = g.getImageData(Math.floor(((595.2756 - 576) / 2 + column * 7.2) * s), Math.floor(((841.8898 - 792) / 2 + line * 12) * s), Math.ceil(7.2 * s), Math.ceil(12 * s)).data; let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 128) ++n; return n; };
      const chars = OndeFica.lastPrint.characters.filter(ch => ch.code !== 32);
      return { inked: chars.filter(ch => cell(ch.line, ch.column) > 0).length, all: chars.length, empty: cell(60, 40),
               address: picture.src };
    })()`);
    testsOwnRequests.push(ink.address);
    assert(ink.all > 500 && ink.inked === ink.all, `${ink.inked} of ${ink.all} printed characters show dots`);
    assert(ink.empty === 0, "ink on an empty line");
    await b.screenshot(path.join(workDir, "page-print.png"));
    // The browser's print with the sheet open prints the sheet alone: one A4 page.
    const printPdf = async (name) => {
      const { data } = await b.client.Page.printToPDF({ printBackground: true, preferCSSPageSize: true });
      const file = path.join(workDir, name);
      fs.writeFileSync(file, Buffer.from(data, "base64"));
      const pdf = Buffer.from(data, "base64").toString("latin1");
      const sheets = pdf.match(/\/Type\s*\/Page(?!s)/g) || [];
      assert(sheets.length === 1, `${name}: the print gives ${sheets.length} pages`);
      const box = /\/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)/.exec(pdf);
      assert(box && Math.abs(box[1] - 595) < 1 && Math.abs(box[2] - 842) < 1, `${name}: not A4: ` + (box ? box[0] : "no MediaBox"));
      return pdfImages(file);
    };
    const pdfText = (file) => execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
    const sheetImages = await printPdf("page-print.pdf");
    assert(sheetImages.length === 0, "the sheet's print holds pictures: " + JSON.stringify(sheetImages));
    assert(pdfText(path.join(workDir, "page-print.pdf")).includes(place), "the sheet's print lacks its words");
    await b.eval("document.getElementById('close-button').click()");
    // With no sheet open: the screen's picture as it is now, never the sheet again.
    const screenSize = await b.eval("[document.getElementById('display').width, document.getElementById('display').height]");
    const screenImages = await printPdf("page-print-screen.pdf");
    assert(!pdfText(path.join(workDir, "page-print-screen.pdf")).includes(place), "the screen's print shows the closed sheet");
    assert(screenImages.some(([w, h]) => w === screenSize[0] && h === screenSize[1]), "the screen's print lacks the screen: " + JSON.stringify(screenImages));
    // The status line stays for the printer's pause; then the key line is back.
    await b.untilText("I - IMPRIMIR TEXTO", 60000);
    await b.key("l");
    await b.until("Module._ondefica_display_mode() === 1", 10000, "the continent map");
    await sleep(500);
    const seen = new Set();
    for (let i = 0; i < 12; ++i) {
      const memory = await b.eval("OndeFica.displayMemory().join(',')");
      const bytes = Buffer.from(Uint8Array.from(memory.split(",").map(Number))).toString("base64");
      assert(want.locatorPhases.has(bytes), "the locator shows a picture the native one never does");
      seen.add(bytes);
      await sleep(110);
    }
    assert(seen.size >= 2, "the locator's circle does not blink");
    await b.screenshot(path.join(workDir, "page-locator.png"));
    await b.key("Escape");
    await b.untilText("I - IMPRIMIR TEXTO");
    await b.key("Escape");
    await sleep(300);
    await b.key("Escape");
    await b.untilText("LOCAIS NATURAIS");
    await b.settle();
  });

  await check("the place search with its panel (keypad arrows too)", async () => {
    await b.keys(["ArrowDown", "ArrowDown", "Numpad2", "ArrowDown"], 400);
    await b.key("Enter");
    await sleep(2500);
    for (let i = 0; i < 16; ++i) { await b.key("ArrowRight"); await sleep(400); }
    for (let i = 0; i < 9; ++i) { await b.key(i === 4 ? "Numpad2" : "ArrowDown"); await sleep(400); }
    sameDisplay(await b.settle(), want.search, "search panel");
    await b.screenshot(path.join(workDir, "page-search.png"));
    await backToMenu(b, "PESQUISAR LOCAL");
  });

  await check("a relief chart and its map", async () => {
    await openNextOption(b);
    sameDisplay(await b.settle(), want.chart, "relief chart");
    await b.key("l");
    await sleep(2500);
    const memory = await b.eval("OndeFica.displayMemory()");
    // Text row 23 is the ticker, which scrolls.
    sameDisplay(Uint8Array.from(memory), want.chartMap, "chart map", (y) => y >= 176 && y < 184);
    await b.screenshot(path.join(workDir, "page-chart-map.png"));
    await b.key("Space");
    await sleep(1500);
    sameDisplay(await b.settle(), want.chart, "relief chart again");
    await backToMenu(b, "RELEVOS TERRESTRES");
  });

  await check("the questionnaire; its answer's tone within 50 ms of the key", async () => {
    await openNextOption(b);
    sameDisplay(await b.settle(), want.quiz, "questionnaire");
    await b.key("Space");
    await b.untilText("(S/N)?");
    await sleep(300);
    await b.key("n");
    await b.untilText("QUANTAS PERGUNTAS");
    await sleep(300);
    await b.key("Enter");
    await b.untilText("SELECCIONAR RESPOSTA");
    await b.settle();
    const k0 = await b.eval("OndeFica.keyLog.length");
    const s0 = await b.eval("OndeFica.scheduled.length");
    await b.key("Enter");
    await b.until(`OndeFica.scheduled.length > ${s0}`, 5000, "the answer's tone");
    const r = await b.eval(`[OndeFica.keyLog[${k0}][0], OndeFica.scheduled[${s0}].at]`);
    figures.answerToToneMs = +(r[1] - r[0]).toFixed(1);
    assert(r[1] - r[0] < 50, `the tone sounds ${(r[1] - r[0]).toFixed(1)} ms after the answer`);
    await sleep(500);
    await backToMenu(b, "QUESTIONARIO");
  });

  await check("option 9 ends the atlas; the page says so and offers to start again", async () => {
    await b.keys(["ArrowDown", "ArrowDown"], 500);
    await b.key("Enter");
    await b.until("document.getElementById('ended').classList.contains('on')", 20000, "the end");
    const text = await b.eval("document.getElementById('ended').innerText");
    assert(text.includes("O atlas terminou."), "the end says: " + text);
    await b.screenshot(path.join(workDir, "page-ended.png"));
    await b.eval("document.getElementById('restart-button').click()");
    await b.until("typeof OndeFica === 'object' && getComputedStyle(document.getElementById('gate')).display !== 'none'",
                  20000, "the restarted atlas at its gate");
  });

  await check("no network request, no error in the console, WebAssembly without eval", async () => {
    // The page itself, and nothing else.
    const others = b.requests.filter((u) => !u.startsWith("file://" + pageFile) &&
                                            !testsOwnRequests.includes(u));
    assert(others.length === 0, "requests: " + others.map((u) => u.slice(0, 120)).join(", "));
    assert(b.problems.length === 0, b.problems.join("\n"));
    const policy = await b.eval("document.querySelector('meta[http-equiv=Content-Security-Policy]').content");
    assert(policy.includes("'wasm-unsafe-eval'") && !policy.includes("'unsafe-eval'"), "the page's policy: " + policy);
  });
} finally {
  await b.close();
}

// The picture at every device-pixel ratio of a window that keeps its size (zoom, a
// screen's scaling): laid out again, on whole device pixels, exactly the canvas.
await inBrowser({ width: 1280, height: 1000 }, "at every zoom and pixel ratio the picture fits and is exact", async (z) => {
  await z.open(pageFile, clockQuery);
  await atTheGate(z);
  await z.key("Space");
  await z.untilText("Prima uma tecla", 30000);
  await z.key("Space");
  await z.untilText("LOCAIS NATURAIS");
  await z.settle();
  figures.ratios = {};
  for (const ratio of [1, 1.1, 1.25, 0.9, 1.5, 3]) {
    await z.viewport(Math.round(1280 / ratio), Math.round(1000 / ratio), ratio);
    await relaid(z);
    const { differing, box } = await differingPixels(z);
    const bar = await z.eval("document.getElementById('controls').getBoundingClientRect().toJSON()");
    const p = box.picture;
    figures.ratios[ratio] = { css: [+p.width.toFixed(2), +p.height.toFixed(2)], pixels: [p.pixelWidth, p.pixelHeight], differing };
    // The canvas's pixels are the device pixels it covers (to a rounding of its edge).
    assert(Math.abs(box.width * ratio - box.pixelWidth) < 1 && Math.abs(box.height * ratio - box.pixelHeight) < 1,
           `at ${ratio}: the canvas shows ${box.width} x ${box.height} CSS px for ${box.pixelWidth} x ${box.pixelHeight} pixels`);
    assert(p.x >= 0 && p.y >= 0 && p.x + p.width <= box.viewWidth + 0.01 && p.y + p.height <= box.viewHeight + 0.01,
           `at ${ratio}: the picture (${JSON.stringify(p)}) leaves the window`);
    const overlaps = p.x < bar.right && bar.left < p.x + p.width && p.y < bar.bottom && bar.top < p.y + p.height;
    assert(!overlaps, `at ${ratio}: the picture lies over the page's controls`);
    assert(differing === 0, `at ${ratio}: ${differing} pixels of the screen differ from the canvas`);
    sameDisplay(await z.settle(), want.menu, `menu at ${ratio}`);
  }
  await z.screenshot(path.join(workDir, "page-ratio-3.png"));
  assert(z.problems.length === 0, z.problems.join("\n"));
});

// Phones, tablets and screens: the picture as large as the window allows once the controls
// are placed, every control a finger's size, the picture exact.
const sizes = [
  // [width, height, ratio, touch, the least picture width or height the size must give]
  [390, 844, 3, true, { width: 388 }], [844, 390, 3, true, { height: 380 }],
  [768, 1024, 2, true, { width: 766 }], [1024, 768, 2, true, { width: 890 }],
  [1366, 768, 1, false, { height: 700 }], [1920, 1080, 1, false, { height: 1000 }],
];
await inBrowser({ width: 1300, height: 1000, touch: true }, "at phone, tablet and screen sizes the picture fills the room", async (p) => {
  await p.open(pageFile, clockQuery + "&teclas=1");
  await atTheGate(p);
  await p.tap("#gate");
  await gateGone(p);
  await p.untilText("Prima uma tecla", 30000);
  await p.tap('#touch button[data-key="Enter"]');
  await p.untilText("LOCAIS NATURAIS");
  await p.settle();
  figures.sizes = {};
  for (const [width, height, ratio, touch, least] of sizes) {
    await p.viewport(width, height, ratio, touch);
    await p.eval(`document.getElementById("touch-button").getAttribute("aria-pressed") === String(${touch}) || document.getElementById("touch-button").click()`);
    await relaid(p);
    const { differing, box } = await differingPixels(p);
    const pic = box.picture;
    const share = (pic.width * pic.height) / (width * height);
    figures.sizes[`${width}x${height}`] = { css: [Math.round(pic.width), Math.round(pic.height)], share: +share.toFixed(3), differing };
    if (least.width) assert(pic.width >= least.width, `${width}x${height}: the picture is ${pic.width.toFixed(0)} px wide`);
    if (least.height) assert(pic.height >= least.height, `${width}x${height}: the picture is ${pic.height.toFixed(0)} px tall`);
    assert(differing === 0, `${width}x${height}: ${differing} pixels of the screen differ from the canvas`);
    for (const c of await controlsShown(p)) {
      assert(c.width >= 44 && c.height >= 44, `${width}x${height}: '${c.name}' is ${c.width.toFixed(0)} x ${c.height.toFixed(0)} px`);
      assert(c.x >= 0 && c.y >= 0 && c.x + c.width <= width + 0.5 && c.y + c.height <= height + 0.5,
             `${width}x${height}: '${c.name}' lies outside the window`);
    }
    await p.screenshot(path.join(workDir, `page-size-${width}x${height}.png`));
  }
  // Full screen on a tablet: the picture and the on-screen keys alone, a key to leave.
  await p.viewport(1024, 768, 2, true);
  await p.eval(`document.getElementById("touch-button").getAttribute("aria-pressed") === "true" || document.getElementById("touch-button").click()`);
  await relaid(p);
  const windowed = (await canvasBox(p)).picture;
  await p.tap("#full-button");
  await p.until("!!document.fullscreenElement", 5000, "full screen");
  await relaid(p);
  const full = await p.eval(`(() => { const d = (id) => document.getElementById(id).getClientRects().length > 0;
    return { bar: d("bar"), touch: d("touch"), leave: d("leave-full"), label: document.getElementById("leave-full").innerText }; })()`);
  assert(!full.bar && full.touch && full.leave, "in full screen the page shows " + JSON.stringify(full));
  assert(full.label === "Sair do ecrã inteiro", "the key to leave says " + full.label);
  const inFull = (await canvasBox(p)).picture;
  assert(inFull.width >= windowed.width, `the picture shrank in full screen (${windowed.width} to ${inFull.width})`);
  await p.tap("#leave-full");
  await p.until("!document.fullscreenElement", 5000, "the window again");
  await relaid(p);
  assert(await p.eval("getComputedStyle(document.getElementById('bar')).display !== 'none'"), "the bar is not back");
  // The printed sheet on a phone: inside the window, scrollable.
  await p.viewport(390, 844, 3, true);
  await relaid(p);
  await p.key("Enter");
  await p.untilText("O MONTE EVERESTE");
  await sleep(800);
  await p.key("Enter");
  await p.untilText("I - IMPRIMIR TEXTO");
  await sleep(300);
  await p.key("i");
  await p.until("document.getElementById('printing').classList.contains('on')", 10000, "the printed page");
  const sheet = await p.eval(`(() => { const r = document.getElementById("paper").getBoundingClientRect();
    const box = document.getElementById("paper-box"); const close = document.getElementById("close-button").getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom,
             scrolls: getComputedStyle(box).overflowY === "auto", longer: box.scrollHeight > box.clientHeight,
             boxBottom: box.getBoundingClientRect().bottom, close: close.bottom }; })()`);
  assert(sheet.left >= 0 && sheet.right <= 390, `the sheet lies from x = ${sheet.left} to ${sheet.right} in a 390 px window`);
  // Whole in the window, or in a box that scrolls.
  assert(sheet.scrolls && sheet.boxBottom <= 844 && (sheet.longer || (sheet.top >= 0 && sheet.bottom <= 844)),
         "the sheet is cut off: " + JSON.stringify(sheet));
  assert(sheet.close <= 844, "the sheet's buttons are out of the window");
  await p.screenshot(path.join(workDir, "page-print-phone.png"));
  assert(p.problems.length === 0, p.problems.join("\n"));
});

// Touch alone: the gate tapped, then the on-screen keys, a held arrow repeating.
await inBrowser({ width: 800, height: 900, touch: true }, "a finger alone starts the sound and walks to the second topic chooser", async (t) => {
  await t.open(pageFile, clockQuery);
  await atTheGate(t);
  await t.eval("window.addEventListener('touchstart', (e) => { window.touchedAt = e.timeStamp; }, true)");
  await t.tap("#gate");
  await gateGone(t);
  assert(await t.eval("OndeFica.audioState()") === "running", "after a touch the audio is " + await t.eval("OndeFica.audioState()"));
  await t.until("document.getElementById('touch').offsetParent !== null", 2000, "the touch bar on a touch screen");
  await t.until("OndeFica.scheduled.length > 0", 5000, "the title's first note");
  // The title's music begins 3.3 s into the title: the note comes at that moment after the
  // touch, and no later.
  const [afterTouch, own] = await t.eval("[OndeFica.scheduled[0].at - window.touchedAt, OndeFica.scheduled[0].startS * 1000]");
  figures.touchToFirstNoteMs = { afterTouch: +afterTouch.toFixed(1), beyondItsTime: +(afterTouch - own).toFixed(1) };
  assert(afterTouch - own < 300, `the first note sounds ${(afterTouch - own).toFixed(0)} ms after its time (the touch + ${own.toFixed(0)} ms)`);
  await t.untilText("Prima uma tecla", 30000);
  await t.until(`OndeFica.scheduled.length >= ${titleNotes.filter((l) => Number(l.split(" ")[1]) > 0).length}`, 20000,
                "every note of the title played");
  await t.tap('#touch button[data-key="Enter"]');
  await t.untilText("LOCAIS NATURAIS");
  await sleep(800);
  await t.tap('#touch button[data-key="ArrowDown"]');
  await sleep(800);
  await t.tap('#touch button[data-key="Enter"]');
  await sleep(2500);
  sameDisplay(await t.settle(), want.chooser2, "chooser of option 2");
  await t.screenshot(path.join(workDir, "page-touch.png"));
  // Held for 1.25 s: the press, then one every 100 ms after half a second.
  const before = await t.eval("OndeFica.presses()");
  await t.tap('#touch button[data-key="ArrowDown"]', 1250);
  const repeated = await t.eval("OndeFica.presses()") - before;
  assert(repeated >= 7 && repeated <= 10, `an arrow held 1.25 s gave ${repeated} presses`);
  assert(t.problems.length === 0, t.problems.join("\n"));
});

// Long waits: at the gate, at the title, hidden: nothing piles up for later.
await inBrowser({ width: 1280, height: 1000 }, "after 30 s at the gate or the title no sound is left over", async (w) => {
  await w.open(pageFile, clockQuery);
  await atTheGate(w);
  await sleep(30000);
  await w.key("Space");
  await gateGone(w);
  await w.until("OndeFica.scheduled.length > 0", 5000, "the title's first note");
  const first = await w.eval("[OndeFica.scheduled[0].at - OndeFica.times.gateOpened - OndeFica.scheduled[0].startS * 1000, OndeFica.audioQueued()]");
  assert(first[0] < 300, `after 30 s at the gate the first note came ${first[0].toFixed(0)} ms after its time`);
  // The music's queue reaches a phrase ahead at most.
  const phrase = titleNotes.slice(0, 12).reduce((sum, l) => sum + Number(l.split(" ")[2]), 0);
  assert(first[1] <= phrase + 0.1, `${first[1].toFixed(2)} s of sound queued at the title's start (a phrase is ${phrase.toFixed(2)} s)`);
  // Hidden during the music, shown again: it goes on from where it stood.
  await sleep(1500);
  const { targetId } = await w.client.Target.createTarget({ url: "about:blank" });
  await w.client.Target.activateTarget({ targetId });
  await w.until("document.hidden", 3000, "the tab hidden");
  await sleep(3000);
  await w.client.Target.closeTarget({ targetId });
  await w.client.Page.bringToFront();
  await w.until("!document.hidden", 3000, "the tab shown again");
  await sleep(200);
  const queued = await w.eval("OndeFica.audioQueued()");
  assert(queued <= phrase + 0.1, `${queued.toFixed(2)} s of sound queued after the tab came back`);
  await w.untilText("Prima uma tecla", 30000);
  await sleep(30000);
  const k = await w.eval("OndeFica.keysTaken.length");
  await w.key("Space");
  await w.untilText("LOCAIS NATURAIS");
  await sleep(100);
  // What sounds from the key on is the menu's own: no note of the title is left to play.
  const left = await w.eval(`(() => { const key = OndeFica.keysTaken[${k}][1];
    const old = OndeFica.scheduled.filter((s) => s.startS < key && s.at + s.sounding * 1000 > performance.now());
    return { old: old.length, queued: OndeFica.audioQueued(), key }; })()`);
  figures.titleSoundLeftAfterKeyS = left.old;
  assert(left.old === 0, `${left.old} of the title's notes play over the menu`);
  assert(w.problems.length === 0, w.problems.join("\n"));
});

// The address's settings, read strictly.
await inBrowser({ width: 1280, height: 1000 }, "the address's settings: what is not understood is named, the default used", async (a) => {
  const cases = [
    // [query, words of the notice or "", gate shown, touch bar shown]
    ["som=0", "", false, false], ["som=nao", "", false, false], ["som=sim", "", true, false],
    ["som=maybe", "som=maybe", true, false], ["som=false", "som=false", true, false],
    ["teclas=1&som=0", "", false, true], ["teclas=talvez&som=0", "teclas=talvez", false, false],
    ["relogio=2025-02-30%2010:00:00&som=0", "relogio=2025-02-30 10:00:00", false, false],
    ["cor=azul&som=0", "cor", false, false],
  ];
  for (const [query, notice, gate, touch] of cases) {
    await a.open(pageFile, query);
    await a.until("typeof OndeFica === 'object'", 20000, "the page's script");
    if (!gate) await a.until("OndeFica.running()", 20000, "the atlas without a gate");
    await sleep(300);
    const seen = await a.eval(`(() => { const d = (id) => getComputedStyle(document.getElementById(id)).display !== "none";
      return { gate: d("gate"), touch: d("touch"), notice: d("notice") ? document.getElementById("notice").innerText : "" }; })()`);
    assert(seen.gate === gate, `?${query}: the gate is ${seen.gate ? "" : "not "}shown`);
    assert(seen.touch === touch, `?${query}: the touch bar is ${seen.touch ? "" : "not "}shown`);
    if (notice) assert(seen.notice.includes(notice) && /endereço/.test(seen.notice), `?${query}: the page says '${seen.notice}'`);
    else assert(seen.notice === "", `?${query}: the page says '${seen.notice}'`);
  }
  // Without the gate a key typed before the machine runs is kept: the title gives way to
  // the menu at its end, as a key typed during the title does.
  await a.open(pageFile, clockQuery + "&som=0");
  await a.key("Space");
  await a.untilText("LOCAIS NATURAIS", 30000);
  assert(a.problems.length === 0, a.problems.join("\n"));
});

// A data file damaged inside the page: the program says so as the native one does.
await inBrowser({ width: 1280, height: 1000 },
                "a damaged picture inside the page gives the native program's message", async (d) => {
  await d.client.Page.addScriptToEvaluateOnNewDocument({ source: `window.Module = { preRun: [() => {
    FS.writeFile("/data/ICONES.PIC", FS.readFile("/data/ICONES.PIC").subarray(0, 100)); }] };` });
  await d.open(pageFile, clockQuery + "&som=0");
  await d.untilText("Prima uma tecla", 30000);
  await d.key("Space");
  const text = await d.untilText("ICONES.PIC");
  assert(text.includes("FICHEIRO DANIFICADO: ICONES.PIC"), "the menu says: " + text);
  sameDisplay(await d.settle(), want.damagedMenu, "menu with damaged icons");
  assert(d.problems.length === 0, d.problems.join("\n"));
});

// When the page cannot run: what shows, read from the page as displayed.
await inBrowser({ width: 800, height: 600 }, "without scripts, without WebAssembly or copied in part, the page says so and nothing else", async (n) => {
  const shows = (id) => n.eval(`(() => { const e = document.getElementById(${JSON.stringify(id)}); return !!e && getComputedStyle(e).display !== "none" && e.getBoundingClientRect().height > 0; })()`);
  const visibleText = () => n.eval("document.body.innerText.trim()");
  await n.client.Emulation.setScriptExecutionDisabled({ value: true });
  await n.open(pageFile);
  let text = await visibleText();
  assert(text.startsWith("Este atlas precisa de JavaScript") && !text.includes("A carregar"), "with scripts off the page shows: " + text.slice(0, 300));
  assert(!(await shows("atlas")), "with scripts off the atlas's bar shows");
  await n.client.Emulation.setScriptExecutionDisabled({ value: false });
  const script = await n.client.Page.addScriptToEvaluateOnNewDocument({ source: "delete window.WebAssembly;" });
  await n.open(pageFile);
  await sleep(500);
  text = await visibleText();
  assert(text.includes("falta-lhe o WebAssembly"), "without WebAssembly the page shows: " + text.slice(0, 300));
  assert(!(await shows("atlas")) && !(await shows("gate")), "without WebAssembly the atlas or its gate shows");
  await n.client.Page.removeScriptToEvaluateOnNewDocument({ identifier: script.identifier });
  const whole = fs.readFileSync(pageFile);
  const broken = [["cut in half", whole.subarray(0, whole.length >> 1)],
                  ["cut near its end", whole.subarray(0, whole.length - 200)],
                  ["with a damaged byte", Buffer.concat([whole.subarray(0, Math.floor(whole.length * 0.6)), Buffer.from("!"),
                                                        whole.subarray(Math.floor(whole.length * 0.6) + 1)])]];
  for (const [what, bytes] of broken) {
    const file = path.join(workDir, "broken.html");
    fs.writeFileSync(file, bytes);
    n.problems.length = 0;
    await n.open(file);
    await sleep(1500);
    text = await visibleText();
    assert(text.includes("Esta página está incompleta ou danificada") && !text.includes("A carregar"),
           `a page ${what} shows: ` + text.slice(0, 300));
    assert(!(await shows("atlas")) && !(await shows("gate")), `a page ${what} shows the atlas or its gate`);
    assert(n.problems.length === 0, `a page ${what}: ` + n.problems.join("\n"));
  }
});

console.log("figures " + JSON.stringify(figures));
finish();
