// The web page in a real browser: Debian's Chromium, headless, opens the built page from
// file:// and is driven with real key and touch events. At the states where the screen
// stands still, its display memory must equal the native headless program's dump of the
// same state byte for byte; the title's notes must equal the native sound log; a print
// must show the page model's characters; the page must make no network request and log no
// error.
//   node run.mjs PAGE NATIVE_BINARY WORK_DIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch, sleep } from "./browser.mjs";
import { cpuSeconds, rendererPids } from "./processes.mjs";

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

let passed = 0;
let failed = 0;
const failures = [];
async function check(name, body) {
  try {
    await body();
    ++passed;
    console.log("ok   " + name);
  } catch (e) {
    ++failed;
    failures.push(name);
    console.log("FAIL " + name + ": " + String(e && e.stack ? e.stack : e).slice(0, 2000));
  }
}
// One check in a browser of its own.
async function inBrowser(options, name, body) {
  const browser = await launch(options);
  try {
    await check(name, () => body(browser));
  } finally {
    await browser.close();
  }
}
function assert(condition, message) {
  if (!condition) throw new Error(message);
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

// The canvas as the page shows it, where the shared scaling rule gives whole-number factors
// (each display pixel a block of canvas pixels), against the native dump's colours.
async function sameCanvas(b, want, mode, what) {
  const result = await b.eval(`(() => {
    const want = [${Array.from(want).join(",")}];
    const mode = ${mode};
    const c = document.getElementById("display");
    const fx = c.width / 640, fy = c.height / 200;
    if (!Number.isInteger(fx) || !Number.isInteger(fy))
      return "the canvas, " + c.width + " x " + c.height + ", is no whole-number enlargement";
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const palette1 = [0x000000, 0x55ffff, 0xff55ff, 0xffffff];
    for (let y = 0; y < c.height; ++y) {
      const sy = Math.floor(y / fy), o = (sy & 1) * 0x2000 + (sy >> 1) * 80;
      for (let x = 0; x < c.width; ++x) {
        const sx = Math.floor(x / fx);
        const colour = mode === 1
          ? palette1[(want[o + (sx >> 3)] >> (6 - 2 * ((sx >> 1) & 3))) & 3]
          : ((want[o + (sx >> 3)] >> (7 - (sx & 7))) & 1) ? 0xffffff : 0;
        const i = (y * c.width + x) * 4;
        const rgb = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
        if (rgb !== colour || d[i + 3] !== 255)
          return "canvas pixel (" + x + ", " + y + ") is " + rgb.toString(16) + ", the dump's " +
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

// Room for the display at twice its width and five times its height (1280 x 1000).
const b = await launch({ width: 1300, height: 1200 });
try {
  await check("the page opens from file:// and shows the title's prompt", async () => {
    await b.open(pageFile, clockQuery);
    await b.untilText("Prima uma tecla", 30000);
    const atPrompt = await b.eval("performance.now()");
    const memory = await b.settle();
    sameDisplay(memory, want.title, "title");
    await sameCanvas(b, want.title, 2, "title");
    const times = await b.eval("OndeFica.times");
    console.log(`     first frame ${times.firstFrame.toFixed(0)} ms, title prompt ${atPrompt.toFixed(0)} ms`);
    await b.screenshot(path.join(workDir, "page-title.png"));
  });

  await check("the title's notes are the native sound log's", async () => {
    const title = want.soundLog.filter((l) => Number(l.split(" ")[0]) < 10);
    assert(title.length > 20, "the native title has " + title.length + " notes");
    await b.until(`OndeFica.soundLog.length >= ${title.length}`, 20000, "the title's notes");
    const log = await b.eval("OndeFica.soundLog");
    assert(log.length >= title.length, `the page has ${log.length} sounds, the native title ${title.length}`);
    for (let i = 0; i < log.length && i < want.soundLog.length; ++i)
      assert(log[i] === want.soundLog[i], `sound ${i + 1}: page '${log[i]}', native '${want.soundLog[i]}'`);
  });

  await check("the first key starts the sound, the title's music from its beginning", async () => {
    await b.key("Space");
    await b.untilText("LOCAIS NATURAIS");
    await b.until("OndeFica.scheduled.length > 0", 5000, "sounds scheduled in Web Audio");
    const scheduled = await b.eval("OndeFica.scheduled");
    const notes = want.soundLog.map((l) => l.split(" ")).filter((f) => Number(f[1]) > 0);
    for (let i = 0; i < Math.min(scheduled.length, 20); ++i) {
      assert(Math.abs(scheduled[i].hz - Number(notes[i][1])) < 0.01,
             `oscillator ${i + 1} at ${scheduled[i].hz} Hz, the log's note at ${notes[i][1]}`);
    }
  });

  await check("the menu equals the native one; waiting there costs almost no CPU", async () => {
    const memory = await b.settle();
    sameDisplay(memory, want.menu, "menu");
    await sameCanvas(b, want.menu, 1, "menu");
    await b.screenshot(path.join(workDir, "page-menu.png"));
    // Once the title's music has played out.
    await b.until("OndeFica.audioResting()", 60000, "the music's end");
    await sleep(1000);
    const pids = rendererPids(b.pid);
    assert(pids.length > 0, "no renderer process found");
    const before = cpuSeconds(pids);
    await sleep(5000);
    const share = (cpuSeconds(pids) - before) / 5;
    console.log(`     renderer CPU at the menu: ${(share * 100).toFixed(2)} % of a core`);
    assert(share < 0.02, `the tab uses ${(share * 100).toFixed(1)} % of a core while waiting`);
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
    assert(after - hidden > 0.7 && after - hidden < 1.6,
           `${(after - hidden).toFixed(2)} s of emulated time in the second after the tab came back`);
  });

  await check("a text page, its print and the map locator", async () => {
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
    assert(text.length === 14 && text.every((l) => l.length > 0) || text.filter(Boolean).length > 5,
           "the native print has no text lines");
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
    // "Imprimir" prints the sheet alone: one A4 page.
    const { data } = await b.client.Page.printToPDF({ printBackground: true, preferCSSPageSize: true });
    const pdf = Buffer.from(data, "base64").toString("latin1");
    fs.writeFileSync(path.join(workDir, "page-print.pdf"), pdf, "latin1");
    const sheets = pdf.match(/\/Type\s*\/Page(?!s)/g) || [];
    assert(sheets.length === 1, `printing the overlay gives ${sheets.length} pages`);
    const box = /\/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)/.exec(pdf);
    assert(box && Math.abs(box[1] - 595) < 1 && Math.abs(box[2] - 842) < 1,
           "the printed page is not A4: " + (box ? box[0] : "no MediaBox"));
    await b.eval("document.getElementById('close-button').click()");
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

  await check("the questionnaire", async () => {
    await openNextOption(b);
    sameDisplay(await b.settle(), want.quiz, "questionnaire");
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
    await b.until("typeof OndeFica === 'object' && OndeFica.running()", 20000, "the restarted atlas");
  });

  await check("no network request and no error in the console", async () => {
    // The page itself, and nothing else.
    const others = b.requests.filter((u) => !u.startsWith("file://" + pageFile) &&
                                            !testsOwnRequests.includes(u));
    assert(others.length === 0, "requests: " + others.map((u) => u.slice(0, 120)).join(", "));
    assert(b.problems.length === 0, b.problems.join("\n"));
  });
} finally {
  await b.close();
}

