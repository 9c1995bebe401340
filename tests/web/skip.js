// How a browser test ends when it cannot run here: skipped (exit 77, as ctest's SKIP_RETURN_CODE
// says), or failed when CI is set, where every browser test must run.
'use strict';

const SKIP = 77;

function skipOrFail(reason) {
  const inCi = !!process.env.CI;
  console.log(`${inCi ? 'FAIL' : 'SKIP'}: ${reason}`);
  process.exit(inCi ? 1 : SKIP);
}

// browser.js, which needs playwright-core from npm ci in tests/web.
function loadBrowser() {
  try {
    return require('./browser.js');
  } catch (err) {
    return skipOrFail(`playwright-core is not installed (npm ci in tests/web): ${err.message}`);
  }
}

module.exports = { skipOrFail, loadBrowser };
