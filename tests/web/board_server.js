// What the page's tests against a leaderboard server share: a switchback-server of the test's own
// that allows the page's origin, the page's state and board as it reports them, and its settings
// file naming that server.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const { sleep } = require('./drivers.js');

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

// From the menu or the game-over panel: Play (or Retry).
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

// An advert that came with a press (the interstitial at Retry, the menu's at a load) is answered
// where its Skip or Close is, as a player would: until it is gone, each press given time to land
// before the next.
async function answerAdvert(driver) {
  for (let i = 0; i < 30; i++) {
    const s = await state(driver);
    if (!shown(s.advertAnswer)) return;
    await driver.tap(s.advertAnswer.x, s.advertAnswer.y);
    await sleep(500);
  }
}

// The page served and a board of the test's own that allows its origin, for play({ url,
// boardServer, scratch, open }); open(opener, device) starts a browser closed at the end. What the
// board said last is shown when play fails; both servers stop and the scratch folder goes either way.
async function withBoard(browser, folder, serverPath, name, play) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `switchback-${name}-`));
  const { server: pageServer, url } = await browser.startServer(folder);
  const boardServer = await startBoard(serverPath, url.replace(/\/$/, ''), scratch);
  const drivers = [];
  const open = async (opener, device) => {
    const driver = await opener(device);
    if (driver) drivers.push(driver);
    return driver;
  };
  try {
    await play({ url, boardServer, scratch, open });
  } catch (err) {
    console.error(boardServer.log().split('\n').slice(-30).join('\n'));
    throw err;
  } finally {
    for (const driver of drivers) await driver.close();
    boardServer.stop();
    pageServer.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// A test's main, its failure printed and its exit status 1.
function run(main) {
  main().catch((err) => {
    console.error(`FAIL: ${err.stack || err}`);
    process.exit(1);
  });
}

module.exports = { startBoard, state, board, waitFor, shown, firstFrame, load, configure, answerAdvert, withBoard, run };