// The on-screen keys: a finger walks from the title through the menu to a chooser.
await inBrowser({ width: 800, height: 900, touch: true },
                "the touch bar walks from the title to the second topic chooser", async (t) => {
  await t.open(pageFile, clockQuery + "&teclas=1");
  await t.untilText("Prima uma tecla", 30000);
  await t.until("document.getElementById('touch').classList.contains('on')", 2000, "the touch bar");
  await t.tap('#touch button[data-key="Enter"]');
  await t.untilText("LOCAIS NATURAIS");
  await sleep(800);
  await t.tap('#touch button[data-key="ArrowDown"]');
  await sleep(800);
  await t.tap('#touch button[data-key="Enter"]');
  await sleep(2500);
  sameDisplay(await t.settle(), want.chooser2, "chooser of option 2");
  await t.screenshot(path.join(workDir, "page-touch.png"));
  assert(t.problems.length === 0, t.problems.join("\n"));
});

// A data file damaged inside the page: the program says so as the native one does.
await inBrowser({ width: 1280, height: 1000 },
                "a damaged picture inside the page gives the native program's message", async (d) => {
  await d.client.Page.addScriptToEvaluateOnNewDocument({ source: `window.Module = { preRun: [() => {
    FS.writeFile("/data/ICONES.PIC", FS.readFile("/data/ICONES.PIC").subarray(0, 100)); }] };` });
  await d.open(pageFile, clockQuery);
  await d.untilText("Prima uma tecla", 30000);
  await d.key("Space");
  const text = await d.untilText("ICONES.PIC");
  assert(text.includes("FICHEIRO DANIFICADO: ICONES.PIC"), "the menu says: " + text);
  sameDisplay(await d.settle(), want.damagedMenu, "menu with damaged icons");
  assert(d.problems.length === 0, d.problems.join("\n"));
});

// A browser without scripts, and one without WebAssembly: a plain message in Portuguese.
await inBrowser({ width: 800, height: 600 },
                "without scripts or WebAssembly the page says so in Portuguese", async (n) => {
  await n.client.Emulation.setScriptExecutionDisabled({ value: true });
  await n.open(pageFile);
  const off = await n.eval("document.body.innerText");
  assert(off.includes("Este atlas precisa de JavaScript"), "with scripts off the page shows: " + off.slice(0, 200));
  await n.client.Emulation.setScriptExecutionDisabled({ value: false });
  await n.client.Page.addScriptToEvaluateOnNewDocument({ source: "delete window.WebAssembly;" });
  await n.open(pageFile);
  const shown = await n.eval("document.getElementById('no-wasm').classList.contains('on') && document.getElementById('atlas').hidden");
  assert(shown, "without WebAssembly the page does not say so");
  const text = await n.eval("document.getElementById('no-wasm').innerText");
  assert(text.includes("falta-lhe o WebAssembly"), "the message reads: " + text);
});

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
