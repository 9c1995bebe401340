// The browser build plays every recorded trace of tests/sim/traces in headless chromium, and each
// frame's line (score, diamonds, digest of everything that moves) must be the file's to the bit:
// the native test holds the desktop build to the same files, so a run played in the page re-plays
// on the server exactly. Usage: node trace_test.js <folder of switchback_traces.js> <traces folder>.
// Exit 77: skipped (never when CI is set).
'use strict';
const fs = require('fs');
const path = require('path');

const { skipOrFail, loadBrowser } = require('./skip.js');

const browser = loadBrowser();

const FRAME_LINE = /^\d+ -?\d+ \d+ [0-9a-f]{16}$/;

// The program's output as { name: [lines] }, from a page that only runs it.
async function playInBrowser(executablePath, url) {
  const { page, close } = await browser.openDevice(executablePath, browser.DESKTOP);
  try {
    const traces = {};
    let current = null;
    let finished;
    const done = new Promise((resolve) => { finished = resolve; });
    page.on('console', (m) => {
      const text = m.text();
      if (text === 'traces done') return finished();
      if (text.startsWith('trace ')) traces[(current = text.slice(6))] = [];
      else if (current && FRAME_LINE.test(text)) traces[current].push(text);  // not the game's log lines
    });
    page.on('pageerror', (e) => { throw e; });
    await page.route(`${url}traces.html`, (route) => route.fulfill({
      contentType: 'text/html',
      body: '<!doctype html><script>var Module = { print: function (t) { console.log(t); } };</script>' +
            '<script src="switchback_traces.js"></script>',
    }));
    await page.goto(`${url}traces.html`);
    await Promise.race([done, page.waitForTimeout(240000).then(() => { throw new Error('the traces did not finish'); })]);
    return traces;
  } finally {
    await close();
  }
}

async function main() {
  const [folder, traceDir] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'switchback_traces.wasm')))
    skipOrFail(`no trace program in ${folder || '(none given)'}: build it with make web`);
  const executablePath = browser.findChromium();
  if (!executablePath) skipOrFail('no chromium on PATH');
  const { server, url } = await browser.startServer(folder);
  let played;
  try {
    played = await playInBrowser(executablePath, url);
  } finally {
    server.close();
  }
  const files = fs.readdirSync(traceDir).filter((f) => f.endsWith('.trace')).sort();
  let frames = 0;
  const problems = [];
  for (const file of files) {
    const name = path.basename(file, '.trace');
    const recorded = fs.readFileSync(path.join(traceDir, file), 'utf8').split('\n').filter((l) => l);
    const lines = played[name];
    if (!lines) {
      problems.push(`${name}: not played in the browser`);
      continue;
    }
    const differs = recorded.findIndex((line, i) => lines[i] !== line);
    if (differs >= 0) problems.push(`${name}: frame ${differs + 1} is "${lines[differs]}" in the browser, "${recorded[differs]}" recorded`);
    else if (lines.length !== recorded.length) problems.push(`${name}: ${lines.length} frames in the browser, ${recorded.length} recorded`);
    frames += recorded.length;
  }
  if (problems.length) {
    console.error(`FAIL: the browser build does not play the traces as recorded:\n  ${problems.join('\n  ')}`);
    process.exit(1);
  }
  console.log(`ok: ${files.length} traces, ${frames} frames, every digest as recorded (${files.map((f) => path.basename(f, '.trace')).join(', ')})`);
}

main().catch((err) => {
  console.error(`FAIL: ${err.stack || err}`);
  process.exit(1);
});
