// Debian's Chromium, headless, driven through the DevTools protocol: the page opened from
// file://, real key and touch events, console errors and network requests recorded.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import CDP from "chrome-remote-interface";
import { PNG } from "pngjs";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chromiumBinary() {
  for (const p of ["/usr/lib/chromium/chromium", "/usr/bin/chromium"])
    if (fs.existsSync(p)) return p;
  throw new Error("Chromium is not installed (apt-get install chromium)");
}

// A browser of its own: a fresh profile, no background traffic.
export async function launch({ width = 1280, height = 1000, touch = false, scripts = true } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ondefica-web-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run",
    "--no-default-browser-check", "--disable-extensions", "--mute-audio",
    // the autoplay rule ordinary browsers apply: sound only after a gesture
    "--autoplay-policy=document-user-activation-required",
    `--user-data-dir=${profile}`, "--remote-debugging-port=0",
    `--window-size=${width},${height}`, "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(chromiumBinary(), args, { stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  const portFile = path.join(profile, "DevToolsActivePort");
  let port = null;
  for (let i = 0; i < 200 && !port; ++i) {
    await sleep(100);
    if (fs.existsSync(portFile)) port = Number(fs.readFileSync(portFile, "utf8").split("\n")[0]);
  }
  if (!port) {
    child.kill("SIGKILL");
    throw new Error("Chromium did not start:\n" + stderr.slice(-2000));
  }
  const targets = await CDP.List({ port });
  const page = targets.find((t) => t.type === "page");
  const client = await CDP({ port, target: page });
  const problems = [];
  const requests = [];
  const { Runtime, Log, Network, Page, Emulation } = client;
  Runtime.consoleAPICalled((e) => {
    if (e.type === "error" || e.type === "assert")
      problems.push("console." + e.type + ": " + e.args.map((a) => a.value ?? a.description).join(" "));
  });
  Runtime.exceptionThrown((e) =>
    problems.push("uncaught: " + (e.exceptionDetails.exception?.description ?? e.exceptionDetails.text)));
  Log.entryAdded((e) => {
    if (e.entry.level === "error") problems.push("log: " + e.entry.text + " " + (e.entry.url ?? ""));
  });
  Network.requestWillBeSent((e) => requests.push(e.request.url));
  await Promise.all([Runtime.enable(), Log.enable(), Network.enable(), Page.enable()]);
  if (touch) {
    await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 2 });
    await Emulation.setEmitTouchEventsForMouse({ enabled: true, configuration: "mobile" });
  }

  const browser = {
    client, problems, requests, pid: child.pid,
    async open(file, query = "") {
      const url = "file://" + path.resolve(file) + (query ? "?" + query : "");
      const loaded = Page.loadEventFired();
      await Page.navigate({ url });
      await loaded;
      return url;
    },
    async eval(expression) {
      const r = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
      if (r.exceptionDetails) throw new Error("evaluate " + expression + ": " + r.exceptionDetails.text +
                                              " " + (r.exceptionDetails.exception?.description ?? ""));
      return r.result.value;
    },
    // Waits until `expression` is true (polled), or fails after `ms`.
    async until(expression, ms = 20000, what = expression) {
      const end = Date.now() + ms;
      while (Date.now() < end) {
        if (await browser.eval(expression)) return;
        await sleep(50);
      }
      throw new Error("timed out waiting for " + what);
    },
    screenText() {
      return browser.eval("typeof OndeFica === 'object' && (OndeFica.running() || document.getElementById('ended').classList.contains('on')) ? OndeFica.screenText() : ''");
    },
    async untilText(fragment, ms = 20000) {
      const end = Date.now() + ms;
      while (Date.now() < end) {
        const t = await browser.screenText();
        if (t.includes(fragment)) return t;
        await sleep(50);
      }
      throw new Error("timed out waiting for the screen to show '" + fragment + "'");
    },
    // Waits until the display memory has not changed for `quiet` ms.
    async settle(quiet = 600, ms = 20000) {
      const end = Date.now() + ms;
      let last = await browser.eval("OndeFica.displayMemory().join(',')");
      let since = Date.now();
      while (Date.now() < end) {
        await sleep(100);
        const now = await browser.eval("OndeFica.displayMemory().join(',')");
        if (now !== last) {
          last = now;
          since = Date.now();
        } else if (Date.now() - since >= quiet) {
          return Uint8Array.from(now.split(",").map(Number));
        }
      }
      throw new Error("the display did not settle");
    },
    // A real key press as a keyboard gives it: keyDown (with its text) and keyUp.
    async key(name) {
      const k = keyEvent(name);
      await client.Input.dispatchKeyEvent({ type: k.text ? "keyDown" : "rawKeyDown", ...k });
      await client.Input.dispatchKeyEvent({ type: "keyUp", key: k.key, code: k.code,
                                            windowsVirtualKeyCode: k.windowsVirtualKeyCode });
    },
    async keys(names, gap = 150) {
      for (const n of names) {
        await browser.key(n);
        await sleep(gap);
      }
    },
    // An element's centre, in CSS pixels.
    centre(selector) {
      return browser.eval(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    },
    // A finger on an element's centre, lifted after `holdMs`.
    async tap(selector, holdMs = 0) {
      const point = await browser.centre(selector);
      await client.Input.dispatchTouchEvent({ type: "touchStart", touchPoints: [point] });
      if (holdMs) await sleep(holdMs);
      await client.Input.dispatchTouchEvent({ type: "touchEnd", touchPoints: [] });
    },
    // A mouse click on an element's centre.
    async click(selector) {
      const { x, y } = await browser.centre(selector);
      await client.Input.dispatchMouseEvent({ type: "mouseMoved", x, y });
      await client.Input.dispatchMouseEvent({ type: "mousePressed", x, y, button: "left", clickCount: 1 });
      await client.Input.dispatchMouseEvent({ type: "mouseReleased", x, y, button: "left", clickCount: 1 });
    },
    // A key with modifiers (1 Alt, 2 Ctrl, 4 Meta, 8 Shift), as a keyboard gives it.
    async chord(name, modifiers) {
      const k = keyEvent(name);
      await client.Input.dispatchKeyEvent({ type: "rawKeyDown", modifiers, key: k.key, code: k.code,
                                            windowsVirtualKeyCode: k.windowsVirtualKeyCode });
      await client.Input.dispatchKeyEvent({ type: "keyUp", modifiers, key: k.key, code: k.code,
                                            windowsVirtualKeyCode: k.windowsVirtualKeyCode });
    },
    // The window's inside as `width` x `height` CSS pixels at `ratio` device pixels each
    // (zoom, a screen's scaling, a phone).
    async viewport(width, height, ratio, mobile = false) {
      await Emulation.setDeviceMetricsOverride({ width, height, deviceScaleFactor: ratio, mobile });
    },
    // The page as the screen shows it: { width, height, data } in device pixels.
    async picture() {
      const { data } = await Page.captureScreenshot({ format: "png" });
      return PNG.sync.read(Buffer.from(data, "base64"));
    },
    async screenshot(file) {
      const { data } = await Page.captureScreenshot({ format: "png" });
      fs.writeFileSync(file, Buffer.from(data, "base64"));
    },
    async close() {
      try { await client.close(); } catch { /* gone already */ }
      const exited = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      const gone = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]);
      if (!gone) {
        child.kill("SIGKILL");
        await exited;
      }
      // The browser's helpers may still be writing for a moment.
      for (let i = 0; i < 20; ++i) {
        try {
          fs.rmSync(profile, { recursive: true, force: true });
          break;
        } catch {
          await sleep(250);
        }
      }
    },
  };
  return browser;
}

