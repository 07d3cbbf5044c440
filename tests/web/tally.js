// The checks' tally every web test keeps: each check printed as "ok   NAME" or
// "FAIL NAME: DETAIL", and the counts for the test's closing "N passed, N failed" line.
"use strict";

module.exports = function makeTally() {
  const tally = {
    passed: 0,
    failed: 0,
    check(name, ok, detail) {
      if (ok) tally.passed++;
      else tally.failed++;
      console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
      return ok;
    },
  };
  return tally;
};
