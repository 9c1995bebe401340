// One way to drive the page in each browser engine the tests play it in: chromium through
// playwright-core, WebKitGTK through its W3C WebDriver (WebKitWebDriver) and Firefox ESR through
// Marionette, all of them Debian's. Each driver evaluates a function in the page, taps a point of
// it with the engine's own input events (touch where the engine takes it, else the mouse), reloads
// it and closes. Only chromium can take the page offline.
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const browser = require('./browser.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function onPath(name) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
  } catch {
    return null;
  }
}

// A function and its argument as a WebDriver script.
const script = (fn) => `return (${fn.toString()})(arguments[0]);`;

// A tap as W3C input actions.
function tapActions(x, y, pointerType) {
  return [{
    type: 'pointer', id: 'finger', parameters: { pointerType },
    actions: [{ type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport' },
              { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 30 }, { type: 'pointerUp', button: 0 }],
  }];
}

async function openChromium(device) {
  const executablePath = browser.findChromium();
  if (!executablePath) return null;
  const { page, close } = await browser.openDevice(executablePath, device);
  return {
    engine: 'chromium', page,
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    tap: (x, y) => (device.hasTouch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
    reload: () => page.reload(),
    setOffline: (offline) => page.context().setOffline(offline),
    close,
  };
}

// The W3C WebDriver commands a driver needs, over any transport: send(method, path, body).
function webDriver(engine, send, pointerType, close) {
  const value = (r) => {
    if (r && r.error) throw new Error(`${engine}: ${r.error}: ${r.message}`);
    return r ? r.value : undefined;
  };
  const driver = {
    engine,
    goto: async (url) => value(await send('POST', 'url', { url })),
    evaluate: async (fn, arg) => value(await send('POST', 'execute/sync', { script: script(fn), args: [arg === undefined ? null : arg] })),
    tap: async (x, y) => {
      try {
        value(await send('POST', 'actions', { actions: tapActions(x, y, pointerType) }));
      } catch (err) {
        if (pointerType === 'mouse') throw err;
        pointerType = 'mouse';  // an engine without touch input on this desktop: the mouse taps
        return driver.tap(x, y);
      }
      return value(await send('DELETE', 'actions'));
    },
    reload: async () => value(await send('POST', 'refresh', {})),
    setOffline: null,
    close,
  };
  return driver;
}

async function openWebKit(device) {
  const driverPath = onPath('WebKitWebDriver');
  const miniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser']
    .find((f) => fs.existsSync(f));
  if (!driverPath || !miniBrowser) return null;
  const port = 4400 + Math.floor(Math.random() * 500);
  const child = spawn(driverPath, [`--port=${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, url, body) => {
    const r = await fetch(base + url, { method, headers: { 'Content-Type': 'application/json' },
                                        body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    return j.value && j.value.error ? j.value : j;
  };
  let created;
  for (let i = 0; i < 600 && !created; i++) {  // the driver's port opens late on a slow machine
    await sleep(100);
    created = await call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } }).catch(() => null);
  }
  if (!created || created.error) {
    child.kill();
    throw new Error(`WebKitWebDriver gave no session: ${JSON.stringify(created)}`);
  }
  const id = created.value.sessionId;
  await call('POST', `/session/${id}/window/rect`, { width: device.viewport.width, height: device.viewport.height });
  const send = (method, what, body) => call(method, `/session/${id}/${what}`, body);
  return webDriver('webkit', send, 'touch', async () => {
    await call('DELETE', `/session/${id}`).catch(() => {});
    child.kill();
  });
}

// Marionette frames each message as "<length>:<json>"; commands are [0, id, name, parameters].
function marionette(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let buffer = Buffer.alloc(0);
    let greeted = false;
    let next = 1;
    const waiting = new Map();
    socket.on('error', reject);
    socket.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (;;) {
        const colon = buffer.indexOf(':');
        if (colon < 0) return;
        const length = Number(buffer.subarray(0, colon).toString());
        if (buffer.length < colon + 1 + length) return;
        const message = JSON.parse(buffer.subarray(colon + 1, colon + 1 + length).toString());
        buffer = buffer.subarray(colon + 1 + length);
        if (!greeted) {
          greeted = true;
          resolve({
            command: (name, parameters) => new Promise((done) => {
              const id = next++;
              waiting.set(id, done);
              const text = JSON.stringify([0, id, name, parameters || {}]);
              socket.write(`${Buffer.byteLength(text)}:${text}`);
            }),
            end: () => socket.destroy(),
          });
        } else if (Array.isArray(message) && waiting.has(message[1])) {
          waiting.get(message[1])(message[2] ? { error: message[2].error, message: message[2].message } : { value: (message[3] || {}).value !== undefined ? message[3].value : message[3] });
          waiting.delete(message[1]);
        }
      }
    });
  });
}

async function openFirefox(device) {
  const firefox = onPath('firefox-esr') || onPath('firefox');
  if (!firefox) return null;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'switchback-firefox-'));
  const port = 2900 + Math.floor(Math.random() * 500);
  // WebGL on a software rasteriser is off unless forced; the rest keeps a test profile quiet.
  fs.writeFileSync(path.join(profile, 'user.js'), [
    ['webgl.force-enabled', true], ['marionette.port', port], ['browser.shell.checkDefaultBrowser', false],
    ['datareporting.policy.dataSubmissionEnabled', false], ['browser.startup.homepage_override.mstone', '"ignore"'],
    ['app.update.enabled', false], ['toolkit.telemetry.reportingpolicy.firstRun', false],
  ].map(([k, v]) => `user_pref("${k}", ${v});`).join('\n'));
  const child = spawn(firefox, ['--marionette', '--no-remote', '--profile', profile,
                                '--width', String(device.viewport.width), '--height', String(device.viewport.height)],
                      { stdio: 'ignore' });
  let link;
  for (let i = 0; i < 300 && !link; i++) {  // a fresh profile starts slowly on a slow machine
    await sleep(200);
    link = await marionette(port).catch(() => null);
  }
  if (!link) {
    child.kill();
    throw new Error('Firefox did not open Marionette');
  }
  const session = await link.command('WebDriver:NewSession', { capabilities: {} });
  if (session.error) throw new Error(`Firefox gave no session: ${session.message}`);
  const names = { 'POST url': 'WebDriver:Navigate', 'POST execute/sync': 'WebDriver:ExecuteScript',
                  'POST actions': 'WebDriver:PerformActions', 'DELETE actions': 'WebDriver:ReleaseActions',
                  'POST refresh': 'WebDriver:Refresh' };
  const send = (method, what, body) => link.command(names[`${method} ${what}`], body);
  return webDriver('firefox', send, 'touch', async () => {
    await link.command('Marionette:Quit', { flags: ['eForceQuit'] }).catch(() => {});
    link.end();
    child.kill();
    await sleep(500);
    fs.rmSync(profile, { recursive: true, force: true });
  });
}

const OPENERS = { chromium: openChromium, webkit: openWebKit, firefox: openFirefox };

module.exports = { OPENERS, sleep };