const named = {
  KeyP: ["p", "KeyP", 80, ""],
  Enter: ["Enter", "Enter", 13, "\r"], Escape: ["Escape", "Escape", 27, ""],
  Space: [" ", "Space", 32, " "], Tab: ["Tab", "Tab", 9, ""], Backspace: ["Backspace", "Backspace", 8, ""],
  ArrowUp: ["ArrowUp", "ArrowUp", 38, ""], ArrowDown: ["ArrowDown", "ArrowDown", 40, ""],
  ArrowLeft: ["ArrowLeft", "ArrowLeft", 37, ""], ArrowRight: ["ArrowRight", "ArrowRight", 39, ""],
  // The keypad's 2 with Num Lock on: the page must take it as the down cursor key.
  Numpad2: ["2", "Numpad2", 98, "2"], Numpad8: ["8", "Numpad8", 104, "8"],
};

function keyEvent(name) {
  if (named[name]) {
    const [key, code, vk, text] = named[name];
    return { key, code, windowsVirtualKeyCode: vk, ...(text ? { text, unmodifiedText: text } : {}) };
  }
  // A character as typed.
  const upper = name.toUpperCase();
  const code = /^[A-Z]$/.test(upper) ? "Key" + upper : "";
  const vk = /^[A-Z]$/.test(upper) ? upper.charCodeAt(0) : 0;
  return { key: name, code, windowsVirtualKeyCode: vk, text: name, unmodifiedText: name };
}
