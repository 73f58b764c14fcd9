// Just enough PNG for the tests: solid-colour pictures to show, and the
// browsers' screenshots to read pixels from.
import fs from 'node:fs';
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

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
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A width x height picture of one colour [r, g, b].
export function solidPng(width, height, colour) {
  return blocksPng(width, height, [[colour]]);
}

// A width x height picture cut into equal blocks, blocks[row][column] being
// each block's colour: a picture whose parts can be told apart on screen.
// A colour [r, g, b, a] with an alpha makes the picture a transparent one.
export function blocksPng(width, height, blocks) {
  const alpha = blocks.some((colours) => colours.some((c) => c.length === 4));
  const channels = alpha ? 4 : 3;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per sample
  header[9] = alpha ? 6 : 2; // RGBA or RGB
  const rows = blocks.map((colours) => {
    const row = Buffer.alloc(1 + width * channels);
    for (let x = 0; x < width; x++) {
      const [r, g, b, a = 255] = colours[Math.floor((x * colours.length) / width)];
      row.set(alpha ? [r, g, b, a] : [r, g, b], 1 + x * channels);
    }
    return row;
  });
  const raw = Buffer.concat(Array.from({ length: height }, (_, y) => rows[Math.floor((y * rows.length) / height)]));
  return Buffer.concat([
    SIGNATURE,
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The same picture (RGB blocks only) written to a file a band of rows at a
// time, for pictures too large to hold whole (a 16000 x 16000 one is 768 MB
// of pixels).  With `noise`, each sample is off its block's colour by up to
// that much, at random, as in a photo: the file is then nearly as large as
// its pixels, and as slow to decode as a photo's.
export async function writeBlocksPng(file, width, height, blocks, { noise = 0 } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  let seed = 12345;
  const random = () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed >> 16;
  };
  // Noisy rows come from a pool, each row longer than zlib's window, so
  // that none compresses against another.
  const rows = blocks.map((colours) => Array.from({ length: noise ? 31 : 1 }, () => {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const colour = colours[Math.floor((x * colours.length) / width)];
      for (let k = 0; k < 3; k++) {
        row[1 + x * 3 + k] = noise ? Math.max(0, Math.min(255, colour[k] + (random() % (2 * noise + 1)) - noise)) : colour[k];
      }
    }
    return row;
  }));
  const fd = fs.openSync(file, 'w');
  try {
    fs.writeSync(fd, Buffer.concat([SIGNATURE, chunk('IHDR', header)]));
    const deflate = zlib.createDeflate({ level: 1 });
    deflate.on('data', (data) => fs.writeSync(fd, chunk('IDAT', data)));
    const done = new Promise((resolve, reject) => deflate.on('end', resolve).on('error', reject));
    for (let y = 0; y < height; y += 256) {
      const band = [];
      for (let i = y; i < Math.min(height, y + 256); i++) {
        const pool = rows[Math.floor((i * rows.length) / height)];
        band.push(pool[i % pool.length]);
      }
      if (!deflate.write(Buffer.concat(band))) await new Promise((resolve) => deflate.once('drain', resolve));
    }
    deflate.end();
    await done;
    fs.writeSync(fd, chunk('IEND', Buffer.alloc(0)));
  } finally {
    fs.closeSync(fd);
  }
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what browsers write).
export function decodePng(file) {
  const bytes = Buffer.from(file);
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG');
  let width, height, channels;
  const idat = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error(`unsupported PNG colour type ${data[9]}`);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  return {
    width,
    height,
    pixel(x, y) {
      const at = Math.round(y) * stride + Math.round(x) * channels;
      return [pixels[at], pixels[at + 1], pixels[at + 2]];
    },
  };
}
