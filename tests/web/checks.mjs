// Named checks that count what passed and failed, for the page's test files.
export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export function checks() {
  let passed = 0;
  let failed = 0;
  return {
    async check(name, body) {
      try {
        await body();
        ++passed;
        console.log("ok   " + name);
      } catch (e) {
        ++failed;
        console.log("FAIL " + name + ": " + String(e && e.stack ? e.stack : e).slice(0, 2000));
      }
    },
    // The closing line; the process's status says whether all passed.
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed ? 1 : 0);
    },
  };
}
