// The installable form (the page as index.html beside its manifest and service worker):
// the worker keeps the form in the browser, so that it opens again with no network. The
// one-file page has no manifest and registers nothing. Browsers run service workers only
// for pages from https:// or from this computer (localhost).
"use strict";

(function () {
  if (!document.querySelector('link[rel="manifest"]') || !("serviceWorker" in navigator)) return;
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  });
})();
