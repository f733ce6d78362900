// The page's pointer in a real browser: Debian's Chromium, headless, given real mouse and
// touch events through the DevTools protocol, at two page sizes (one at a fractional
// device-pixel ratio). Clicks and taps on the picture must reach the states the native
// headless program reaches with keys, display memory byte for byte; a click beside the
// picture, a long touch and a wheel turned over nothing must change nothing; the pointer
// must show a hand over a choice; a double tap must not zoom and nothing must be selected.
//   node pointer.mjs PAGE NATIVE_BINARY WORK_DIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch, sleep } from "./browser.mjs";
import { assert, checks } from "./checks.mjs";

if (process.argv.length !== 5) {
  console.error("usage: node pointer.mjs PAGE NATIVE_BINARY WORK_DIR");
  process.exit(2);
}
const [pageFile, nativeBinary, workDir] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(workDir, { recursive: true });
const clock = "2025-12-18 12:00:00";
const clockQuery = "relogio=" + encodeURIComponent(clock);

// ---- the native program's states, made with keys
function native(name, lines) {
  const script = path.join(workDir, name + ".script");
  fs.writeFileSync(script, lines.join("\n") + "\n");
  execFileSync(nativeBinary, ["--headless", "--script", script, "--clock", clock],
               { cwd: workDir, stdio: ["ignore", "ignore", "inherit"] });
  return new Uint8Array(fs.readFileSync(path.join(workDir, name + ".pic")).subarray(7));
}
const keys = (name, count) => Array.from({ length: count }, () => [`key ${name}`, "wait 0.5"]).flat();
const toMenu = ["wait 11", "key SPACE", "wait 3"];
const toChooser = [...toMenu, ...keys("DOWN", 3), "key ENTER", "wait 3"];
const want = {
  menu4: native("p-menu-4", [...toMenu, ...keys("DOWN", 3), "dump p-menu-4"]),
  chooser17: native("p-chooser-17", [...toChooser, ...keys("RIGHT", 2), "dump p-chooser-17"]),
  page17: native("p-page-17", [...toChooser, ...keys("RIGHT", 2), "key ENTER", "wait 3", "dump p-page-17"]),
  chooser19: native("p-chooser-19", [...toChooser, ...keys("RIGHT", 2), ...keys("DOWN", 2), "dump p-chooser-19"]),
};

// ---- checks
const { check, finish } = checks();
function sameDisplay(memory, expected, what) {
  assert(memory && memory.length === 16384, what + ": no display memory");
  for (let i = 0; i < 16384; ++i)
    assert(memory[i] === expected[i], `${what}: the display differs from the native one at byte ${i}`);
}

// The point of the page (CSS pixels) over display pixel (x, y) of a mode `width` wide: the
// middle of that pixel on the canvas, as the page lays the picture.
const pointOf = (b, x, y, width) => b.eval(`(() => { const c = document.getElementById("display");
  const r = c.getBoundingClientRect(); const p = OndeFica.picture;
  return { x: r.x + (p.x + (${x} + 0.5) * p.width / ${width}) * r.width / c.width,
           y: r.y + (p.y + (${y} + 0.5) * p.height / 200) * r.height / c.height }; })()`);

async function mouse(b, x, y, width, { button = "left", count = 1 } = {}) {
  const p = await pointOf(b, x, y, width);
  const I = b.client.Input;
  await I.dispatchMouseEvent({ type: "mouseMoved", x: p.x, y: p.y });
  for (let n = 1; n <= count; ++n) {
    await I.dispatchMouseEvent({ type: "mousePressed", x: p.x, y: p.y, button, clickCount: n, buttons: button === "left" ? 1 : 2 });
    await I.dispatchMouseEvent({ type: "mouseReleased", x: p.x, y: p.y, button, clickCount: n });
    if (n < count) await sleep(80);
  }
}
async function tap(b, x, y, width, holdMs = 0) {
  const p = await pointOf(b, x, y, width);
  await b.client.Input.dispatchTouchEvent({ type: "touchStart", touchPoints: [p] });
  if (holdMs) await sleep(holdMs);
  await b.client.Input.dispatchTouchEvent({ type: "touchEnd", touchPoints: [] });
}
const memory = (b) => b.settle(700);
const cursorAt = async (b, x, y, width) => {
  const p = await pointOf(b, x, y, width);
  await b.client.Input.dispatchMouseEvent({ type: "mouseMoved", x: p.x, y: p.y });
  await sleep(100);
  return b.eval("getComputedStyle(document.getElementById('display')).cursor");
};

async function run(name, options, body) {
  const b = await launch(options);
  try {
    await check(name, async () => {
      await body(b);
      assert(b.problems.length === 0, b.problems.join("\n"));
    });
  } finally {
    await b.close();
  }
}

async function toTitle(b, query = "") {
  await b.open(pageFile, clockQuery + query);
  await b.until("document.readyState === 'complete' && typeof OndeFica === 'object'", 20000, "the page's script");
  await b.key("Space");  // the gate
  await b.until("OndeFica.running()", 20000, "the atlas to start");
  await b.untilText("Prima uma tecla", 30000);
  await sleep(300);
}

