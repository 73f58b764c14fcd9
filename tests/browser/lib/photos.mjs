// Many distinct 12-megapixel JPEGs, made quickly for the page's figures.
//
// A few bases are painted once (ImageMagick) and encoded once (cjpeg) with a
// restart marker after every row of blocks, which makes each row of blocks
// a piece of the file that decodes on its own.  Every photo is then a stack
// of bands, each band's rows taken byte for byte from one of the bases: a
// photo costs a file write, not an encoding, and no two photos are alike
// (the bands' choice of base spells out the photo's number).  The bases
// share their size, quality and tables, so that their headers are the same.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const BASES = 6;
const BAND_ROWS = 8; // rows of blocks (16 pixels each) in a band
const RECIPE = 'bands of 6 bases, 4000x3000, quality 90, v1';

// The parts of a baseline JPEG with a restart marker after every row of
// blocks: its header (up to the scan's data) and each row's data.
function split(bytes) {
  let at = 2;
  while (bytes[at] === 0xff && bytes[at + 1] !== 0xda) at += 2 + bytes.readUInt16BE(at + 2);
  const start = at + 2 + bytes.readUInt16BE(at + 2);
  const rows = [];
  let from = start;
  for (let i = start; i < bytes.length - 1; i++) {
    if (bytes[i] !== 0xff) continue;
    const marker = bytes[i + 1];
    if (marker >= 0xd0 && marker <= 0xd9) {
      rows.push(bytes.subarray(from, i));
      from = i + 2;
      if (marker === 0xd9) break;
    }
    i++;
  }
  return { header: bytes.subarray(0, start), rows };
}

const run = (command, args) => new Promise((resolve, reject) => {
  execFile(command, args, (error) => (error ? reject(error) : resolve()));
});

async function paintBase(dir, seed, width, height) {
  const file = path.join(dir, `base${seed}.jpg`);
  if (fs.existsSync(file)) return file;
  // Clouds kept clear of black and white, then noise, so that a file holds
  // about as much as a photo of that size does (3 to 4 MB).
  const ppm = `${file}.ppm`;
  await run('convert', ['-size', '500x375', '-seed', String(seed), 'plasma:', '-resize', `${width}x${height}!`,
    '+level', '25%,90%', '-attenuate', '0.4', '+noise', 'Gaussian', ppm]);
  await run('cjpeg', ['-quality', '90', '-restart', '1', '-outfile', `${file}.tmp`, ppm]);
  fs.rmSync(ppm);
  fs.renameSync(`${file}.tmp`, file);
  return file;
}

// Makes `count` photos in `dir` (kept across runs) and returns their names.
export async function makePhotos(dir, count, { width = 4000, height = 3000 } = {}) {
  fs.mkdirSync(dir, { recursive: true });
  const names = Array.from({ length: count }, (_, i) => `photo${String(i + 1).padStart(5, '0')}.jpg`);
  const stamp = path.join(dir, 'made.txt');
  const made = fs.existsSync(stamp) ? fs.readFileSync(stamp, 'utf8').split('\n') : [];
  if (made[0] === RECIPE && Number(made[1]) >= count) return names;

  const started = Date.now();
  // Two at a time, one for each core of a small machine.
  const files = [];
  for (let i = 0; i < BASES; i += 2) {
    files.push(...await Promise.all([i + 1, i + 2].map((seed) => paintBase(dir, seed, width, height))));
  }
  const bases = files.map((file) => split(fs.readFileSync(file)));
  const painted = Date.now();
  for (const base of bases) {
    if (!base.header.equals(bases[0].header) || base.rows.length !== bases[0].rows.length) {
      throw new Error('the bases differ in their headers');
    }
  }
  const rows = bases[0].rows.length;
  for (let i = 0; i < count; i++) {
    // The photo's number in base-6 digits picks the first bands' bases.
    const digits = Array.from({ length: 5 }, (_, d) => Math.floor(i / BASES ** d) % BASES);
    const parts = [bases[0].header];
    for (let r = 0; r < rows; r++) {
      const band = Math.floor(r / BAND_ROWS);
      parts.push(bases[(digits[band % digits.length] + band) % BASES].rows[r]);
      parts.push(Buffer.from(r < rows - 1 ? [0xff, 0xd0 + (r % 8)] : [0xff, 0xd9]));
    }
    fs.writeFileSync(path.join(dir, names[i]), Buffer.concat(parts));
  }
  fs.writeFileSync(stamp, `${RECIPE}\n${count}\n`);
  console.error(`made ${count} photos of ${width} x ${height} in ${((Date.now() - started) / 1000).toFixed(1)} s `
    + `(painting the ${BASES} bases: ${((painted - started) / 1000).toFixed(1)} s)`);
  return names;
}
