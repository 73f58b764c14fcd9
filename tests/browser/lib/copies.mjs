// The small copies beside a slideshow that its page reads instead of the
// originals where they are enough: small/tile/NAME.jpg for the overview
// and small/screen/NAME.jpg for the stage, NAME being the entry's name as
// the page stores it.  Skivora writes them when the template folder's
// sizes.txt asks; until then makeCopies makes them as the program does
// (long side at most the size, never enlarged, quality 85, 4:2:0, no
// metadata, the copy's time set to the original's), so that the figures
// and tests need not wait for it.  markedCopy writes a copy that does not
// look like its original, so that a screenshot tells which one was drawn.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// The sizes of the default sizes.txt, which the page's SMALL names too.
export const SIZES = { tile: 400, screen: 2048 };

export function copyPath(dir, kind, name) {
  return path.join(dir, 'small', kind, `${name}.jpg`);
}

const run = (command, args, input) => new Promise((resolve, reject) => {
  const child = execFile(command, args, { encoding: 'buffer', maxBuffer: 1 << 30 }, (error, stdout) => {
    if (error) reject(error);
    else resolve(stdout);
  });
  if (input) child.stdin.end(input);
});

// Writes `bytes` as the file `file`, whole or not at all.
function writeWhole(file, bytes) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(`${file}.tmp`, bytes);
  fs.renameSync(`${file}.tmp`, file);
}

// One copy of `source` with its long side at most `size`: the JPEG decoder
// scales down by eighths first (-define jpeg:size), then ImageMagick to
// the exact size.
async function scaledCopy(source, size) {
  return run('convert', [`-define`, `jpeg:size=${size}x${size}`, source, '-auto-orient',
    '-thumbnail', `${size}x${size}>`, '-quality', '85', '-sampling-factor', '2x2', '-strip', 'jpg:-']);
}

// Makes the copies of the entries `names` of the slideshow in `dir` that
// are missing or older than their originals, `jobs` at a time.  Returns
// how many were made.
export async function makeCopies(dir, names, { kinds = ['tile', 'screen'], sizes = SIZES, jobs = 2 } = {}) {
  const work = [];
  for (const name of names) {
    const source = path.join(dir, name);
    const time = fs.statSync(source).mtime;
    for (const kind of kinds) {
      const file = copyPath(dir, kind, name);
      if (fs.existsSync(file) && fs.statSync(file).mtime.getTime() === time.getTime()) continue;
      work.push({ source, file, size: sizes[kind], time });
    }
  }
  let next = 0;
  const worker = async () => {
    while (next < work.length) {
      const { source, file, size, time } = work[next++];
      writeWhole(file, await scaledCopy(source, size));
      fs.utimesSync(file, time, time);
    }
  };
  await Promise.all(Array.from({ length: jobs }, worker));
  return work.length;
}

// A copy of entry `name` in `dir` that is `size` [w, h] of one colour (or
// `bytes` as they are, such as a copy that cannot be read).
export async function markedCopy(dir, kind, name, { size, colour, bytes }) {
  if (!bytes) {
    const [width, height] = size;
    const pixels = Buffer.alloc(width * height * 3);
    for (let i = 0; i < pixels.length; i += 3) pixels.set(colour, i);
    const ppm = Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), pixels]);
    bytes = await run('cjpeg', ['-quality', '95'], ppm);
  }
  writeWhole(copyPath(dir, kind, name), bytes);
}
