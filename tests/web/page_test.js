// Plays the browser build in headless chromium, as a phone and as a desktop: the path is drawn in its
// start colour, a tap after Play scores, the best score survives a reload, the console stays clean.
// Usage: node page_test.js <page folder>. Exit 77: skipped (never when CI is set).
'use strict';
const fs = require('fs');
const path = require('path');
const assert = require('assert/strict');

const SKIP = 77;
const inCi = !!process.env.CI;

function skipOrFail(reason) {
  if (inCi) {
    console.error(`FAIL: ${reason}`);
    process.exit(1);
  }
  console.log(`SKIP: ${reason}`);
  process.exit(SKIP);
}

let browser;
try {
  browser = require('./browser.js');
} catch (err) {
  skipOrFail(`playwright-core is not installed (npm ci in tests/web): ${err.message}`);
}

const START_COLOUR = [61, 155, 203];

// Share of the canvas's pixels within a few levels of the colour.
function colourShare(page, rgb) {
  return page.evaluate((want) => {
    const source = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const ctx = copy.getContext('2d');
    ctx.drawImage(source, 0, 0);
    const px = ctx.getImageData(0, 0, copy.width, copy.height).data;
    let hits = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (Math.abs(px[i] - want[0]) <= 3 && Math.abs(px[i + 1] - want[1]) <= 3 && Math.abs(px[i + 2] - want[2]) <= 3) hits++;
    }
    return hits / (px.length / 4);
  }, rgb);
}

const state = (page) => page.evaluate(() => Module.switchbackState());

async function tap(page, device, x, y) {
  if (device.hasTouch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

async function waitFor(page, what, predicate, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (predicate(s)) return s;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; state ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}

// Tells the page it is hidden or shown, as switching tabs or apps does.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Hidden mid-run: the game pauses and its clock stands still; shown: it carries on.
async function checkPause(page) {
  await setHidden(page, true);
  const hidden = await state(page);
  assert.ok(hidden.paused, `hiding the page did not pause the game: ${JSON.stringify(hidden)}`);
  await page.waitForTimeout(300);
  assert.equal((await state(page)).clock, hidden.clock, 'the game clock ran while the page was hidden');
  await setHidden(page, false);
  await waitFor(page, 'the game to resume', (s) => !s.paused && s.clock > hidden.clock);
}

// Phones take the WebGL context away (memory, background); once it is back the game draws again.
async function checkContextLoss(page) {
  await page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const lose = GLctx.getExtension('WEBGL_lose_context');
    canvas.addEventListener('webglcontextrestored', resolve, { once: true });
    canvas.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 100), { once: true });
    lose.loseContext();
  }));
  // The next frames draw the path again; on a slow machine they come late, so the check waits for them.
  let share = 0;
  for (const until = Date.now() + 15000; share <= 0.02 && Date.now() < until;) {
    await page.waitForTimeout(100);
    share = await colourShare(page, START_COLOUR);
  }
  assert.ok(share > 0.02, `after a lost context the path covers ${(share * 100).toFixed(2)}% of the canvas`);
}

// Once loaded, the page opens with no network, saved data and all.
async function checkOffline(page, bestScore) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  try {
    await page.reload();
    await page.waitForFunction(() => performance.getEntriesByName('switchback-first-frame').length > 0);
    assert.equal((await state(page)).bestScore, bestScore, 'offline: the best score is missing');
  } finally {
    await page.context().setOffline(false);
  }
}

// The rate button opens the store page in a new tab; the game's tab stays.
async function checkStorePage(page, device) {
  const menu = await waitFor(page, 'the menu', (s) => s.rateButton && s.rateButton.shown);
  const opened = page.context().waitForEvent('page', { timeout: 10000 });
  await tap(page, device, menu.rateButton.x, menu.rateButton.y);
  const tab = await opened;
  assert.notEqual(tab, page);
  await tab.close();
}

const audioStates = (page) => page.evaluate(() => switchbackAudioContexts().map((a) => a.state));

