// The page's figures in headless Chromium: time to the first drawn frame and to the title's
// prompt, CPU of the tab while the menu waits for a key, the page's size and the tab's peak
// memory. Prints one JSON line.
//   node measure.mjs PAGE [SECONDS_AT_MENU]
import fs from "node:fs";
import { launch, sleep } from "./browser.mjs";
import { cpuSeconds, descendants, peakKilobytes, rendererPids } from "./processes.mjs";

const [pageFile, seconds = "20"] = process.argv.slice(2);
const b = await launch({ width: 1280, height: 1000 });
try {
  await b.open(pageFile);
  await b.untilText("Prima uma tecla", 30000);
  const prompt = await b.eval("performance.now()");
  const firstFrame = await b.eval("OndeFica.times.firstFrame");
  await b.key("Space");
  await b.untilText("LOCAIS NATURAIS");
  await sleep(3000);
  const renderers = rendererPids(b.pid);
  const all = [b.pid, ...descendants(b.pid)];
  const r0 = cpuSeconds(renderers);
  const a0 = cpuSeconds(all);
  await sleep(Number(seconds) * 1000);
  const result = {
    first_frame_ms: Math.round(firstFrame),
    title_prompt_ms: Math.round(prompt),
    menu_cpu_renderer_percent: +((cpuSeconds(renderers) - r0) / Number(seconds) * 100).toFixed(2),
    menu_cpu_browser_percent: +((cpuSeconds(all) - a0) / Number(seconds) * 100).toFixed(2),
    page_bytes: fs.statSync(pageFile).size,
    peak_renderer_kib: peakKilobytes(renderers),
    js_heap_bytes: await b.eval("performance.memory ? performance.memory.usedJSHeapSize : 0"),
    wasm_memory_bytes: await b.eval("HEAP8.length"),
  };
  console.log(JSON.stringify(result));
} finally {
  await b.close();
}
