// A private X screen (Xvfb, no network) whose pixels are read straight from
// its frame buffer, which Xvfb keeps in a file (-fbdir).  Reading it costs
// the browser nothing and shows what is on screen, where a browser's own
// screenshot may first decode every picture in view (Firefox's does), and
// so would hide a page's slowness.  The pointer rests in the middle of the
// screen: keep windows out of there, or it hovers over the page.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export async function startScreen(width, height) {
  const dir = fs.mkdtempSync(path.join(fs.existsSync('/dev/shm') ? '/dev/shm' : os.tmpdir(), 'skivora-screen-'));
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-fbdir', dir,
    '-nolisten', 'tcp', '-noreset', '-nocursor'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  // Not left behind when the script ends early.
  const end = () => {
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  process.on('exit', end);
  const file = fs.openSync(path.join(dir, 'Xvfb_screen0'), 'r');
  // The file is an XWD dump: a header, a colour map, then the pixels as
  // blue, green, red and a spare byte (this server's byte order).
  const head = Buffer.alloc(100);
  fs.readSync(file, head, 0, 100, 0);
  const field = (i) => head.readUInt32BE(i * 4);
  const [stride, offset] = [field(12), field(0) + field(19) * 12];
  if (field(4) !== width || field(5) !== height || field(11) !== 32 || field(7) !== 0) {
    throw new Error('an unexpected frame buffer layout');
  }
  const one = Buffer.alloc(4);
  return {
    display: `:${number}`,
    width,
    height,
    // The colour of a pixel on screen now, read by itself: a page's worth
    // of points costs far less than a copy of the screen.
    pixel(x, y) {
      fs.readSync(file, one, 0, 4, offset + Math.round(y) * stride + Math.round(x) * 4);
      return [one[2], one[1], one[0]];
    },
    // The whole screen now.
    grab() {
      const pixels = Buffer.allocUnsafe(stride * height);
      fs.readSync(file, pixels, 0, pixels.length, offset);
      return {
        width,
        height,
        pixel(x, y) {
          const at = Math.round(y) * stride + Math.round(x) * 4;
          return [pixels[at + 2], pixels[at + 1], pixels[at]];
        },
      };
    },
    close() {
      process.off('exit', end);
      fs.closeSync(file);
      end();
    },
  };
}
