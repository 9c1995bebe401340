// The page's runs reach the leaderboard server and are ranked: headless chromium as a phone (or
// WebKitGTK, or Firefox ESR), the engine's own touch input, against a switchback-server of the
// test's own that allows the page's origin. Each run played to its fall is keyed, signed, sent and
// verified; so is one under way when the page reloads, kept as a fall; in chromium one played
// offline waits in the browser across a reload and is verified once the page is back online; the
// GLOBAL board is the server's.
// Usage: node board_test.js <page folder> <switchback-server> [runs] [--engine chromium|webkit|firefox]
// (webkit and firefox want a display: tests/with_display.sh). Exit 77: skipped (never in CI).
'use strict';
const fs = require('fs');
const path = require('path');
const assert = require('assert/strict');

const { skipOrFail, loadBrowser } = require('./skip.js');

const browser = loadBrowser();
const { OPENERS, sleep } = require('./drivers.js');

const { state, board, waitFor, shown, load, configure, answerAdvert, withBoard, run } = require('./board_server.js');

// From the menu or the game-over panel: Play (or Retry).
async function startRun(driver) {
  // A press during the panel's or the scene's change is lost, as on a phone: the player presses again.
  const started = (x) => x.playState !== 'MAINMENU' && x.playState !== 'GAMEOVER' && !x.isDead;
  for (let attempt = 0; ; attempt++) {
    await answerAdvert(driver);
    const s = await waitFor(driver, 'Play or Retry', (x) => shown(x.playButton) || shown(x.retryButton));
    const start = shown(s.playButton) ? s.playButton : s.retryButton;
    await driver.tap(start.x, start.y);
    try {
      return await waitFor(driver, 'the run to start', started, 3000);
    } catch (err) {
      if (attempt === 5) throw err;
    }
  }
}

// Play or Retry, then taps at a person's pace until the ball falls. The gaps vary so the path turns
// at different places.
async function playRun(driver, device, n) {
  await startRun(driver);
  const { width, height } = device.viewport;
  let now = await state(driver);
  for (let i = 0; i < 400 && !now.isDead; i++) {
    await driver.tap(width / 2, height * 0.42);
    await sleep(120 + ((i * 37 + n * 53) % 240));
    now = await state(driver);
  }
  assert.ok(now.isDead, `run ${n} did not end: ${JSON.stringify(now)}`);
  await waitFor(driver, 'the game-over panel', (x) => shown(x.retryButton) || shown(x.playButton));
  return now.score;
}

// A run under way when the page goes away (a reload here) is kept as a fall and sent by the next load.
async function closeMidRun(driver) {
  await startRun(driver);
  await sleep(600);  // under way for a moment, on the path
  const now = await state(driver);
  assert.ok(!now.isDead, `the run to close fell first: ${JSON.stringify(now)}`);
  await load(driver);
  return now.score;
}

// Offline: the run waits in IndexedDB, across a reload, until the page is online again.
async function playOffline(driver, device, n) {
  await driver.evaluate(() => navigator.serviceWorker.ready.then(() => true));  // the reload is served offline
  await driver.setOffline(true);
  const score = await playRun(driver, device, n);
  await waitFor(driver, 'the offline run to be kept', (b) => b.pending >= 1 && !b.answered, 20000, board);
  await load(driver);
  await waitFor(driver, 'the offline run to be found again after the reload', (b) => b.pending >= 1 && b.failedTries > 0,
                10000, board);
  await driver.setOffline(false);
  return score;
}

function option(args, name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args.splice(i, 2)[1] : fallback;
}

async function main() {
  const args = process.argv.slice(2);
  const engine = option(args, '--engine', 'chromium');
  const [folder, serverPath, runsArg] = args;
  const runs = Number(runsArg || 10);
  if (!folder || !fs.existsSync(path.join(folder, 'switchback.wasm'))) skipOrFail(`no page in ${folder || '(none given)'}: build it with make web`);
  if (!serverPath || !fs.existsSync(serverPath)) skipOrFail(`no switchback-server at ${serverPath || '(none given)'}`);
  if (!OPENERS[engine]) skipOrFail(`no engine "${engine}": chromium, webkit or firefox`);
  const device = engine === 'chromium' ? browser.PHONE : { viewport: { width: 540, height: 960 } };
  await withBoard(browser, folder, serverPath, 'board', async ({ url, boardServer, open }) => {
    const driver = await open(OPENERS[engine], device);
    if (!driver) skipOrFail(`${engine} is not installed`);
    await load(driver, url);
    await configure(driver, boardServer.url);
    const scores = [];
    for (let n = 0; n < runs; n++) scores.push(await playRun(driver, device, n));
    scores.push(await closeMidRun(driver));
    if (driver.setOffline) scores.push(await playOffline(driver, device, runs));
    const settled = await waitFor(driver, 'every run to be decided', (b) => b.pending === 0 && b.answered, 120000, board);
    const verdicts = [...boardServer.verdicts.values()];
    const verified = verdicts.filter((v) => v.startsWith('verified')).length;
    const refused = verdicts.filter((v) => !v.startsWith('verified'));
    console.log(`${engine}: ${verified} of ${scores.length} runs sent verified, ${refused.length} refused`);
    assert.deepEqual(refused, [], `runs refused: ${refused.join('; ')}`);
    assert.equal(verified, scores.length, `${verified} runs verified of ${scores.length} played`);
    assert.ok(settled.top.length > 0 && settled.top[0].score === Math.max(...scores),
              `the GLOBAL board is not the server's: ${JSON.stringify(settled.top)} for scores ${scores}`);
    console.log(`ok ${engine}: ${verified} of ${scores.length} runs played on the page verified` +
                ` (one closed mid-run${driver.setOffline ? ', the last sent after a reload offline' : ''}), scores ${scores.join(' ')}; ` +
                `the GLOBAL board leads with ${settled.top[0].player} ${settled.top[0].score}`);
  });
}

run(main);
