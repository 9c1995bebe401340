// Cuts a TrueType font down to the glyphs the game's atlas holds: printable ASCII, Latin-1 and
// Latin Extended-A.
// Usage: node tools/font_subset.js <in.ttf> <out.ttf>
// Glyph numbers stay as they are, so cmap, hmtx, kern and GPOS are copied untouched and every kept
// glyph draws and spaces exactly as before; the outlines of all other glyphs are emptied, and the
// tables a rasteriser without hinting never reads are dropped.
'use strict';
const fs = require('fs');

const KEEP = ['cmap', 'head', 'hhea', 'hmtx', 'maxp', 'loca', 'glyf', 'kern', 'GPOS', 'GDEF', 'OS/2'];
// Code point ranges, inclusive; the same as the atlas bakes (engine/glyph_set.h).
const RANGES = [[32, 126], [160, 383]];

function tables(font) {
  const count = font.readUInt16BE(4);
  const out = {};
  for (let i = 0; i < count; i++) {
    const at = 12 + 16 * i;
    const tag = font.toString('latin1', at, at + 4);
    out[tag] = font.subarray(font.readUInt32BE(at + 8), font.readUInt32BE(at + 8) + font.readUInt32BE(at + 12));
  }
  return out;
}

// Glyph of a code point through the Windows Unicode BMP (format 4) subtable; 0 when unmapped.
function cmapLookup(cmap, code) {
  const count = cmap.readUInt16BE(2);
  for (let i = 0; i < count; i++) {
    const platform = cmap.readUInt16BE(4 + 8 * i);
    const encoding = cmap.readUInt16BE(6 + 8 * i);
    const sub = cmap.readUInt32BE(8 + 8 * i);
    if (platform !== 3 || encoding !== 1 || cmap.readUInt16BE(sub) !== 4) continue;
    const segments = cmap.readUInt16BE(sub + 6) / 2;
    const ends = sub + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const ranges = deltas + 2 * segments;
    for (let s = 0; s < segments; s++) {
      if (code > cmap.readUInt16BE(ends + 2 * s)) continue;
      const start = cmap.readUInt16BE(starts + 2 * s);
      if (code < start) return 0;
      const delta = cmap.readInt16BE(deltas + 2 * s);
      const range = cmap.readUInt16BE(ranges + 2 * s);
      if (range === 0) return (code + delta) & 0xffff;
      const glyph = cmap.readUInt16BE(ranges + 2 * s + range + 2 * (code - start));
      return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
    }
    return 0;
  }
  throw new Error('the font has no Windows Unicode (format 4) cmap');
}

function glyphSpans(head, maxp, loca) {
  const glyphs = maxp.readUInt16BE(4);
  const long = head.readInt16BE(50) === 1;
  const at = (i) => (long ? loca.readUInt32BE(4 * i) : 2 * loca.readUInt16BE(2 * i));
  return Array.from({ length: glyphs }, (_, i) => [at(i), at(i + 1)]);
}

// The glyphs a composite glyph is built from.
function components(glyph) {
  const out = [];
  if (glyph.length < 10 || glyph.readInt16BE(0) >= 0) return out;
  let at = 10;
  for (;;) {
    const flags = glyph.readUInt16BE(at);
    out.push(glyph.readUInt16BE(at + 2));
    at += 4 + (flags & 0x1 ? 4 : 2) + (flags & 0x8 ? 2 : 0) + (flags & 0x40 ? 4 : 0) + (flags & 0x80 ? 8 : 0);
    if (!(flags & 0x20)) return out;
  }
}

function subset(font) {
  const t = tables(font);
  for (const need of ['cmap', 'head', 'hhea', 'hmtx', 'maxp', 'loca', 'glyf'])
    if (!t[need]) throw new Error(`the font has no ${need} table`);
  const spans = glyphSpans(t.head, t.maxp, t.loca);
  const keep = new Set([0]);
  const pending = [];
  for (const [first, last] of RANGES) for (let c = first; c <= last; c++) pending.push(cmapLookup(t.cmap, c));
  while (pending.length) {
    const g = pending.pop();
    if (keep.has(g) && g !== 0) continue;
    keep.add(g);
    const [a, b] = spans[g];
    pending.push(...components(t.glyf.subarray(a, b)).filter((c) => !keep.has(c)));
  }
  const parts = [];
  const loca = Buffer.alloc(4 * (spans.length + 1));
  let size = 0;
  spans.forEach(([a, b], g) => {
    loca.writeUInt32BE(size, 4 * g);
    if (!keep.has(g)) return;
    const bytes = t.glyf.subarray(a, b);
    const padded = Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);
    parts.push(padded);
    size += padded.length;
  });
  loca.writeUInt32BE(size, 4 * spans.length);
  const head = Buffer.from(t.head);
  head.writeInt16BE(1, 50);  // long loca offsets
  head.writeUInt32BE(0, 8);  // checksum adjustment: recomputed below
  const out = { ...t, head, loca, glyf: Buffer.concat(parts) };
  return write(Object.fromEntries(KEEP.filter((k) => out[k]).map((k) => [k, out[k]])), font.readUInt32BE(0));
}

function checksum(bytes) {
  const padded = Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + padded.readUInt32BE(i)) >>> 0;
  return sum;
}

function write(byTag, version) {
  const tags = Object.keys(byTag).sort();
  const count = tags.length;
  const power = 2 ** Math.floor(Math.log2(count));
  const header = Buffer.alloc(12 + 16 * count);
  header.writeUInt32BE(version, 0);
  header.writeUInt16BE(count, 4);
  header.writeUInt16BE(power * 16, 6);
  header.writeUInt16BE(Math.log2(power), 8);
  header.writeUInt16BE(count * 16 - power * 16, 10);
  const bodies = [];
  let offset = header.length;
  tags.forEach((tag, i) => {
    const body = byTag[tag];
    header.write(tag.padEnd(4), 12 + 16 * i, 'latin1');
    header.writeUInt32BE(checksum(body), 16 + 16 * i);
    header.writeUInt32BE(offset, 20 + 16 * i);
    header.writeUInt32BE(body.length, 24 + 16 * i);
    const padded = Buffer.concat([body, Buffer.alloc((4 - (body.length % 4)) % 4)]);
    bodies.push(padded);
    offset += padded.length;
  });
  const file = Buffer.concat([header, ...bodies]);
  const headAt = header.readUInt32BE(20 + 16 * tags.indexOf('head'));
  file.writeUInt32BE((0xb1b0afba - checksum(file)) >>> 0, headAt + 8);
  return file;
}

if (require.main === module) {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) {
    console.error('usage: node tools/font_subset.js <in.ttf> <out.ttf>');
    process.exit(2);
  }
  try {
    fs.writeFileSync(output, subset(fs.readFileSync(input)));
  } catch (err) {
    console.error(`font_subset: ${input}: ${err.message}`);
    process.exit(1);
  }
}

module.exports = { subset };
