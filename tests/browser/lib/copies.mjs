// The small copies beside a slideshow that its page reads instead of the
// originals where they are enough: small/tile/NAME.jpg for the overview
// and small/screen/NAME.jpg for the stage, NAME being the entry's name as
// the page stores it.  Skivora writes them when the template folder's
// sizes.txt asks; makeCopies has the program make them.  markedCopy writes
// a copy that does not look like its original, so that a screenshot tells
// which one was drawn.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { PROGRAM } from './slideshow.mjs';

export function copyPath(dir, kind, name) {
  return path.join(dir, 'small', kind, `${name}.jpg`);
}

const run = (command, args, input, cwd) => new Promise((resolve, reject) => {
  const child = execFile(command, args, { encoding: 'buffer', maxBuffer: 1 << 30, cwd }, (error, stdout) => {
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

// Makes the copies of the entries `names` of the folder `dir` that are
// missing or older than their originals, as the program does it: a run of
// the program as built (its default templates ask for copies) on those
// names, which also writes a slideshow of them into `dir`.  Returns how many
// pictures had no up-to-date tile copy before.
export async function makeCopies(dir, names) {
  const stale = names.filter((name) => {
    const file = copyPath(dir, 'tile', name);
    return !fs.existsSync(file) || fs.statSync(file).mtimeMs !== fs.statSync(path.join(dir, name)).mtimeMs;
  }).length;
  if (stale) await run(PROGRAM, names, null, dir);
  return stale;
}

// A JPEG of `size` [w, h] in one colour.
export function solidJpeg(size, colour) {
  const [width, height] = size;
  const pixels = Buffer.alloc(width * height * 3);
  for (let i = 0; i < pixels.length; i += 3) pixels.set(colour, i);
  const ppm = Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), pixels]);
  return run('cjpeg', ['-quality', '95'], ppm);
}

// A copy of entry `name` in `dir` that is `size` [w, h] of one colour (or
// `bytes` as they are, such as a copy that cannot be read).
export async function markedCopy(dir, kind, name, { size, colour, bytes }) {
  writeWhole(copyPath(dir, kind, name), bytes || (await solidJpeg(size, colour)));
}
