// Starts the installed chromium (never a downloaded one) on a fresh profile, and serves the page to it.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../../web/serve.js');

const FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'];

const PHONE = { name: 'phone', viewport: { width: 412, height: 915 }, hasTouch: true, isMobile: true,
                deviceScaleFactor: 2.6 };
const DESKTOP = { name: 'desktop', viewport: { width: 1280, height: 800 }, hasTouch: false, isMobile: false,
                  deviceScaleFactor: 1 };

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this name
    }
  }
  return null;
}

function startServer(folder) {
  return new Promise((resolve) => serve(folder, 0, (server, url) => resolve({ server, url })));
}

// A persistent context on a new folder: a fresh --user-data-dir whose IndexedDB lasts across reloads.
async function openDevice(executablePath, device) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'switchback-profile-'));
  const args = [...FLAGS];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, args, viewport: device.viewport, hasTouch: device.hasTouch,
    isMobile: device.isMobile, deviceScaleFactor: device.deviceScaleFactor,
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, page: context.pages()[0] || (await context.newPage()), close };
}

// Loads the page and waits for the game's first drawn frame; returns ms from navigation to it.
async function loadGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('switchback-first-frame').length > 0, null,
                             { timeout: 30000 });
  return page.evaluate(() => performance.getEntriesByName('switchback-first-frame')[0].startTime);
}

module.exports = { PHONE, DESKTOP, findChromium, startServer, openDevice, loadGame };
