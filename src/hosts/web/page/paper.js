// The printed sheet as paper: an SVG of the dots the head struck, in the ink's colour, over
// the printed text in the paper's colour, as the program lays them out (the paper's ink).
// On screen it looks as printed dots do; the browser's print and "save as PDF" keep the dots
// sharp at any resolution and the text for a reader's search and copy, as the native PDF.
"use strict";

var OndeFicaSheet = (function () {
  const svgNs = "http://www.w3.org/2000/svg";
  const n = (x) => +x.toFixed(2);

  function element(name, attributes) {
    const e = document.createElementNS(svgNs, name);
    for (const k of Object.keys(attributes)) e.setAttribute(k, String(attributes[k]));
    return e;
  }

  // `paper`: the sheet's width and height (points), a dot's radius, the ink's alpha, red,
  // green and blue (0 to 1). `ink`: strokes of the head, each its dot count and page, then
  // its dots' x and y. `runs`: page, left edge, baseline, font size and width a run; `text`:
  // the font's name, then a line a run.
  function draw(svg, paper, ink, runs, text, pages) {
    // (Written without destructuring, which the build's optimiser does not read.)
    const width = paper[0], height = paper[1], radius = paper[2], alpha = paper[3];
    svg.replaceChildren();
    svg.setAttribute("viewBox", `0 0 ${n(width)} ${n(height * pages)}`);
    svg.append(element("rect", { width: n(width), height: n(height * pages), fill: "#fff" }));
    for (let p = 1; p < pages; ++p)
      svg.append(element("rect", { y: n(p * height - 0.5), width: n(width), height: 1, fill: "#ccc" }));

    // The words under the dots, invisible on the sheet.
    const lines = text.split("\n");
    const font = lines.shift();
    const words = element("g", { fill: "#fff", "font-family": `'${font}', monospace` });
    words.style.whiteSpace = "pre";
    for (let r = 0; r < lines.length; ++r) {
      const page = runs[5 * r], left = runs[5 * r + 1], baseline = runs[5 * r + 2];
      const size = runs[5 * r + 3], length = runs[5 * r + 4];
      const t = element("text", { x: n(left), y: n(page * height + baseline), "font-size": n(size),
                                  textLength: n(length), lengthAdjust: "spacingAndGlyphs" });
      t.textContent = lines[r];
      words.append(t);
    }
    svg.append(words);

    // A dot is a round cap on a line of no length: a PDF draws it with two points, where a
    // circle takes eight curves. One path a stroke of the head, so that a second pass
    // darkens the ink and dots of one pass that touch do not.
    const colour = "rgb(" + [4, 5, 6].map((i) => Math.round(paper[i] * 255)).join(", ") + ")";
    const dots = element("g", { fill: "none", stroke: colour, "stroke-opacity": alpha,
                                "stroke-width": n(2 * radius), "stroke-linecap": "round" });
    for (let i = 0; i < ink.length;) {
      const count = ink[i], top = ink[i + 1] * height;
      i += 2;
      let d = "";
      for (let k = 0; k < count; ++k, i += 2) d += "M" + n(ink[i]) + " " + n(top + ink[i + 1]) + "h0";
      dots.append(element("path", { d }));
    }
    svg.append(dots);
  }

  return { draw };
})();