// A mouse at a window of 1300 x 1000 CSS pixels, one device pixel each.
await run("the mouse: clicks, a double click, the right button and the wheel reach the keys' states", { width: 1300, height: 1000 }, async (b) => {
  await toTitle(b);
  await mouse(b, 320, 100, 640);  // the title: any key
  await b.untilText("LOCAIS NATURAIS");
  await memory(b);
  assert(await cursorAt(b, 200, 130, 320) === "pointer", "no hand over a menu name");
  assert(await cursorAt(b, 100, 40, 320) === "default", "a hand over the banner");
  await mouse(b, 200, 163, 320);  // the fourth name
  sameDisplay(await memory(b), want.menu4, "the menu after a click on its fourth name");
  await mouse(b, 200, 112, 320);  // the first name, then a double click on the fourth
  await memory(b);
  await mouse(b, 200, 163, 320, { count: 2 });
  await b.untilText("A GRANDE MURALHA");
  await memory(b);
  await mouse(b, 430, 15, 640);  // the 17th place
  sameDisplay(await memory(b), want.chooser17, "the chooser after a click on the 17th place");
  await mouse(b, 430, 15, 640);  // the framed place: its page
  await b.untilText("I - IMPRIMIR TEXTO");
  sameDisplay(await memory(b), want.page17, "the text page of the 17th place");
  await mouse(b, 320, 100, 640, { button: "right" });  // Esc: back to the chooser
  sameDisplay(await memory(b), want.chooser17, "the chooser after the right button");
  const p = await pointOf(b, 300, 60, 640);
  await b.client.Input.dispatchMouseEvent({ type: "mouseWheel", x: p.x, y: p.y, deltaX: 0, deltaY: 100 });
  await sleep(150);
  await b.client.Input.dispatchMouseEvent({ type: "mouseWheel", x: p.x, y: p.y, deltaX: 0, deltaY: 100 });
  sameDisplay(await memory(b), want.chooser19, "the chooser after two notches of the wheel");
  assert(await b.eval("window.scrollY === 0"), "the wheel scrolled the page");
  await b.screenshot(path.join(workDir, "page-pointer-mouse.png"));
});

// A finger at a tablet's 1024 x 768 at 1.5 device pixels a CSS pixel, whose picture leaves
// bands beside it.
await run("a finger at a fractional ratio: taps, a double tap, a long touch, the bands", { width: 1024, height: 768, touch: true }, async (b) => {
  await b.viewport(1024, 768, 1.5, true);
  await toTitle(b);
  const style = await b.eval(`(() => { const s = getComputedStyle(document.getElementById("display"));
    return { touchAction: s.touchAction, userSelect: s.userSelect || s.webkitUserSelect }; })()`);
  assert(style.touchAction === "none", "the picture's touch-action is " + style.touchAction);
  assert(style.userSelect === "none", "the picture's text can be selected: " + style.userSelect);
  await tap(b, 320, 100, 640);
  await b.untilText("LOCAIS NATURAIS");
  await memory(b);
  const box = await b.eval(`(() => { const c = document.getElementById("display"); const r = c.getBoundingClientRect();
    return { left: r.x, top: r.y, pictureX: OndeFica.picture.x * r.width / c.width, pictureY: OndeFica.picture.y * r.height / c.height }; })()`);
  // A tap on the band beside the picture, and a long touch on a name: nothing.
  const before = await memory(b);
  const band = box.pictureX >= 2 ? { x: box.left + box.pictureX / 2, y: box.top + 300 }
                                 : { x: box.left + 200, y: box.top + box.pictureY / 2 };
  assert(box.pictureX >= 2 || box.pictureY >= 2, "no band beside the picture at this size");
  await b.client.Input.dispatchTouchEvent({ type: "touchStart", touchPoints: [band] });
  await b.client.Input.dispatchTouchEvent({ type: "touchEnd", touchPoints: [] });
  await tap(b, 200, 163, 320, 900);
  await sleep(600);
  sameDisplay(await memory(b), before, "the menu after a tap on the band and a long touch");
  assert(await b.eval("String(getSelection())") === "", "a long touch selected text");
  await tap(b, 200, 163, 320);
  sameDisplay(await memory(b), want.menu4, "the menu after a tap on its fourth name");
  // Back to the first name; a double tap on the fourth: its chooser, and no zoom.
  await tap(b, 200, 112, 320);
  await memory(b);
  await tap(b, 200, 163, 320);
  await sleep(120);
  await tap(b, 200, 163, 320);
  await b.untilText("A GRANDE MURALHA");
  await memory(b);
  assert(await b.eval("visualViewport.scale") === 1, "a double tap zoomed the page");
  await tap(b, 430, 15, 640);
  sameDisplay(await memory(b), want.chooser17, "the chooser after a tap on the 17th place");
  await tap(b, 430, 15, 640);
  await b.untilText("I - IMPRIMIR TEXTO");
  sameDisplay(await memory(b), want.page17, "the text page after a tap on the framed place");
  await b.screenshot(path.join(workDir, "page-pointer-touch.png"));
});

finish();
