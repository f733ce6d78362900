// The installable form of the page (build-web/app/) as a tablet meets it on a school's web
// server: served by Python's trial server on localhost to Debian's Chromium, headless. Its
// manifest must parse and make the page installable, with every icon of its stated size; the
// service worker must install, control the page and keep every file of the form, and keep a
// new build in its place; with the server gone and the network off, the page must reload
// and reach the menu.
//   node app.mjs APP_FOLDER
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { launch, sleep } from "./browser.mjs";
import { assert, checks } from "./checks.mjs";

if (process.argv.length !== 3) {
  console.error("usage: node app.mjs APP_FOLDER");
  process.exit(2);
}
const folder = path.resolve(process.argv[2]);
// The server's copy of the form, which a check replaces with a new build.
const served = fs.mkdtempSync(path.join(os.tmpdir(), "ondefica-form-"));
fs.cpSync(folder, served, { recursive: true });
const clockQuery = "relogio=" + encodeURIComponent("2025-12-18 12:00:00");

async function freePort() {
  const server = net.createServer();
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

// `python3 -m http.server`, as the README has it for a trial, until it answers.
async function serve(port) {
  const child = spawn("python3", ["-m", "http.server", "--bind", "127.0.0.1", "--directory", served,
                                  String(port)], { stdio: "ignore" });
  const gone = new Promise((r) => child.once("exit", r));
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/manifest.webmanifest`)).ok) return { child, gone };
    } catch { /* not yet */ }
    await sleep(100);
  }
  child.kill();
  throw new Error("the trial server did not answer");
}

// A PNG's width and height, from its header.
function pngSize(bytes) {
  const signature = "89504e470d0a1a0a";
  if (bytes.subarray(0, 8).toString("hex") !== signature) return null;
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The form's files, as addresses relative to its folder.
function formFiles(dir = folder, prefix = "") {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? formFiles(path.join(dir, e.name), prefix + e.name + "/") : [prefix + e.name]);
}

const { check, finish } = checks();
const port = await freePort();
const origin = `http://localhost:${port}/`;
let server = await serve(port);
const b = await launch({ width: 1024, height: 768 });
try {
  const { Page, Network } = b.client;
  const open = async (url) => {
    const loaded = Page.loadEventFired();
    await Page.navigate({ url });
    await loaded;
  };

  // The page's gate: a key starts the atlas and its sound.
  const pastTheGate = async () => {
    await b.until("typeof OndeFica === 'object' && getComputedStyle(document.getElementById('gate')).display !== 'none'",
                  30000, "the page's gate");
    await b.key("Space");
  };

  await check("the form opens from a web server and shows the title", async () => {
    await open(origin + "?" + clockQuery);
    await pastTheGate();
    await b.untilText("Prima uma tecla", 30000);
    const firstFrame = await b.eval("OndeFica.times.firstFrame");
    console.log(`     from the server: first frame ${firstFrame.toFixed(0)} ms, title's prompt ` +
                `${(await b.eval("performance.now()")).toFixed(0)} ms`);
  });

  let manifest = null;
  await check("its manifest parses and makes the page installable", async () => {
    const got = await Page.getAppManifest();
    assert(got.url === origin + "manifest.webmanifest", "the manifest's address: " + got.url);
    assert(got.errors.length === 0, "manifest errors: " + JSON.stringify(got.errors));
    manifest = JSON.parse(got.data);
    const want = { lang: "pt", display: "standalone", orientation: "any", start_url: "./",
                   scope: "./", background_color: "#000000", theme_color: "#55ffff" };
    for (const [key, value] of Object.entries(want))
      assert(manifest[key] === value, `the manifest's ${key} is ${manifest[key]}, not ${value}`);
    assert(/^Onde Fica\?/.test(manifest.name) && /lugares do mundo/.test(manifest.description),
           "the manifest's name and description: " + manifest.name + " / " + manifest.description);
    const { installabilityErrors } = await Page.getInstallabilityErrors();
    assert(installabilityErrors.length === 0,
           "not installable: " + installabilityErrors.map((e) => e.errorId).join(", "));
  });

  await check("every icon of the manifest is there, of its stated size", async () => {
    assert(manifest, "no manifest");
    const sizes = manifest.icons.map((i) => i.sizes);
    for (const size of ["192x192", "512x512"])
      assert(sizes.includes(size), `no ${size} icon among ${sizes.join(", ")}`);
    for (const icon of manifest.icons) {
      const response = await fetch(new URL(icon.src, origin + "manifest.webmanifest"));
      assert(response.ok, `${icon.src}: ${response.status}`);
      assert(response.headers.get("content-type") === icon.type,
             `${icon.src} is served as ${response.headers.get("content-type")}, stated ${icon.type}`);
      const size = pngSize(Buffer.from(await response.arrayBuffer()));
      assert(size && size.join("x") === icon.sizes, `${icon.src} is ${size}, stated ${icon.sizes}`);
    }
  });

  await check("the service worker installs, controls the page and keeps every file", async () => {
    await b.until("navigator.serviceWorker.ready.then((r) => r.active.state === 'activated')", 20000,
                  "an active service worker");
    await b.until("navigator.serviceWorker.controller !== null", 20000, "the page controlled");
    const script = await b.eval("navigator.serviceWorker.controller.scriptURL");
    assert(script === origin + "sw.js", "the worker is " + script);
    // The browser keeps the worker's own script; every other file is in the cache, whole.
    const files = formFiles().filter((f) => f !== "sw.js");
    assert(files.includes("index.html") && files.length >= 4, "the form's files: " + files.join(", "));
    const cached = await b.eval(`(async () => {
      const out = {};
      for (const f of ${JSON.stringify(["", ...files])}) {
        const r = await caches.match(new URL(f, location.origin + location.pathname).href);
        out[f] = r ? (await r.arrayBuffer()).byteLength : -1;
      }
      return out;
    })()`);
    for (const f of files) {
      const size = fs.statSync(path.join(folder, f)).size;
      assert(cached[f] === size, `${f}: ${cached[f]} bytes in the cache, ${size} in the form`);
    }
    assert(cached[""] === fs.statSync(path.join(folder, "index.html")).size,
           "the folder's own address is not the page in the cache");
  });

  await check("a new build on the server replaces the kept form when the page is opened", async () => {
    const kept = await b.eval("caches.keys()");
    // A new build: the page changed, and so the worker's version.
    const page = path.join(served, "index.html");
    fs.writeFileSync(page, fs.readFileSync(page, "utf8")
      .replace("</head>", '<meta name="ondefica-build" content="new">\n</head>'));
    const worker = path.join(served, "sw.js");
    fs.writeFileSync(worker, fs.readFileSync(worker, "utf8")
      .replace(/const version = "([^"]*)"/, 'const version = "$1-new"'));
    const reopen = async () => {
      const loaded = Page.loadEventFired();
      await Page.reload({ ignoreCache: false });
      await loaded;
      await pastTheGate();
      await b.untilText("Prima uma tecla", 30000);
    };
    // The opening that finds the new build keeps it in place of the old one ...
    await reopen();
    await b.until(`caches.keys().then((k) => k.length === 1 && k[0] !== ${JSON.stringify(kept[0])})`,
                  20000, "the new build kept and the old one gone");
    // ... and the next opening shows it.
    await reopen();
    assert(await b.eval("document.querySelector('meta[name=ondefica-build]') !== null"),
           "the page opened again is still the old build");
  });

  await check("with the server gone and the network off the page reloads to the menu", async () => {
    server.child.kill();
    await server.gone;
    server = null;
    await Network.emulateNetworkConditions({ offline: true, latency: 0, downloadThroughput: -1,
                                             uploadThroughput: -1 });
    const before = b.problems.length;
    // The page must come from the worker, not from the browser's HTTP cache.
    const responses = [];
    Network.responseReceived((e) => responses.push(e));
    await Page.reload({ ignoreCache: false });
    await Page.loadEventFired();
    await pastTheGate();
    await b.untilText("Prima uma tecla", 30000);
    const atPrompt = await b.eval("performance.now()");
    const firstFrame = await b.eval("OndeFica.times.firstFrame");
    console.log(`     offline reload: first frame ${firstFrame.toFixed(0)} ms, title's prompt ` +
                `${atPrompt.toFixed(0)} ms`);
    assert(await b.eval("navigator.serviceWorker.controller !== null"), "the reloaded page is not controlled");
    const page = responses.find((e) => e.type === "Document");
    assert(page && page.response.fromServiceWorker, "the page did not come from the service worker");
    await b.key("Space");
    await b.untilText("LOCAIS NATURAIS");
    assert(b.problems.length === before, b.problems.slice(before).join("\n"));
  });
} finally {
  await b.close();
  if (server) server.child.kill();
  fs.rmSync(served, { recursive: true, force: true });
}
finish();