async function playOnce(page, device) {
  const menu = await waitFor(page, 'the menu', (s) => s.playButton && s.playButton.shown);
  assert.equal(menu.score, 0);
  await tap(page, device, menu.playButton.x, menu.playButton.y);
  await waitFor(page, 'the run to start', (s) => s.playState !== 'MAINMENU');
  const audio = await audioStates(page);
  // Headless chromium lets sound start without a gesture, so this shows only that it is on after one.
  assert.deepEqual(audio, ['running'], 'sound is not on after the first taps');
  await checkPause(page);
  // Open screen, clear of every button: the game's tap.
  const { width, height } = device.viewport;
  let s = await state(page);
  for (let i = 0; i < 40 && s.score === 0 && !s.isDead; i++) {
    await tap(page, device, width / 2, height * 0.42);
    await page.waitForTimeout(100);
    s = await state(page);
  }
  assert.ok(s.score > 0, `the score label did not rise: ${JSON.stringify(s)}`);
  // Quick taps turn the ball back and forth until it leaves the path.
  for (let i = 0; i < 200 && !s.isDead; i++) {
    await tap(page, device, width / 2, height * 0.42);
    await page.waitForTimeout(150);
    s = await state(page);
  }
  assert.ok(s.isDead, `the run did not end: ${JSON.stringify(s)}`);
  assert.ok(await page.evaluate(() => window.vibrations) > 0, 'the end of the run did not vibrate');
  await page.waitForTimeout(100);  // the frame after the save hands it to IndexedDB
  await page.waitForFunction(() => !Module.switchbackSaving());
  return s;
}

async function checkDevice(executablePath, url, device) {
  const { page, close } = await browser.openDevice(executablePath, device);
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  // Counts vibrations where the browser has a motor to drive, as a phone does.
  await page.addInitScript(() => {
    window.vibrations = 0;
    navigator.vibrate = () => ++window.vibrations > 0;
  });
  try {
    const firstFrameMs = await browser.loadGame(page, url);
    const share = await colourShare(page, START_COLOUR);
    assert.ok(share > 0.02, `${device.name}: path start colour covers ${(share * 100).toFixed(2)}% of the canvas`);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, devicePixelRatio]);
    assert.equal(size[0], Math.round(device.viewport.width * device.deviceScaleFactor),
                 `${device.name}: the canvas is not drawn at the device pixel ratio`);
    await checkContextLoss(page);
    await checkStorePage(page, device);
    const ended = await playOnce(page, device);
    assert.ok(ended.bestScore >= ended.score && ended.bestScore > 0);
    await page.reload();
    await page.waitForFunction(() => performance.getEntriesByName('switchback-first-frame').length > 0);
    const reloaded = await state(page);
    assert.equal(reloaded.bestScore, ended.bestScore, `${device.name}: the best score was not kept`);
    await checkOffline(page, ended.bestScore);
    assert.deepEqual(errors, [], `${device.name}: the console shows errors`);
    console.log(`ok ${device.name}: first frame ${firstFrameMs.toFixed(0)} ms after navigation, ` +
                `score ${ended.score}, best ${reloaded.bestScore} kept over a reload and offline`);
  } finally {
    await close();
  }
}

async function main() {
  const folder = process.argv[2];
  if (!folder || !fs.existsSync(path.join(folder, 'switchback.wasm')))
    skipOrFail(`no page in ${folder || '(none given)'}: build it with make web`);
  const executablePath = browser.findChromium();
  if (!executablePath) skipOrFail('no chromium on PATH');
  const { server, url } = await browser.startServer(folder);
  try {
    for (const device of [browser.PHONE, browser.DESKTOP]) {
      try {
        await checkDevice(executablePath, url, device);
      } catch (err) {
        if (/Failed to launch|Browser closed|executable doesn't exist/i.test(err.message))
          skipOrFail(`chromium cannot start here: ${err.message.split('\n')[0]}`);
        throw err;
      }
    }
  } finally {
    server.close();
  }
}

main().catch((err) => {
  console.error(`FAIL: ${err.stack || err}`);
  process.exit(1);
});
