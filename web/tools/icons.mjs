// The home-screen icon, drawn by code like the game's own sprites: a snowball on the night sky, as a PNG.
import { deflateSync } from 'node:zlib';
import { writeFileSync } from 'node:fs';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

export function iconPixels(size) {
  const px = Buffer.alloc(size * size * 4);
  const disc = (x, y, cx, cy, r) => Math.max(0, Math.min(1, (r - Math.hypot(x - cx, y - cy)) + 0.5));
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const u = (x + 0.5) * 512 / size, v = (y + 0.5) * 512 / size;
      let rgb = [0x1b, 0x2a, 0x41];
      const mix = (c, a) => { rgb = rgb.map((k, i) => k + (c[i] - k) * a); };
      mix([0x7f, 0xc8, 0xff], disc(u, v, 150, 180, 60));
      mix([0xf4, 0xf8, 0xff], disc(u, v, 300, 300, 150));
      mix([0xdc, 0xe8, 0xf7], disc(u, v, 255, 250, 40));
      mix([0xdc, 0xe8, 0xf7], disc(u, v, 345, 340, 28));
      const o = (y * size + x) * 4;
      px[o] = rgb[0]; px[o + 1] = rgb[1]; px[o + 2] = rgb[2]; px[o + 3] = 255;
    }
  }
  return px;
}

export function writeIcon(path, size) {
  const px = iconPixels(size);
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) px.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; header[9] = 6;  // 8 bits, RGBA
  const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
  writeFileSync(path, png);
}
