// The page's printed sheet as paper, beside the native program's PDF of the same print: in
// Debian's Chromium, headless, a text page is printed (I), and the browser's own PDF of the
// sheet (what "Imprimir" and "save as PDF" give) must carry the printed text in order, as
// pdftotext reads the native PDF, and no picture: the dots are drawn as shapes.
//   node print.mjs PAGE NATIVE_BINARY WORK_DIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch, sleep } from "./browser.mjs";
import { assert, checks } from "./checks.mjs";

if (process.argv.length !== 5) {
  console.error("usage: node print.mjs PAGE NATIVE_BINARY WORK_DIR");
  process.exit(2);
}
const [pageFile, nativeBinary, workDir] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(workDir, { recursive: true });
const clock = "2025-12-18 12:00:00";

// The native program prints the first topic's page to a PDF.
function nativePdf() {
  const script = path.join(workDir, "print-pdf.script");
  fs.writeFileSync(script, ["wait 11", "key SPACE", "wait 3", "key ENTER", "wait 3", "key ENTER",
                            "wait 3", "key I", "wait 5", ""].join("\n"));
  for (const f of fs.readdirSync(workDir)) if (/^native-print-\d+\.pdf$/.test(f)) fs.rmSync(path.join(workDir, f));
  execFileSync(nativeBinary, ["--headless", "--script", script, "--clock", clock,
                              "--printer", "pdf:" + path.join(workDir, "native-print.pdf")],
               { cwd: workDir, stdio: ["ignore", "ignore", "inherit"] });
  return path.join(workDir, "native-print-1.pdf");
}

const words = (file) => execFileSync("pdftotext", [file, "-"], { encoding: "utf8" }).split(/\s+/).filter(Boolean);
// The pictures a PDF holds, as pdfimages lists them (past its two heading lines).
const pictures = (file) => execFileSync("pdfimages", ["-list", file], { encoding: "utf8" })
  .split("\n").slice(2).filter((l) => l.trim());
const pageCount = (file) => Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [file], { encoding: "utf8" }))[1]);

const { check, finish } = checks();
const native = nativePdf();
const b = await launch({ width: 1300, height: 1200 });
try {
  await check("the browser's PDF of the sheet has the native PDF's text, in order", async () => {
    // Sound off: no gate to open before the title.
    await b.open(pageFile, "som=0&relogio=" + encodeURIComponent(clock));
    await b.untilText("Prima uma tecla", 30000);
    await b.key("Space");
    await b.untilText("LOCAIS NATURAIS");
    await sleep(500);
    await b.key("Enter");
    await b.untilText("O MONTE EVERESTE");
    await sleep(1000);
    await b.key("Enter");
    await b.untilText("I - IMPRIMIR TEXTO");
    await b.settle();
    await b.key("i");
    await b.until("document.getElementById('printing').classList.contains('on')", 10000, "the printed sheet");
    const { data } = await b.client.Page.printToPDF({ printBackground: true, preferCSSPageSize: true });
    const file = path.join(workDir, "page-print.pdf");
    fs.writeFileSync(file, Buffer.from(data, "base64"));
    console.log(`     the page's PDF ${fs.statSync(file).size} bytes, the native one's ${fs.statSync(native).size}`);
    assert(pageCount(file) === pageCount(native), `${pageCount(file)} pages, the native PDF ${pageCount(native)}`);
    const want = words(native);
    const got = words(file);
    // The header (the program's line and the date), the caption and the place, the topic.
    for (const w of ["ONDE", "FICA", "12-18-2025", "LOCAIS", "NATURAIS", "EVERESTE", "Himalaia"])
      assert(want.includes(w), `the native PDF lacks '${w}'`);
    const first = got.findIndex((w, i) => w !== want[i]);
    assert(first < 0 && got.length === want.length,
           `the words differ from word ${first + 1} on: page '${got.slice(first, first + 6).join(" ")}', ` +
           `native '${want.slice(first, first + 6).join(" ")}' (${got.length} and ${want.length} words)`);
    const images = pictures(file);
    assert(images.length === 0, "the page's PDF holds pictures:\n" + images.join("\n"));
    assert(b.problems.length === 0, b.problems.join("\n"));
  });
} finally {
  await b.close();
}
finish();
