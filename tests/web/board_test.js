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
const os = require('os');
const path = require('path');
const assert = require('assert/strict');
const { spawn } = require('child_process');

const { skipOrFail, loadBrowser } = require('./skip.js');

const browser = loadBrowser();
const { OPENERS, sleep } = require('./drivers.js');

// A server on a free port, its verdicts read from its log ("run ID verified ...").
function startBoard(serverPath, origin, folder) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverPath, ['--port', '0', '--db', path.join(folder, 'runs.sqlite'), '--allow-origin', origin],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
    const verdicts = new Map();
    let log = '';
    child.stderr.on('data', (chunk) => {
      const whole = log.length - log.lastIndexOf('\n') - 1;  // a line cut between chunks is read once whole
      log += chunk;
      const lines = log.slice(log.length - String(chunk).length - whole).split('\n').slice(0, -1);
      for (const line of lines) {
        const m = /^run (\S+) (verified|refused|duplicate|error)\b(.*)$/.exec(line);
        if (m) verdicts.set(m[1], m[2] + m[3]);
      }
    });
    child.stdout.on('data', (chunk) => {
      const m = /listening on (http:\/\/\S+)/.exec(String(chunk));
      if (m) resolve({ url: m[1], verdicts, log: () => log, stop: () => child.kill('SIGTERM') });
    });
    child.on('exit', (code) => reject(new Error(`the server stopped (${code}): ${log}`)));
  });
}

const state = (driver) => driver.evaluate(() => Module.switchbackState());
const board = (driver) => driver.evaluate(() => JSON.parse(switchbackBoard.board()));

async function waitFor(driver, what, predicate, timeout = 20000, read = state) {
  const until = Date.now() + timeout;
  for (;;) {
    const s = await read(driver);
    if (predicate(s)) return s;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; ${JSON.stringify(s)}`);
    await sleep(50);
  }
}

const shown = (button) => button && button.shown;
const firstFrame = (driver) => driver.evaluate(() => performance.getEntriesByName('switchback-first-frame').length > 0);

async function load(driver, url) {
  if (url) await driver.goto(url);
  else await driver.reload();
  await waitFor(driver, 'the first frame', (drawn) => drawn, 30000, firstFrame);
}

// An advert that came with a press (the interstitial at Retry, the menu's at a load) is answered
// where its Skip or Close is, as a player would.
async function answerAdvert(driver) {
  const s = await state(driver);
  if (shown(s.advertAnswer)) await driver.tap(s.advertAnswer.x, s.advertAnswer.y);
}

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

// The page's settings file names the server, as a player's would; the page reads it at its next load.
async function configure(driver, server) {
  await driver.evaluate((address) => {
    FS.mkdirTree('/data/config/switchback');
    FS.writeFile('/data/config/switchback/settings.json', JSON.stringify({ leaderboardServer: address }));
    Module.switchbackPersist();
  }, server);
  await waitFor(driver, 'the settings to be saved', (saving) => !saving, 10000, (d) => d.evaluate(() => Module.switchbackSaving()));
  await load(driver);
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
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'switchback-board-'));
  const { server: pageServer, url } = await browser.startServer(folder);
  const boardServer = await startBoard(serverPath, url.replace(/\/$/, ''), scratch);
  const device = engine === 'chromium' ? browser.PHONE : { viewport: { width: 540, height: 960 } };
  let driver = null;
  try {
    driver = await OPENERS[engine](device);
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
  } catch (err) {
    console.error(boardServer.log().split('\n').slice(-30).join('\n'));
    throw err;
  } finally {
    if (driver) await driver.close();
    boardServer.stop();
    pageServer.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(`FAIL: ${err.stack || err}`);
  process.exit(1);
});
