// Watching a ranked run on the page: headless chromium as a phone, against a switchback-server of the
// test's own holding one verified run. A tap on its GLOBAL row fetches it with the browser's fetch and
// plays it in the game's view to the score the server ranked; Escape returns to the card as it was;
// with the server gone, a run not fetched before is said plainly not to come.
// Usage: node watch_test.js <page folder> <switchback-server> <switchback>. Exit 77: skipped (never in CI).
'use strict';
const fs = require('fs');
const path = require('path');
const assert = require('assert/strict');
const { execFileSync } = require('child_process');

const { skipOrFail, loadBrowser } = require('./skip.js');

const browser = loadBrowser();
const { OPENERS, sleep } = require('./drivers.js');
const { board, waitFor, shown, load, configure, answerAdvert, withBoard, run } = require('./board_server.js');

// A bot's run, keyed and signed as an installation of its own, sent under `name`: the shortest
// of `tries`, so that watching it to its end takes seconds. Its run id.
function submitRun(game, url, folder, name, tries) {
  const player = path.join(folder, name);
  fs.mkdirSync(player);
  let shortest = null;
  for (let seed = 1; seed <= tries; seed++) {
    const run = path.join(folder, `${name}-${seed}.replay`);
    const summary = execFileSync(game, ['sim', '--signed', '--data-dir', player, '--bot', 'human', '--until-dead',
                                        '--seed', String(seed), '--record', run], { stdio: ['ignore', 'pipe', 'ignore'] });
    const score = JSON.parse(summary.toString().trim().split('\n').pop()).score;
    if (!shortest || score < shortest.score) shortest = { run, score };
  }
  const answer = execFileSync(game, ['submit', shortest.run, '--server', url, '--data-dir', player, '--name', name]);
  return JSON.parse(answer.toString()).id;
}

async function openCard(driver, rows) {
  await waitFor(driver, 'the board from the server', (b) => b.top.length === rows, 20000, board);
  await answerAdvert(driver);
  const s = await waitFor(driver, 'the SCORES button', (x) => shown(x.scoresButton));
  await driver.tap(s.scoresButton.x, s.scoresButton.y);
  return waitFor(driver, 'the card with its GLOBAL rows', (x) => x.card && x.card.shown && x.card.globalRows.length === rows);
}

async function main() {
  const [folder, serverPath, game] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'switchback.wasm'))) skipOrFail(`no page in ${folder || '(none given)'}: build it with make web`);
  if (!serverPath || !fs.existsSync(serverPath)) skipOrFail(`no switchback-server at ${serverPath || '(none given)'}`);
  if (!game || !fs.existsSync(game)) skipOrFail(`no switchback at ${game || '(none given)'}`);
  await withBoard(browser, folder, serverPath, 'watch', async ({ url, boardServer, scratch, open }) => {
    const id = submitRun(game, boardServer.url, scratch, 'Ann', 8);
    const other = submitRun(game, boardServer.url, scratch, 'Bea', 1);
    // Generous, and over as soon as both are decided: the server re-plays each on a slow machine too.
    for (let i = 0; i < 1200 && !(boardServer.verdicts.has(id) && boardServer.verdicts.has(other)); i++) await sleep(100);
    const driver = await open(OPENERS.chromium, browser.PHONE);
    if (!driver) skipOrFail('chromium is not installed');
    await load(driver, url);
    await configure(driver, boardServer.url);
    for (const run of [id, other]) assert.match(boardServer.verdicts.get(run) || '', /^verified/, `${run}: ${boardServer.verdicts.get(run)}`);
    const scoreOf = (run) => Number(/^verified (\d+)/.exec(boardServer.verdicts.get(run))[1]);
    const ranked = scoreOf(id);

    let card = await openCard(driver, 2);
    const before = card.card.said;
    const rank = ranked < scoreOf(other) ? 1 : 0;  // Ann's row: the board is best first, ties to the first sent
    const row = card.card.globalRows[rank];
    await driver.tap(row.x, row.y);
    const first = await waitFor(driver, "Ann's run in the game's view", (x) => x.watching && x.watching.player === 'Ann');
    const watched = await waitFor(driver, 'the run to its end', (x) => x.watching && x.watching.finished, 120000);
    assert.equal(watched.watching.score, ranked, 'the run plays to the score the server ranked');
    assert.ok(first.watching.score < ranked, 'the score counts up as the run plays');

    await driver.page.keyboard.press('Escape');
    card = await waitFor(driver, 'the card again', (x) => !x.watching && x.card.shown);
    assert.equal(card.card.said, before, 'the card is as it was');

    // A run watched before comes from the browser's cache (the server lets it keep replays); one
    // never fetched needs the server.
    boardServer.stop();
    const unfetched = card.card.globalRows[1 - rank];
    await driver.tap(unfetched.x, unfetched.y);
    card = await waitFor(driver, 'the card to say why', (x) => x.card.said !== before && !/^Loading/.test(x.card.said));
    assert.equal(card.card.said, 'The leaderboard server cannot be reached');
    assert.ok(!card.watching);
    console.log(`ok: Ann's run (${id.slice(0, 8)}) fetched by the page and watched to ${ranked}; ` +
                `Escape back to the card; "${card.card.said}" for another with the server gone`);
  });
}

run(main);
