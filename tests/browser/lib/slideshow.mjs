// Makes slideshows with the real program: solid-colour pictures in a fresh
// folder, then `skivora` run on them, as a user would.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { blocksPng } from './png.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const PROGRAM = process.env.SKIVORA_PROGRAM || path.join(ROOT, 'build/bin/skivora');

// Distinct colours, far enough apart to tell in a screenshot.
const PALETTE = [
  [220, 40, 40], [40, 170, 70], [50, 90, 230], [230, 200, 40], [200, 60, 200], [40, 200, 210],
  [240, 130, 30], [130, 80, 40], [150, 220, 90], [250, 250, 250], [120, 120, 250], [250, 150, 170],
];
export function colour(i) {
  return PALETTE[i % PALETTE.length];
}

// Bytes of `text` in code page 932, the way the Windows program gets names.
let cp932 = null;
export function cp932Bytes(text) {
  if (!cp932) {
    cp932 = new Map();
    const decoder = new TextDecoder('shift_jis', { fatal: true });
    for (const lead of [...range(0x81, 0x9f), ...range(0xe0, 0xfc)]) {
      for (const trail of [...range(0x40, 0x7e), ...range(0x80, 0xfc)]) {
        try {
          const char = decoder.decode(Uint8Array.of(lead, trail));
          if (!cp932.has(char)) cp932.set(char, [lead, trail]);
        } catch {}
      }
    }
  }
  const bytes = [];
  for (const char of text) {
    if (char.codePointAt(0) < 0x80) bytes.push(char.codePointAt(0));
    else if (cp932.has(char)) bytes.push(...cp932.get(char));
    else throw new Error(`${char} has no code page 932 form`);
  }
  return Buffer.from(bytes);
}

// Runs the program once on arguments given as raw bytes: xargs hands them
// over unchanged (-x: all of them to one run, or none).
function runWithBytes(program, args, env, cwd) {
  execFileSync('xargs', ['-0', '-x', program], {
    input: Buffer.concat(args.flatMap((a) => [Buffer.from(a), Buffer.from([0])])),
    env: { ...process.env, ...env },
    cwd,
  });
}

function range(first, last) {
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

// A scratch area for one test file, removed by cleanup().
export class Workshop {
  constructor() {
    this.base = fs.mkdtempSync(path.join(os.tmpdir(), 'skivora-browser-'));
    this.serial = 0;
  }

  cleanup() {
    fs.rmSync(this.base, { recursive: true, force: true });
  }

  // Writes the entries into a new folder and runs the program on them (or
  // on `list`, names in that folder, when given).  An entry is a picture
  // { name, size: [w, h], colour } or { name, size, blocks } (see blocksPng),
  // a file { name, bytes } or { name, link: path }, a { name, folder: true }
  // or a { name, missing: true }.  A name is a string, or a Buffer for bytes that are not UTF-8.
  // With set 'shift_jis' the program sees the names as code-page-932 bytes
  // and fills the Shift_JIS template set, as the Windows program does; the
  // pictures stay under their Unicode names, which is how the browser on
  // Windows finds them.
  make(pictures, { set = 'utf-8', list, copies = false } = {}) {
    const dir = path.join(this.base, `show${++this.serial}`);
    fs.mkdirSync(dir);
    const at = (name) => (Buffer.isBuffer(name) ? Buffer.concat([Buffer.from(dir + '/'), name]) : path.join(dir, name));
    for (const p of pictures) {
      if (p.folder) fs.mkdirSync(at(p.name));
      else if (p.bytes) fs.writeFileSync(at(p.name), p.bytes);
      else if (p.link) fs.symlinkSync(p.link, at(p.name));
      else if (!p.missing) fs.writeFileSync(at(p.name), blocksPng(...(p.size || [64, 48]), p.blocks || [[p.colour]]));
    }
    const program = copies ? PROGRAM : this.plainProgram();
    if (list) {
      execFileSync(program, list, { cwd: dir });
    } else if (set === 'utf-8') {
      runWithBytes(program, pictures.map((p) => at(p.name)), {}, dir);
    } else if (set === 'shift_jis') {
      const { program, env } = this.shiftJisProgram();
      runWithBytes(program, pictures.map((p) => Buffer.concat([Buffer.from(dir + '/'), cp932Bytes(p.name)])), env, dir);
    } else {
      throw new Error(`no template set ${set}`);
    }
    return { dir, url: pathToFileURL(path.join(dir, 'frame.html')).href, pictures };
  }

  // A copy of the program whose template folder asks for no small copies
  // (no sizes.txt): the slideshows of the tests that are not about the
  // copies, which the page then looks for and does not find, as with such a
  // template folder.  make(..., { copies: true }) runs the program as built,
  // whose default templates ask for them.
  plainProgram() {
    if (this.plain) return this.plain;
    const bin = path.join(this.base, 'plain-bin');
    fs.mkdirSync(path.join(bin, 'template'), { recursive: true });
    fs.copyFileSync(fs.realpathSync(PROGRAM), path.join(bin, 'skivora'));
    fs.chmodSync(path.join(bin, 'skivora'), 0o755);
    const templates = path.join(path.dirname(fs.realpathSync(PROGRAM)), 'template');
    for (const name of ['frame.html', 'ss.js', 'nav.html']) {
      fs.copyFileSync(path.join(templates, name), path.join(bin, 'template', name));
    }
    this.plain = path.join(bin, 'skivora');
    return this.plain;
  }

  // A copy of the program with the Shift_JIS template set beside it, made by
  // the build's own template step, and a Shift_JIS locale for it to run in
  // (that is where it learns the lead bytes).
  shiftJisProgram() {
    if (this.sjis) return this.sjis;
    const bin = path.join(this.base, 'sjis-bin');
    fs.mkdirSync(path.join(bin, 'template'), { recursive: true });
    fs.copyFileSync(fs.realpathSync(PROGRAM), path.join(bin, 'skivora'));
    fs.chmodSync(path.join(bin, 'skivora'), 0o755);
    for (const name of ['frame.html', 'ss.js', 'nav.html']) {
      execFileSync('cmake', [
        `-DIN=${path.join(ROOT, 'template', name)}`,
        `-DOUT=${path.join(bin, 'template', name)}`,
        '-DENCODING=shift_jis',
        '-P', path.join(ROOT, 'cmake/Templates.cmake'),
      ]);
    }
    const locales = path.join(this.base, 'locales');
    fs.mkdirSync(locales);
    try {
      // -c: glibc calls this charmap not ASCII-compatible (0x5C) and exits 1.
      execFileSync('localedef', ['-c', '-f', 'SHIFT_JIS', '-i', 'ja_JP', path.join(locales, 'ja_JP.SJIS')],
        { stdio: 'pipe' });
    } catch (e) {
      if (!fs.existsSync(path.join(locales, 'ja_JP.SJIS', 'LC_CTYPE'))) throw e;
    }
    this.sjis = {
      program: path.join(bin, 'skivora'),
      env: { LOCPATH: locales, LC_ALL: 'ja_JP.SJIS' },
    };
    return this.sjis;
  }
}
