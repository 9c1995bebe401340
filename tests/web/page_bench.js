// The page's weight and start-up: bytes a player downloads (gzipped, as a static host serves them)
// and milliseconds from navigation to the first drawn frame in headless chromium (median of 7 loads,
// fresh profile, so nothing comes from a cache).
// Usage: node page_bench.js <page folder>
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const browser = require('./browser.js');

const LOADS = 7;

function sizes(folder) {
  const rows = fs.readdirSync(folder).filter((f) => fs.statSync(path.join(folder, f)).isFile()).map((f) => {
    const bytes = fs.readFileSync(path.join(folder, f));
    return { file: f, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  return rows.sort((a, b) => b.gzip - a.gzip);
}

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function firstFrames(folder) {
  const executablePath = browser.findChromium();
  if (!executablePath) throw new Error('no chromium on PATH');
  const { server, url } = await browser.startServer(folder);
  const times = [];
  try {
    for (let i = 0; i < LOADS; i++) {
      const { page, close } = await browser.openDevice(executablePath, browser.PHONE);
      try {
        times.push(await browser.loadGame(page, url));
      } finally {
        await close();
      }
    }
  } finally {
    server.close();
  }
  return times;
}

async function main() {
  const folder = process.argv[2];
  if (!folder || !fs.existsSync(path.join(folder, 'switchback.wasm'))) {
    console.error('usage: node page_bench.js <page folder>   (build it first: make web)');
    process.exit(2);
  }
  const rows = sizes(folder);
  for (const r of rows) console.log(`${r.file.padEnd(24)} ${kb(r.raw).padStart(10)} ${kb(r.gzip).padStart(10)} gzipped`);
  const total = rows.reduce((sum, r) => sum + r.gzip, 0);
  console.log(`${'page total'.padEnd(24)} ${''.padStart(10)} ${kb(total).padStart(10)} gzipped`);
  const times = await firstFrames(folder);
  console.log(`first frame after navigation (phone, ${LOADS} loads): median ${median(times).toFixed(0)} ms, ` +
              `min ${Math.min(...times).toFixed(0)} ms, max ${Math.max(...times).toFixed(0)} ms`);
}

main().catch((err) => {
  console.error(err.stack || err);
  process.exit(1);
});
