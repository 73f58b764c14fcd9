// What a person does with a generated slideshow and what they should see,
// run against one browser (see chromium.test.mjs and firefox.test.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { profileDir } from './lib/browsers.mjs';
import { createRequire } from 'node:module';
import { serve } from './lib/server.mjs';
import { animatedGif } from './lib/gif.mjs';
import { colour, cp932Bytes, Workshop } from './lib/slideshow.mjs';
import { markedCopy, solidJpeg } from './lib/copies.mjs';

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const BACKGROUND = [17, 17, 17];
// The page's blue: the progress line while playing, and the marks of the
// chosen and the current tile in the overview.
const BLUE = [122, 183, 255];
// An overview tile around a letterboxed picture.
const TILE = [30, 30, 30];
// The buttons' names for screen readers; the test browsers prefer Japanese.
const LABEL = {
  prev: '\u524D\u3078',
  next: '\u6B21\u3078',
  play: '\u518D\u751F',
  pause: '\u4E00\u6642\u505C\u6B62',
  overview: '\u4E00\u89A7',
  fullscreen: '\u5168\u753B\u9762',
  leaveFullscreen: '\u5168\u753B\u9762\u3092\u7D42\u4E86',
};

// Names a file system allows that mean something in a URL, in HTML or in a
// script string; the first one also lands in frame.html's title.  The last
// is a character outside the BMP whose second half is \uDC80, the form in
// which bytes that are not UTF-8 reach the page.
const HOSTILE = [
  '<img src=x onerror=alert(1)> & <!--<script>.png',
  'a#b.png',
  'why?x=1&y=2.png',
  '100% %41 %s %%.png',
  'Tom &amp; Jerry\'s.png',
  'say "hi" \\ back.png',
  '  spaced  out  .png',
  '\u5915\u713C\u3051 \u306E\u7A7A.png',
  'line\nbreak\ttab.png',
  '\u{10480} \u{1F600}.png',
];

// document.title reads with runs of white space as one space.
const asTitle = (text) => text.replace(/[\t\n\f\r ]+/g, ' ').trim();

function pictures(names, size) {
  return names.map((name, i) => ({ name, colour: colour(i), size }));
}

// 3 x 3 colour blocks: a picture whose parts can be told apart, zoomed in.
const BLOCKS = [[0, 1, 2], [3, 4, 5], [6, 7, 8]].map((row) => row.map(colour));

async function eventually(check, what, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (e) {
      if (Date.now() > end) throw new Error(`${what}: ${e.message}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

function assertColour(actual, expected, where) {
  const off = Math.max(...actual.map((v, i) => Math.abs(v - expected[i])));
  assert.ok(off <= 10, `${where}: colour ${actual} is not ${expected}`);
}

function assertNear(actual, expected, what, within = 2) {
  assert.ok(Math.abs(actual - expected) <= within, `${what}: ${actual} is not ${expected}`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the page shows: counter, name line, title, address, where the
// picture area and the picture are, and which layers are up.
function readState(page) {
  return page.evaluate(() => {
    const rect = (e) => {
      if (!e) return null;
      const { x, y, width, height } = e.getBoundingClientRect();
      return { x, y, width, height };
    };
    const shown = (id) => !document.getElementById(id).hidden;
    return {
      counter: document.getElementById('counter').textContent,
      name: document.getElementById('name').textContent,
      title: document.title,
      hash: location.hash,
      fullscreen: document.fullscreenElement !== null,
      stage: rect(document.getElementById('stage')),
      picture: rect(document.querySelector('#stage > .picture.shown')),
      overview: shown('overview'),
      help: shown('help'),
      spinner: shown('spinner'),
    };
  });
}

// The message on the stage in place of a picture, or null.
function problemText(page) {
  return page.evaluate(() => {
    const p = document.getElementById('problem');
    return p.hidden ? null : p.textContent;
  });
}

// What the page says in place of a picture, by why (the test browsers
// prefer Japanese).
const SAYS = {
  cannotShow: '\u8868\u793A\u3067\u304D\u307E\u305B\u3093: ',
  notFound: '\u898B\u3064\u304B\u308A\u307E\u305B\u3093: ',
  couldNotLoad: '\u8AAD\u307F\u8FBC\u3081\u307E\u305B\u3093\u3067\u3057\u305F: ',
  late: '\u6642\u9593\u5185\u306B\u8AAD\u307F\u8FBC\u3081\u307E\u305B\u3093\u3067\u3057\u305F: ',
};

// Drops the browser's reports of answers the test's server gave on purpose
// (a 404, a dropped connection, a request cut as the server closes) from a
// page's problems, now and until the page closes.
function expectFailedRequests(target) {
  target.failedExpected = true;
  target.problems.splice(0, Infinity, ...target.problems.filter((p) => !/Failed to load resource/.test(p)));
}

// A picture's address in the page's address: its name's bytes (UTF-8, or
// the bytes themselves for a name that is not), each escaped as %XX but
// letters, digits and -_.!~*'(); a name of digits alone has its first digit
// escaped, as a number is a position; the second picture of a name is
// name:2, and so on.
function addressOf(name, copy = 1) {
  const bytes = Buffer.isBuffer(name) ? name : Buffer.from(name, 'utf8');
  let address = [...bytes].map((b) => (/[A-Za-z0-9\-_.!~*'()]/.test(String.fromCharCode(b)) ? String.fromCharCode(b)
    : `%${b.toString(16).toUpperCase().padStart(2, '0')}`)).join('');
  if (/^[0-9]+$/.test(address)) address = `%3${address}`;
  return copy > 1 ? `${address}:${copy}` : address;
}

// Waits until picture `index` (from 0) of `show` is on screen.
async function expectPicture(page, show, index) {
  const { name, shown = name, colour: want } = show.pictures[index];
  const position = `${index + 1} / ${show.pictures.length}`;
  return eventually(async () => {
    const state = await readState(page);
    assert.equal(state.counter, position);
    assert.equal(state.name, shown);
    assert.equal(state.title, asTitle(`${shown} (${position})`));
    const copy = show.pictures.slice(0, index + 1).filter((p) => String(p.name) === String(name)).length;
    assert.equal(state.hash, `#${addressOf(name, copy)}`);
    assertColour(await page.colourAt(...centre(state.stage)), want, 'centre');
    return state;
  }, `picture ${position} (${JSON.stringify(shown)})`);
}

// Waits until the bar has a button of that name (the bar comes a moment
// after the first picture).
function expectButton(page, name) {
  return eventually(async () => assert.ok(await page.hasButton(name)), `a button named ${name}`);
}

// The buttons' icons, each as points of its 24 x 24 drawing that are lit
// and points that are dark, chosen where it differs from the icon it
// takes turns with: the triangle and the two bars, the corners pointing
// out and the corners pointing in.
const ICON = {
  play: { lit: [[12, 12], [15, 12], [10, 9]], dark: [[16, 7], [16, 17], [5, 12]] },
  pause: { lit: [[8, 12], [16, 7], [16, 17]], dark: [[12, 12], [12, 7], [12, 17]] },
  fullscreen: { lit: [[5, 5], [19, 5], [5, 19], [19, 19]], dark: [[9, 9], [15, 9], [9, 15], [15, 15]] },
  leaveFullscreen: { lit: [[9, 9], [15, 9], [9, 15], [15, 15]], dark: [[5, 5], [19, 5], [5, 19], [19, 19]] },
};

// Waits until the button of that name shows that icon on screen.
function expectIcon(page, name, icon) {
  return eventually(async () => {
    const box = await page.buttonBox(name);
    const shot = await page.screenshot();
    // nav.html draws an icon 0.6 times the button's height, in its middle.
    const side = box.height * 0.6;
    const at = ([u, v]) => [box.x + box.width / 2 + (u / 24 - 0.5) * side, box.y + box.height / 2 + (v / 24 - 0.5) * side];
    // The icon is near white, the button dark grey.  A lit point is the
    // brightest pixel there and around it (the strokes are thin).
    const light = ([x, y]) => Math.min(...shot.pixel(x, y));
    const lit = ([x, y]) => Math.max(...[-1, 0, 1].flatMap((dx) => [-1, 0, 1].map((dy) => light([x + dx, y + dy]))));
    for (const point of icon.lit) assert.ok(lit(at(point)) >= 150, `lit at ${point}: ${lit(at(point))}`);
    for (const point of icon.dark) assert.ok(light(at(point)) <= 100, `dark at ${point}: ${light(at(point))}`);
  }, `the icon of the button ${name}`);
}

// The centre of a rectangle.
const centre = ({ x, y, width, height }) => [x + width / 2, y + height / 2];

// The colour seen in the middle of the bar, across from the stage's centre.
async function barColour(page) {
  const { stage } = await readState(page);
  const bar = await page.evaluate(() => {
    const box = document.getElementById('bar').getBoundingClientRect();
    return box.y + box.height / 2;
  });
  return page.colourAt(stage.x + stage.width / 2, bar);
}

// The interval as the page shows it.
const INTERVAL_SHOWN = (seconds) => `\u8868\u793A\u9593\u9694 ${seconds} \u79D2`;

// Stands in for the Screen Wake Lock API and notes what the page asks of
// it: `wakeLog` in the page, and `wakeLocks`, the locks handed out.
const WAKE_LOCK_STUB = `window.wakeLog = []; window.wakeLocks = [];
  Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true, get: () => ({
    request(type) {
      wakeLog.push('request ' + type);
      const lock = new EventTarget();
      lock.released = false;
      lock.release = async () => {
        wakeLog.push('release');
        lock.released = true;
        lock.dispatchEvent(new Event('release'));
      };
      wakeLocks.push(lock);
      return Promise.resolve(lock);
    },
  }) });`;

// Keeps, in the page, when the counter changed and to what.
function logCounter(page) {
  return page.evaluate(() => {
    window.counterLog = [];
    new MutationObserver(() => window.counterLog.push({
      counter: document.getElementById('counter').textContent,
      at: performance.now(),
    })).observe(document.getElementById('counter'), { childList: true, characterData: true, subtree: true });
  });
}

// The positions shown since logCounter, each with how long it stayed
// (the last one: so far).
async function stays(page) {
  const log = await page.evaluate(() => [...window.counterLog, { at: performance.now() }]);
  return log.slice(0, -1).map((e, i) => ({ counter: e.counter, ms: log[i + 1].at - e.at }));
}

// A short video clip of one colour, recorded by the browser itself.
function recordClip(page, seconds, [r, g, b]) {
  return page.evaluate(async ({ seconds, fill }) => {
    const canvas = Object.assign(document.createElement('canvas'), { width: 160, height: 120 });
    const draw = canvas.getContext('2d');
    const recorder = new MediaRecorder(canvas.captureStream(30), { mimeType: 'video/webm' });
    const parts = [];
    recorder.ondataavailable = (e) => parts.push(e.data);
    const stopped = new Promise((resolve) => { recorder.onstop = resolve; });
    recorder.start();
    const end = performance.now() + seconds * 1000;
    for (let frame = 0; performance.now() < end; frame++) {
      draw.fillStyle = fill;
      draw.fillRect(0, 0, 160, 120);
      draw.fillStyle = frame % 2 ? '#000' : '#fff';
      draw.fillRect(0, 0, 2, 2);
      await new Promise((resolve) => setTimeout(resolve, 33));
    }
    recorder.stop();
    await stopped;
    return Array.from(new Uint8Array(await new Blob(parts).arrayBuffer()));
  }, { seconds, fill: `rgb(${r}, ${g}, ${b})` }).then((bytes) => Buffer.from(bytes));
}

export function slideshowTests(launch) {
  const workshop = new Workshop();
  let browser;
  let show;
  let page;

  before(async () => {
    browser = await launch(profileDir(workshop.base, 'browser'));
    // As large as photos, so that they fill the window.
    show = workshop.make(pictures(['one.png', 'two.png', 'three.png', 'four.png'], [1280, 960]));
  });
  after(async () => {
    await browser?.close();
    workshop.cleanup();
  });
  afterEach(() => closePage());

  // Closes the test's page; it must have had no problems.  A neighbour
  // fetched in advance may report a missing file after the test's last
  // look, even while the page closes: filter once it is shut.
  async function closePage() {
    if (!page) return;
    const closing = page;
    page = null;
    await closing.close();
    if (closing.missingExpected) expectMissingFiles(closing);
    if (closing.failedExpected) expectFailedRequests(closing);
    assert.deepEqual(closing.problems, [], 'the page had problems');
  }

  async function open(target, query = '', options = {}) {
    // A second page in one test: the first one's problems count too.
    await closePage();
    page = await browser.open(target.url + query, options);
    return page;
  }

  // Drops the browser's own report of files the test left out on purpose,
  // now and until the page closes.
  function expectMissingFiles(target = page) {
    target.missingExpected = true;
    target.problems.splice(0, Infinity,
      ...target.problems.filter((p) => !/Failed to load resource: net::ERR_FILE_NOT_FOUND/.test(p)));
  }

  describe('turning pages', () => {
    it('walks through the pictures with the keys and wraps at both ends', async () => {
      await open(show);
      await expectPicture(page, show, 0);
      const steps = [
        ['ArrowRight', 1], ['PageDown', 2], ['ArrowDown', 3], ['ArrowRight', 0],
        ['ArrowLeft', 3], ['PageUp', 2], ['ArrowUp', 1], ['End', 3], ['Home', 0], ['Backspace', 3],
      ];
      for (const [key, index] of steps) {
        await page.press(key);
        await expectPicture(page, show, index);
      }
    });

    it('turns pages by buttons, clicks and swipes, and keys work wherever the user clicked', async () => {
      await open(show);
      const { stage } = await expectPicture(page, show, 0);
      const y = stage.y + stage.height / 2;
      const left = stage.x + stage.width * 0.2;
      const right = stage.x + stage.width * 0.8;

      await page.clickButton(LABEL.next);
      await expectPicture(page, show, 1);
      await page.press('ArrowRight'); // the focus is in the button bar now
      await expectPicture(page, show, 2);
      await page.clickButton(LABEL.prev);
      await expectPicture(page, show, 1);

      await page.click(right, y);
      await expectPicture(page, show, 2);
      await page.press('ArrowRight'); // and back on the picture
      await expectPicture(page, show, 3);
      await page.click(left, y);
      await expectPicture(page, show, 2);

      await page.drag([right, y], [left, y + 20]); // a swipe to the left
      await expectPicture(page, show, 3);
      await page.drag([left, y], [right, y]);
      await expectPicture(page, show, 2);
      await page.touch([[[right, y], [left, y - 20]]]); // and with a finger
      await expectPicture(page, show, 3);
      await page.touch([[[left, y], [right, y]]]);
      await expectPicture(page, show, 2);
    });

    it('steps from the picture asked for, past one that never comes, by key, button and swipe', async () => {
      const own = workshop.make(pictures(['a.png', 'b.png', 'hangs.png', 'd.png', 'e.png', 'f.png']));
      const server = await serve(own.dir);
      server.hold((name) => name === 'hangs.png');
      try {
        await open({ ...own, url: server.url });
        const { stage } = await expectPicture(page, own, 0);
        // Three presses: the third picture on.
        for (let i = 0; i < 3; i++) await page.press('ArrowRight');
        await expectPicture(page, own, 3);
        await page.press('ArrowLeft');
        await eventually(async () => assert.equal((await readState(page)).spinner, true), 'waiting for it');
        await page.clickButton(LABEL.next);
        await expectPicture(page, own, 3);
        await page.press('ArrowLeft');
        await eventually(async () => assert.equal((await readState(page)).spinner, true), 'waiting again');
        const y = stage.y + stage.height / 2;
        await page.drag([stage.x + stage.width * 0.8, y], [stage.x + stage.width * 0.2, y]);
        await expectPicture(page, own, 3);
        expectFailedRequests(page);
      } finally {
        await server.close();
      }
    });

    it('names the picture in the address, so that a link opens it also in a slideshow made again', async () => {
      const names = ['IMG_0041.png', 'IMG_0042.png', 'IMG_0043.png', '7', 'IMG_0041.png', '\u5915\u713C\u3051 #2.png'];
      const list = pictures(names);
      list[4].colour = list[0].colour; // one file, named twice
      const first = workshop.make(list);
      await open(first);
      for (let i = 0; i < names.length; i++) {
        if (i) await page.press('ArrowRight');
        await expectPicture(page, first, i); // the address names each as it comes
      }
      const link = page.url().replace(/^.*#/, '#');
      assert.equal(link, '#%E5%A4%95%E7%84%BC%E3%81%91%20%232.png');
      // The second picture of a name: a reload stays on it.
      await page.press('ArrowLeft');
      await expectPicture(page, first, 4);
      assert.ok(page.url().endsWith('#IMG_0041.png:2'), page.url());
      await page.reload();
      await expectPicture(page, first, 4);

      // The slideshow made again with a picture added in front, another
      // left out: the links still open the pictures they name, and old
      // links by number still open that position.
      const again = workshop.make(pictures(['IMG_0040.png', 'IMG_0041.png', 'IMG_0043.png', '7', names[5]]));
      const notice = () => page.evaluate(() => {
        const n = document.getElementById('notice');
        return n.hidden ? null : n.textContent;
      });
      for (const [address, index] of [[link, 4], ['#IMG_0043.png', 2], ['#%37', 3], ['#2', 1], ['#img_0043.png', 0]]) {
        await open(again, address);
        await expectPicture(page, again, index);
        if (address !== '#img_0043.png') assert.equal(await notice(), null, `no note for ${address}`);
      }
      // A name this slideshow lacks opens the picture after it in name
      // order, and says so.
      await open(again, '#IMG_0042.png');
      await expectPicture(page, again, 2);
      assert.equal(await notice(), '\u300CIMG_0042.png\u300D\u306F\u3053\u306E\u30B9\u30E9\u30A4\u30C9\u30B7\u30E7\u30FC\u306B\u3042\u308A\u307E\u305B\u3093\u3002\u300CIMG_0043.png\u300D\u3092\u8868\u793A\u3057\u307E\u3059');
      await open(again, '#IMG_0099.png', { languages: ['en'] });
      await expectPicture(page, again, 2);
      assert.equal(await notice(), '\u201CIMG_0099.png\u201D is not in this slideshow: showing \u201CIMG_0043.png\u201D');

      // Back and forward: a link followed in the page is a history entry,
      // a step is not (it changes the entry's address).
      await page.evaluate(() => { location.hash = '#IMG_0040.png'; });
      await expectPicture(page, again, 0);
      await page.press('ArrowRight');
      await expectPicture(page, again, 1);
      await page.evaluate(() => history.back());
      await expectPicture(page, again, 2);
      await page.evaluate(() => history.forward());
      await expectPicture(page, again, 1);
    });

    it('keeps its place in the address, without a history entry per picture', async () => {
      await open(show, '#3');
      await expectPicture(page, show, 2);
      const entries = await page.evaluate(() => history.length);
      await page.press('ArrowRight');
      await expectPicture(page, show, 3);
      assert.equal(await page.evaluate(() => history.length), entries);
      assert.ok(page.url().endsWith('/frame.html#four.png'), page.url());
      await page.reload();
      await expectPicture(page, show, 3);
      // Typed into the address bar: a picture, or the first one for anything else.
      for (const [hash, index] of [['#2', 1], ['#0', 0], ['#3', 2], ['#5', 0], ['#4', 3], ['#x', 0]]) {
        await page.evaluate((h) => { location.hash = h; }, hash);
        await expectPicture(page, show, index);
      }
      await open(show, '#99');
      await expectPicture(page, show, 0);
    });
  });

  describe('the picture on screen', () => {
    it('fits each picture to the window without distortion, and enlarges only a drawing without a size', async () => {
      const [r, g, b] = colour(3);
      const shapes = workshop.make([
        { name: 'wide.png', size: [1920, 480], colour: colour(0) },
        { name: 'tall.png', size: [300, 1200], colour: colour(1) },
        { name: 'tiny.png', size: [8, 6], colour: colour(2) },
        // A viewBox and no width or height: as large as the window allows.
        {
          name: 'drawing.svg', size: [160, 100], scalable: true, colour: colour(3),
          bytes: Buffer.from(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 100">
            <rect width="160" height="100" fill="rgb(${r}, ${g}, ${b})"/></svg>`),
        },
      ]);
      await open(shapes);
      for (let i = 0; i < shapes.pictures.length; i++) {
        if (i) await page.press('ArrowRight');
        const { stage } = await expectPicture(page, shapes, i);
        const [w, h] = shapes.pictures[i].size;
        const scale = Math.min(stage.width / w, stage.height / h, shapes.pictures[i].scalable ? Infinity : 1);
        const shown = { width: w * scale, height: h * scale };
        const [cx, cy] = centre(stage);
        const shot = await page.screenshot();
        const edge = Math.min(3, shown.width / 4);
        const inside = [[cx - shown.width / 2 + edge, cy], [cx + shown.width / 2 - edge, cy],
          [cx, cy - shown.height / 2 + edge], [cx, cy + shown.height / 2 - edge]];
        for (const [x, y] of inside) assertColour(shot.pixel(x, y), shapes.pictures[i].colour, `inside ${x},${y}`);
        const outside = [[cx - shown.width / 2 - 3, cy], [cx + shown.width / 2 + 3, cy],
          [cx, cy - shown.height / 2 - 3], [cx, cy + shown.height / 2 + 3]]
          .filter(([x, y]) => x > stage.x && x < stage.x + stage.width && y > stage.y && y < stage.y + stage.height);
        for (const [x, y] of outside) assertColour(shot.pixel(x, y), BACKGROUND, `beside ${x},${y}`);
      }
    });

    it('has the next and the previous picture ready before they are shown', async () => {
      const own = workshop.make(pictures(['first.png', 'second.png', 'third.png', 'fourth.png']));
      await open(own, '#2');
      await expectPicture(page, own, 1);
      await sleep(500);
      // Gone from the disk: only copies fetched in advance can still be shown.
      fs.rmSync(path.join(own.dir, 'first.png'));
      fs.rmSync(path.join(own.dir, 'third.png'));
      await page.press('ArrowRight');
      await expectPicture(page, own, 2);
      await page.press('ArrowLeft');
      await page.press('ArrowLeft');
      await expectPicture(page, own, 0);
    });

    it('shows the clear parts of a picture on checks under its box, also in the overview', async () => {
      // A clear third, then dark artwork that would vanish into the page.
      const clear = [0, 0, 0, 0];
      const ink = [24, 24, 24];
      const own = workshop.make([
        { name: 'clear.png', size: [480, 300], blocks: [[clear, ink, ink]], colour: ink },
        { name: 'plain.png', colour: colour(1) },
      ]);
      // Across the clear part: two greys in turn, and not the page's.
      const assertChecks = (shot, from, to, y, where) => {
        const seen = new Map();
        for (let x = Math.ceil(from); x < to; x++) {
          const key = shot.pixel(x, y).join();
          seen.set(key, (seen.get(key) || 0) + 1);
        }
        const greys = [...seen].filter(([, n]) => n >= (to - from) / 4).map(([key]) => key.split(',').map(Number));
        assert.equal(greys.length, 2, `${where}: two greys in ${[...seen.keys()].join(' / ')}`);
        for (const grey of greys) {
          assert.ok(Math.max(...grey) - Math.min(...grey) <= 4, `${where}: ${grey} is grey`);
          assert.ok(grey[0] - BACKGROUND[0] >= 20, `${where}: ${grey} stands out from the page`);
        }
        assert.ok(Math.abs(greys[0][0] - greys[1][0]) >= 8, `${where}: ${greys.join(' / ')} are told apart`);
      };
      await open(own);
      const { picture } = await expectPicture(page, own, 0);
      let shot = await page.screenshot();
      const y = picture.y + picture.height / 2;
      assertChecks(shot, picture.x + 2, picture.x + picture.width / 3 - 2, y, 'the picture');
      assertColour(shot.pixel(picture.x + picture.width / 2, y), ink, 'the artwork');
      for (const [x, at] of [[picture.x - 4, y], [picture.x + picture.width + 4, y], [picture.x + 20, picture.y - 4]]) {
        assertColour(shot.pixel(x, at), BACKGROUND, `beside the picture at ${x},${at}`);
      }

      await page.press('g');
      // The whole picture in the tile, letterboxed: its clear third on
      // checks, and no checks above it, in the letterbox.  (The picture's
      // box is read each time: it is placed once the picture has come in.)
      await eventually(async () => {
        const tile = await page.evaluate(() => {
          const img = document.querySelector('.tile[data-index="0"] img');
          const { x, y, width, height } = img.getBoundingClientRect();
          return img.complete ? { x, y, width, height } : null;
        });
        assert.ok(tile, 'the tile has its picture');
        shot = await page.screenshot();
        const middle = tile.y + tile.height / 2;
        assertChecks(shot, tile.x + tile.width * 0.03, tile.x + tile.width * 0.3, middle, 'the tile');
        assertColour(shot.pixel(tile.x + tile.width / 2, middle), ink, 'the artwork in the tile');
        const cell = await page.evaluate(() => document.querySelector('.tile[data-index="0"]').getBoundingClientRect().top);
        assert.ok(tile.y - cell >= 6, `a letterbox above the picture: ${tile.y - cell}px`);
        assertColour(shot.pixel(tile.x + tile.width * 0.15, (cell + tile.y) / 2), TILE, 'the letterbox');
      }, 'checks in the tile');
    });

    it('starts an animation at its first frame each time it is shown', async () => {
      const [first, second] = [colour(2), colour(3)];
      const own = workshop.make([
        { name: 'still.png', colour: colour(0) },
        { name: 'moving.gif', bytes: animatedGif(64, 48, [{ colour: first, ms: 1500 }, { colour: second, ms: 1500 }]) },
      ]);
      await open(own);
      const { stage } = await expectPicture(page, own, 0);
      for (const time of ['first', 'again']) {
        // Loaded in advance, the animation would be in its second frame by now.
        await sleep(2000);
        await page.press('ArrowRight');
        await eventually(async () => assert.equal((await readState(page)).counter, '2 / 2'), `${time}: shown`);
        assertColour(await page.colourAt(...centre(stage)), first, `${time}: the first frame`);
        await eventually(async () => assertColour(await page.colourAt(...centre(stage)), second, 'the second frame'),
          `${time}: it moves on`, 3000);
        await page.press('ArrowLeft');
        await expectPicture(page, own, 0);
      }
    });

    it('names a picture only once it is on screen, with a spinner while it keeps the reader waiting', async () => {
      const own = workshop.make(pictures(['quick.png', 'next.png', 'slow.png', 'after.png']));
      const server = await serve(own.dir, { 'slow.png': 3000 });
      try {
        await open({ ...own, url: server.url });
        await expectPicture(page, own, 0);
        await page.press('ArrowRight');
        await expectPicture(page, own, 1);
        await page.press('ArrowRight'); // slow.png has only just been asked for
        let state = await readState(page);
        assert.equal(state.counter, '2 / 4');
        assert.equal(state.spinner, false, 'the spinner comes only after a while');
        await sleep(700);
        state = await readState(page);
        assert.equal(state.counter, '2 / 4');
        assert.equal(state.name, 'next.png');
        assert.equal(state.spinner, true, 'the spinner shows');
        assertColour(await page.colourAt(...centre(state.stage)), own.pictures[1].colour, 'old picture');
        // A second step while waiting goes on from the picture asked for,
        // past slow.png; back to it, it is shown once in.
        await page.press('ArrowRight');
        state = await expectPicture(page, own, 3);
        assert.equal(state.spinner, false);
        await page.press('ArrowLeft');
        await expectPicture(page, own, 2);
      } finally {
        await server.close();
      }
    });

    it('names no picture in the title while the one asked for is loading', async () => {
      const server = await serve(show.dir);
      server.hold((name) => name === 'four.png');
      try {
        await open({ ...show, url: server.url }, '#4', { early: true });
        // frame.html names the first picture; the page says what it waits for.
        for (let i = 0; i < 3; i++) {
          await eventually(async () => assert.equal((await readState(page)).title, '\u8AAD\u307F\u8FBC\u307F\u4E2D (4 / 4)'),
            'loading, in the title');
          await sleep(300);
        }
        server.hold(null);
        server.release('four.png');
        await expectPicture(page, show, 3);
        // Closed while the server still answers the neighbours it fetches.
        await closePage();
      } finally {
        await server.close();
      }
    });

    it('never draws the spinner over a message', async () => {
      const own = workshop.make(pictures(['gone.png', 'slow.png']));
      fs.rmSync(path.join(own.dir, 'gone.png'));
      const server = await serve(own.dir);
      server.hold((name) => name === 'slow.png');
      try {
        await open({ ...own, url: server.url }, '', { early: true });
        await eventually(async () => assert.equal(await problemText(page), `${SAYS.notFound}gone.png`), 'the message');
        await page.press('ArrowRight');
        await eventually(async () => assert.equal((await readState(page)).spinner, true), 'the spinner');
        const { message, spinner } = await page.evaluate(() => {
          const range = document.createRange();
          range.selectNodeContents(document.getElementById('problem'));
          const box = (r) => ({ x: r.x, y: r.y, width: r.width, height: r.height });
          return { message: box(range.getBoundingClientRect()), spinner: box(document.getElementById('spinner').getBoundingClientRect()) };
        });
        await eventually(async () => {
          const shot = await page.screenshot();
          // The spinner's greys and white, and the message's pink, apart.
          const grey = ([r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b) < 12 && r > 45;
          const pink = ([r, g, b]) => r - g > 30;
          let greyInMessage = 0;
          let pinkInMessage = 0;
          for (let y = message.y; y < message.y + message.height; y++) {
            for (let x = message.x; x < message.x + message.width; x++) {
              if (grey(shot.pixel(x, y))) greyInMessage++;
              if (pink(shot.pixel(x, y))) pinkInMessage++;
            }
          }
          let greyInSpinner = 0;
          for (let y = spinner.y; y < spinner.y + spinner.height; y++) {
            for (let x = spinner.x; x < spinner.x + spinner.width; x++) if (grey(shot.pixel(x, y))) greyInSpinner++;
          }
          assert.ok(pinkInMessage > 20, `the message is drawn: ${pinkInMessage}`);
          assert.equal(greyInMessage, 0, 'nothing of the spinner over the message');
          assert.ok(greyInSpinner > 20, `the spinner is drawn below it: ${greyInSpinner}`);
        }, 'the message and the spinner apart');
        server.hold(null);
        server.release('slow.png');
        await expectPicture(page, own, 1);
        expectFailedRequests(page);
      } finally {
        await server.close();
      }
    });

    it('zooms and pans with the mouse, the wheel and the keys, and turns no page while zoomed', async () => {
      // Larger than the window.
      const own = workshop.make([
        { name: 'map.png', size: [1600, 1000], blocks: BLOCKS, colour: BLOCKS[0][0] },
        { name: 'plain.png', colour: colour(9) },
      ]);
      own.pictures[0].colour = BLOCKS[1][1]; // what the centre shows
      await open(own);
      const { stage, picture: fitted } = await expectPicture(page, own, 0);
      const fit = fitted.width / 1600;
      assertNear(fit, Math.min(stage.width / 1600, stage.height / 1000), 'fitted scale', 0.01);
      // The picture point under the pointer, before and after.
      const under = (box, [x, y]) => [(x - box.x) * (1600 / box.width), (y - box.y) * (1000 / box.height)];

      const p = [stage.x + 250, stage.y + 150];
      await page.dblclick(...p);
      let { picture } = await eventually(async () => {
        const state = await readState(page);
        assertNear(state.picture.width, 1600, 'actual size');
        return state;
      }, 'double-click zooms to actual size');
      under(picture, p).forEach((v, i) => assertNear(v, under(fitted, p)[i], 'point under the pointer'));
      const [u, v] = under(picture, p);
      assertColour(await page.colourAt(...p), BLOCKS[Math.floor((v * 3) / 1000)][Math.floor((u * 3) / 1600)], 'zoomed');

      await page.drag([stage.x + 500, stage.y + 300], [stage.x + 300, stage.y + 200]);
      const panned = (await readState(page)).picture;
      assertNear(panned.x, picture.x - 200, 'panned x');
      assertNear(panned.y, picture.y - 100, 'panned y');
      await page.click(stage.x + stage.width * 0.8, stage.y + 100);
      await sleep(500);
      assert.equal((await readState(page)).counter, '1 / 2', 'a click while zoomed turns no page');

      await page.press('0');
      assertNear((await readState(page)).picture.width, fitted.width, 'fitted by 0');
      await page.press('+');
      assertNear((await readState(page)).picture.width, fitted.width * 1.25, 'zoomed in by +');
      await page.press('-');
      assertNear((await readState(page)).picture.width, fitted.width, 'zoomed out by -');

      const q = [stage.x + 700, stage.y + 300];
      await page.wheel(...q, -300);
      picture = await eventually(async () => {
        const state = await readState(page);
        assert.ok(state.picture.width > fitted.width * 1.2, `wheel zoom ${state.picture.width}`);
        return state.picture;
      }, 'the wheel zooms');
      under(picture, q).forEach((v, i) => assertNear(v, under(fitted, q)[i], 'point under the wheel', 3));

      // Zoomed, the pages still turn by Page Down and Page Up.
      await page.press('PageDown');
      await expectPicture(page, own, 1);
      await page.press('PageUp');
      assertNear((await expectPicture(page, own, 0)).picture.width, fitted.width, 'a new picture is fitted');
    });

    it('shows the actual size as one picture pixel per device pixel, also fitting no larger', async () => {
      // A screen with two device pixels to a page pixel; the screenshots
      // are in device pixels.
      const own = workshop.make([
        { name: 'large.png', size: [2400, 1600], blocks: BLOCKS, colour: BLOCKS[1][1] },
        { name: 'small.png', size: [300, 200], colour: colour(9) },
      ]);
      await open(own, '', { deviceScaleFactor: 2 });
      const { stage } = await expectPicture(page, own, 0);
      assert.equal(await page.evaluate(() => devicePixelRatio), 2);
      // The run of `want` through (x, y), in device pixels, across and down.
      const runs = (shot, [x, y], want) => {
        const is = (px, py) => Math.max(...shot.pixel(px, py).map((v, i) => Math.abs(v - want[i]))) <= 10;
        assert.ok(is(x, y), `${want} at ${x},${y}: ${shot.pixel(x, y)}`);
        let [left, right, top, bottom] = [x, x, y, y];
        while (left > 0 && is(left - 1, y)) left--;
        while (right < shot.width - 1 && is(right + 1, y)) right++;
        while (top > 0 && is(x, top - 1)) top--;
        while (bottom < shot.height - 1 && is(x, bottom + 1)) bottom++;
        return [right - left + 1, bottom - top + 1];
      };
      const middle = centre(stage).map((v) => v * 2);
      await page.dblclick(...centre(stage));
      await eventually(async () => {
        const [across, down] = runs(await page.screenshot(), middle, BLOCKS[1][1]);
        assertNear(across, 800, 'the middle block across, in device pixels');
        assertNear(down, 1600 / 3, 'the middle block down, in device pixels');
      }, 'actual size');
      await page.press('PageDown');
      await expectPicture(page, own, 1);
      const [across, down] = runs(await page.screenshot(), middle, colour(9));
      assertNear(across, 300, 'a small picture fitted, across');
      assertNear(down, 200, 'a small picture fitted, down');
    });

    it('zooms to 16 device pixels a picture pixel, each a crisp square', async () => {
      // One-pixel checks of two colours: smoothed, their edges would blur.
      const [a, b] = [colour(3), colour(2)];
      const checks = Array.from({ length: 32 }, (_, y) => Array.from({ length: 32 }, (_, x) => ((x + y) % 2 ? b : a)));
      const own = workshop.make([{ name: 'checks.png', size: [32, 32], blocks: checks, colour: a }]);
      await open(own);
      const { stage } = await eventually(async () => {
        const state = await readState(page);
        assert.equal(state.counter, '1 / 1');
        assertNear(state.picture.width, 32, 'fitted at its own size');
        return state;
      }, 'the checks');
      for (let i = 0; i < 16; i++) await page.press('+');
      const { picture } = await readState(page);
      assertNear(picture.width, 512, 'zoomed to 16 times', 0.5);
      const shot = await page.screenshot();
      const [cx, cy] = centre(stage);
      // Along a line through the checks' middle: only the two colours, in
      // runs of 16 pixels.
      const colours = (points) => points.map(([x, y]) => {
        const seen = shot.pixel(x, y);
        const off = (want) => Math.max(...seen.map((v, i) => Math.abs(v - want[i])));
        assert.ok(off(a) <= 12 || off(b) <= 12, `a crisp pixel at ${x},${y}: ${seen}`);
        return off(a) <= 12 ? 'a' : 'b';
      }).join('');
      const across = colours(Array.from({ length: 480 }, (_, i) => [picture.x + 16 + i, cy + 8]));
      const down = colours(Array.from({ length: 480 }, (_, i) => [cx + 8, picture.y + 16 + i]));
      for (const [line, seen] of [['across', across], ['down', down]]) {
        const lengths = seen.match(/a+|b+/g).map((run) => run.length);
        assert.ok(lengths.slice(1, -1).every((n) => Math.abs(n - 16) <= 1), `${line}: runs ${lengths}`);
      }
    });

    it('moves a zoomed picture by a tenth of the view with the arrows, up to its edges', async () => {
      const own = workshop.make([
        { name: 'large.png', size: [2400, 1500], blocks: BLOCKS, colour: BLOCKS[1][1] },
        { name: 'plain.png', colour: colour(9) },
      ]);
      await open(own);
      const { stage, picture: fitted } = await expectPicture(page, own, 0);
      await page.dblclick(...centre(stage));
      const start = await eventually(async () => {
        const { picture } = await readState(page);
        assertNear(picture.width, 2400, 'actual size');
        return picture;
      }, 'zoomed');
      const where = async () => (await readState(page)).picture;
      // The picture's edge between block columns `column` and the next, at
      // picture x `at`, read from the screen halfway down the stage.
      const assertEdge = async (at, column, what) => {
        const picture = await where();
        const x = picture.x + at;
        const y = stage.y + stage.height / 2;
        const row = Math.floor((y - picture.y) / 500);
        const shot = await page.screenshot();
        assertColour(shot.pixel(x - 3, y), BLOCKS[row][column], `${what}: left of the edge`);
        assertColour(shot.pixel(x + 3, y), BLOCKS[row][column + 1], `${what}: right of the edge`);
      };
      await page.press('ArrowLeft');
      let moved = await where();
      assertNear(moved.x, start.x + stage.width / 10, 'a tenth of the view to the right');
      assertNear(moved.y, start.y, 'not up or down');
      await assertEdge(800, 0, 'moved right');
      await page.press('ArrowDown');
      assertNear((await where()).y, start.y - stage.height / 10, 'a tenth of the view up');
      for (let i = 0; i < 20; i++) await page.press('ArrowLeft');
      for (let i = 0; i < 20; i++) await page.press('ArrowUp');
      moved = await where();
      assert.deepEqual([moved.x, moved.y], [stage.x, stage.y], 'stopped by the top left corner');
      await assertEdge(800, 0, 'at the left edge');
      assertColour(await page.colourAt(stage.x + 2, stage.y + 2), BLOCKS[0][0], 'the top left corner');
      for (let i = 0; i < 20; i++) await page.press('ArrowRight');
      moved = await where();
      assertNear(moved.x + moved.width, stage.x + stage.width, 'stopped by the right edge', 0.5);
      await assertEdge(1600, 1, 'at the right edge');
      assert.equal((await readState(page)).counter, '1 / 2', 'the arrows turned no page while zoomed');

      await page.press('PageDown');
      await expectPicture(page, own, 1);
      await page.press('PageUp');
      await expectPicture(page, own, 0);
      assertNear((await where()).width, fitted.width, 'fitted again');
      await page.dblclick(...centre(stage));
      await eventually(async () => assertNear((await where()).width, 2400, 'zoomed'), 'zoomed again');
      await page.press('Escape');
      assertNear((await where()).width, fitted.width, 'fitted by Esc');
      await page.press('ArrowRight');
      await expectPicture(page, own, 1);
    });
  });

  describe('overview', () => {
    it('shows every entry as a tile, names the ones that are no picture, and opens the chosen one', async () => {
      const own = workshop.make([
        { name: 'a.png', colour: colour(0) },
        { name: 'b.png', colour: colour(1) },
        { name: 'folder', folder: true },
        { name: 'notes.txt', bytes: Buffer.from('no picture') },
        { name: 'gone.png', missing: true },
        { name: 'c d.png', colour: colour(2) },
        { name: 'e.png', colour: colour(3) },
      ]);
      await open(own, '#2');
      await expectPicture(page, own, 1);
      await page.press('g');
      const tiles = () => page.evaluate(() => [...document.querySelectorAll('.tile')].map((t) => {
        const { x, y, width, height } = t.getBoundingClientRect();
        return { classes: t.className, text: t.textContent, box: { x, y, width, height } };
      }));
      const drawn = await eventually(async () => {
        const all = await tiles();
        assert.equal(all.length, 7);
        assert.deepEqual(all.map((t) => t.classes.includes('named')),
          [false, false, true, true, true, false, false]);
        assert.match(all[1].classes, /current/);
        assert.match(all[1].classes, /selected/);
        assert.equal(all[3].text, 'notes.txt');
        const shot = await page.screenshot();
        for (const [i, c] of [[0, 0], [1, 1], [5, 2], [6, 3]]) assertColour(shot.pixel(...centre(all[i].box)), colour(c), `tile ${i}`);
        // The chosen (and current) tile's marks over its picture, which
        // fills it: the ring at its sides, the line at its foot.
        const { x, y, width, height } = all[1].box;
        for (const [at, what] of [[[x + 1, y + height / 2], 'left'], [[x + width - 1, y + height / 2], 'right'],
          [[x + width / 2, y + height - 1], 'foot']]) assertColour(shot.pixel(...at), BLUE, `the mark at the ${what}`);
        return all;
      }, 'the tiles');
      assert.equal((await readState(page)).overview, true);

      await page.press('ArrowRight');
      await page.press('ArrowDown'); // past the last row: the last tile
      assert.equal((await readState(page)).name, 'e.png');
      await page.press('Enter');
      assert.equal((await expectPicture(page, own, 6)).overview, false);

      await page.clickButton(LABEL.overview);
      await eventually(async () => assert.equal((await readState(page)).overview, true), 'opened by its button');
      await page.click(...centre(drawn[5].box));
      await expectPicture(page, own, 5);
      await page.press('G');
      await page.press('Escape');
      assert.equal((await expectPicture(page, own, 5)).overview, false);
      expectMissingFiles();
    });

    it('keeps the focus in the overview while it is open, and gives it back to the button that opened it', async () => {
      await open(show, '#2');
      await expectPicture(page, show, 1);
      await expectButton(page, LABEL.overview);
      // By the keyboard alone: Tab into the bar, to its fourth button.
      for (let i = 0; i < 4; i++) await page.press('Tab');
      await page.press('Enter');
      await eventually(async () => assert.equal((await readState(page)).overview, true), 'opened by its button');
      const focus = () => page.evaluate(() => {
        const e = document.activeElement;
        return { inOverview: document.getElementById('overview').contains(e), id: e.id, label: e.getAttribute('aria-label') };
      });
      const seen = [];
      for (const shift of [false, false, false, true]) {
        if (shift) await page.keyDown('Shift');
        await page.press('Tab');
        if (shift) await page.keyUp('Shift');
        seen.push(await focus());
      }
      assert.ok(seen.every((f) => f.inOverview), `the focus stays in the overview: ${JSON.stringify(seen)}`);
      assert.deepEqual(seen.map((f) => f.id), ['close-overview', 'sheet', 'close-overview', 'sheet']);
      assert.equal(seen[0].label, '\u4E00\u89A7\u3092\u9589\u3058\u308B');
      // The tiles for a screen reader: the chosen one is the active one, the
      // one on screen is marked current.
      const marks = await page.evaluate(() => ({
        active: document.getElementById('sheet').getAttribute('aria-activedescendant'),
        current: [...document.querySelectorAll('.tile[aria-current="true"]')].map((t) => t.id),
        selected: [...document.querySelectorAll('.tile[aria-selected="true"]')].map((t) => t.id),
      }));
      assert.deepEqual(marks, { active: 'tile-1', current: ['tile-1'], selected: ['tile-1'] });
      await page.press('ArrowRight');
      assert.equal(await page.evaluate(() => document.getElementById('sheet').getAttribute('aria-activedescendant')), 'tile-2');
      // As seen: the tile on screen has its line at the foot and no ring;
      // the chosen one its ring.
      await eventually(async () => {
        const [current, chosen] = await page.evaluate(() => ['tile-1', 'tile-2'].map((id) => {
          const { x, y, width, height } = document.getElementById(id).getBoundingClientRect();
          return { x, y, width, height };
        }));
        const shot = await page.screenshot();
        assertColour(shot.pixel(current.x + current.width / 2, current.y + current.height - 1), BLUE, 'the current tile\'s line');
        assert.ok(Math.abs(shot.pixel(current.x + 1, current.y + current.height / 2)[2] - BLUE[2]) > 20, 'no ring on the current tile');
        assertColour(shot.pixel(chosen.x + 1, chosen.y + chosen.height / 2), BLUE, 'the chosen tile\'s ring');
      }, 'the marks');

      // Closed, the focus is on the button again, with its ring.
      await page.press('Escape');
      assert.equal((await readState(page)).overview, false);
      const ring = async (name) => {
        const box = await page.buttonBox(name);
        const shot = await page.screenshot();
        const unit = box.height / 70; // nav.html's vh
        let blue = 0;
        for (let d = 1; d <= Math.ceil(7 * unit); d++) {
          for (const [x, y] of [[box.x - d, box.y + box.height / 2], [box.x + box.width / 2, box.y + box.height + d]]) {
            const [r, g, b] = shot.pixel(x, y);
            if (b - r > 80 && b > 180) blue++;
          }
        }
        return blue;
      };
      await eventually(async () => {
        assert.ok(await ring(LABEL.overview) >= 2, 'a focus ring round the overview button');
        assert.equal(await ring(LABEL.next), 0, 'none round another');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'nav');
      }, 'the focus back on the button');
      // And by the close button: Tab to it, Enter.
      await page.press('Enter');
      await eventually(async () => assert.equal((await readState(page)).overview, true), 'opened again');
      await page.press('Tab');
      await page.press('Enter');
      await eventually(async () => {
        assert.equal((await readState(page)).overview, false);
        assert.ok(await ring(LABEL.overview) >= 2, 'a focus ring round the overview button');
      }, 'closed by its close button');
    });

    it('shows each picture whole in its tile, a panorama and a portrait letterboxed', async () => {
      // Coloured ends, each a tenth of the picture: cut to the tile's
      // shape, the tile would show only the middle colour.
      const [first, middle, last] = [colour(0), colour(1), colour(2)];
      const bands = [first, ...Array(8).fill(middle), last];
      const own = workshop.make([
        { name: 'panorama.png', size: [2000, 100], blocks: [bands] },
        { name: 'portrait.png', size: [300, 1200], blocks: bands.map((c) => [c]) },
        { name: 'plain.png', colour: colour(3) },
      ]);
      await open(own, '#3');
      await expectPicture(page, own, 2);
      await page.press('g');
      const boxes = await eventually(() => page.evaluate(() => [0, 1].map((i) => {
        const tile = document.querySelector(`.tile[data-index="${i}"]`);
        if (!tile.querySelector('img.drawn')) throw new Error(`tile ${i} has no picture yet`);
        const { x, y, width, height } = tile.getBoundingClientRect();
        return { x, y, width, height };
      })), 'the tiles have their pictures');
      const [pano, tall] = boxes;
      assertNear(tall.width, pano.width, 'tiles of one width', 0.5);
      assertNear(tall.height, pano.height, 'tiles of one height', 0.5);
      await eventually(async () => {
        const shot = await page.screenshot();
        const [px, py] = centre(pano);
        // Across the tile: both ends and the middle; above and below: the tile.
        assertColour(shot.pixel(pano.x + pano.width * 0.03, py), first, 'the panorama\'s left end');
        assertColour(shot.pixel(px, py), middle, 'the panorama\'s middle');
        assertColour(shot.pixel(pano.x + pano.width * 0.97, py), last, 'the panorama\'s right end');
        assertColour(shot.pixel(px, py - pano.height / 4), TILE, 'above the panorama');
        assertColour(shot.pixel(px, py + pano.height / 4), TILE, 'below the panorama');
        const [tx, ty] = centre(tall);
        // Down the tile: both ends and the middle; beside it: the tile.
        assertColour(shot.pixel(tx, tall.y + tall.height * 0.03), first, 'the portrait\'s top');
        assertColour(shot.pixel(tx, ty), middle, 'the portrait\'s middle');
        assertColour(shot.pixel(tx, tall.y + tall.height * 0.97), last, 'the portrait\'s foot');
        assertColour(shot.pixel(tx - tall.width / 4, ty), TILE, 'left of the portrait');
        assertColour(shot.pixel(tx + tall.width / 4, ty), TILE, 'right of the portrait');
      }, 'whole pictures in the tiles');
    });

    it('asks for the tiles in view from the middle out, a few at a time, and lets go of those that leave', async () => {
      const names = Array.from({ length: 120 }, (_, i) => `t${String(i).padStart(3, '0')}.png`);
      const own = workshop.make(pictures(names));
      const server = await serve(own.dir);
      // The tiles whose middle is in view, by index: how far from the middle.
      const inView = () => page.evaluate(() => {
        const box = document.getElementById('overview').getBoundingClientRect();
        const [mx, my] = [box.left + box.width / 2, box.top + box.height / 2];
        const found = {};
        for (const tile of document.querySelectorAll('.tile')) {
          const r = tile.getBoundingClientRect();
          const [x, y] = [r.x + r.width / 2, r.y + r.height / 2];
          if (y > box.top && y < box.bottom) found[tile.getAttribute('data-index')] = Math.hypot(x - mx, y - my);
        }
        return found;
      });
      const index = (name) => String(names.indexOf(name));
      // The pictures asked for from `from` on: a few (at most six), then
      // one more for each answered, each in view and no farther from the
      // middle than any tile in view still to come but those asked for
      // with it.  The picture on screen and its neighbours are not asked
      // for again.
      const expectFromMiddle = async (from, answered) => {
        const view = await inView();
        for (const had of ['59', '60', '61']) delete view[had];
        await eventually(async () => assert.ok(server.asked.length > from, 'a picture asked for'), 'the pictures asked for');
        await sleep(300);
        const few = server.asked.length - from;
        assert.ok(few <= 6, `${few} pictures asked for at once`);
        for (let k = 0; k < answered; k++) {
          server.release(server.asked[from + k]);
          await eventually(async () => assert.equal(server.asked.length, from + k + 1 + few, 'pictures asked for'),
            'one more picture for one answered');
        }
        await sleep(300);
        assert.equal(server.asked.length, from + answered + few, 'one more picture for each answered');
        const order = server.asked.slice(from).map(index);
        for (const [k, i] of order.entries()) {
          assert.ok(i in view, `tile ${i} is not in view`);
          const later = Object.keys(view).filter((j) => !order.slice(0, k + few).includes(j));
          for (const j of later) assert.ok(view[i] <= view[j] + 1, `tile ${i} before the nearer tile ${j} (${order})`);
        }
      };
      try {
        await open({ ...own, url: server.url }, '#61');
        await expectPicture(page, own, 60);
        await sleep(500); // the neighbours, fetched in advance
        server.hold((name) => name.endsWith('.png'));
        await page.press('g');
        await expectFromMiddle(0, 10);
        // Some are held when the view moves away: the tiles of the new view
        // are asked for at once, while those stay held, and the browser
        // lets them go.
        const left = server.asked.slice(10);
        const before = server.asked.length;
        await page.press('End');
        await expectFromMiddle(before, 4);
        await eventually(async () => assert.deepEqual(left.filter((name) => !server.givenUp.has(name)), []),
          'the pictures of tiles gone are let go');
        server.hold(null);
        for (const name of [...server.asked]) server.release(name);
        const shown = await page.evaluate(() => [...document.querySelectorAll('.tile')].slice(-6).map((t) => {
          const { x, y, width, height } = t.getBoundingClientRect();
          return { index: Number(t.getAttribute('data-index')), at: [x + width / 2, y + height / 2] };
        }));
        await eventually(async () => {
          const shot = await page.screenshot();
          for (const t of shown) assertColour(shot.pixel(...t.at), colour(t.index), `tile ${t.index}`);
        }, 'the tiles in view have their pictures');
        // Closed, the overview lets go of what it still asks for, before
        // the server goes.
        await page.press('Escape');
      } finally {
        await server.close();
      }
    });

    it('opens at once on 20,000 entries, with only the rows in view in the page', async () => {
      const names = ['p0.png', 'p1.png', 'p2.png'];
      const list = Array.from({ length: 20000 }, (_, i) => names[i % 3]);
      const big = workshop.make(pictures(names), { list });
      big.pictures = list.map((name, i) => ({ name, colour: colour(i % 3) }));
      await open(big, '#15000');
      await expectPicture(page, big, 14999);
      const selectedTile = () => page.evaluate(() => {
        const tile = document.querySelector('.tile.selected');
        const box = tile.getBoundingClientRect();
        const view = document.getElementById('overview').getBoundingClientRect();
        return {
          index: Number(tile.getAttribute('data-index')),
          tiles: document.querySelectorAll('.tile').length,
          inView: box.top >= view.top && box.bottom <= view.bottom,
          centre: [box.x + box.width / 2, box.y + box.height / 2],
        };
      });
      for (const [key, index] of [['g', 14999], ['End', 19999]]) {
        await page.press(key);
        const tile = await eventually(async () => {
          const seen = await selectedTile();
          assert.equal(seen.index, index);
          assert.ok(seen.inView, 'the selected tile is in view');
          assertColour(await page.colourAt(...seen.centre), colour(index % 3), 'its picture');
          return seen;
        }, `tile ${index + 1}`);
        assert.ok(tile.tiles < 100, `${tile.tiles} tiles in the page`);
      }
      await page.press('Enter');
      await expectPicture(page, big, 19999);
    });
  });

  describe('playing', () => {
    it('plays and pauses, by key and by button', async () => {
      await open(show, '?interval=0.5');
      await expectPicture(page, show, 0);
      await expectButton(page, LABEL.play);
      await expectIcon(page, LABEL.play, ICON.play);
      await page.press(' ');
      for (const index of [1, 2, 3, 0]) await expectPicture(page, show, index);
      await page.move(10, 10); // the bar goes away while the mouse rests
      await expectButton(page, LABEL.pause); // the play button offers to pause
      await expectIcon(page, LABEL.pause, ICON.pause);
      await page.clickButton(LABEL.pause);
      await expectButton(page, LABEL.play);
      await expectIcon(page, LABEL.play, ICON.play);
      const { counter } = await readState(page);
      await sleep(1000);
      assert.equal((await readState(page)).counter, counter, 'paused, yet it moved on');

      await page.clickButton(LABEL.play);
      await page.press('Home'); // a hand-picked picture while playing, then on it goes
      await expectPicture(page, show, 0);
      await expectPicture(page, show, 1);
    });

    it('starts playing at the picture in the address with ?play', async () => {
      await open(show, '?play&interval=0.5#3');
      await expectPicture(page, show, 2);
      await expectButton(page, LABEL.pause);
      for (const index of [3, 0]) await expectPicture(page, show, index);
    });

    it('fades one picture into the next while playing, and not on a step by hand', async () => {
      await open(show, '?play&interval=1.5');
      const { stage } = await expectPicture(page, show, 0);
      // Held in the middle as soon as it starts, the fade shows both colours.
      const fade = await eventually(async () => {
        const seen = await page.evaluate(() => {
          const running = document.getAnimations().find((a) => a.effect.target.matches('#stage > .picture'));
          if (!running) return null;
          running.pause();
          running.currentTime = running.effect.getTiming().duration / 2;
          return { ms: running.effect.getTiming().duration, counter: document.getElementById('counter').textContent };
        });
        assert.ok(seen, 'a fade');
        return seen;
      }, 'the fade to the second picture', 4000);
      assert.ok(fade.ms >= 400 && fade.ms <= 800, `a fade of ${fade.ms} ms`);
      assert.equal(fade.counter, '2 / 4', 'named as it starts to appear');
      const [a, b] = [show.pictures[0].colour, show.pictures[1].colour];
      await eventually(async () => {
        const seen = await page.colourAt(...centre(stage));
        seen.forEach((v, i) => assertNear(v, (a[i] + b[i]) / 2, `halfway, ${seen}`, 20));
      }, 'a blend of the two');
      // A step by hand, even in the middle of a fade: the picture at once.
      await page.press('ArrowRight');
      await eventually(async () => assert.equal((await readState(page)).counter, '3 / 4'), 'the step');
      assertColour(await page.colourAt(...centre(stage)), show.pictures[2].colour, 'the third picture at once');
      assert.equal((await readState(page)).name, 'three.png');
    });

    it('plays without fading for a reader who asks for less motion', async () => {
      await open(show, '?play&interval=1.5', { reducedMotion: true });
      const { stage } = await expectPicture(page, show, 0);
      await eventually(async () => assert.equal((await readState(page)).counter, '2 / 4'), 'the step', 4000);
      assertColour(await page.colourAt(...centre(stage)), show.pictures[1].colour, 'the second picture at once');
      assert.equal(await page.evaluate(() => document.getAnimations()
        .filter((a) => a.effect.target.matches('#stage > .picture')).length), 0, 'no fade');
    });

    it('changes the interval with [ and ], shows it, and keeps it for the next visit', async () => {
      await open(show);
      await expectPicture(page, show, 0);
      try {
        const notice = () => page.evaluate(() => {
          const n = document.getElementById('notice');
          return n.hidden ? null : n.textContent;
        });
        for (let i = 0; i < 4; i++) await page.press('['); // 5 s, 4, 3, 2, 1
        assert.equal(await notice(), INTERVAL_SHOWN(1));
        await eventually(async () => assert.equal(await notice(), null), 'the note goes', 4000);
        await page.reload();
        await expectPicture(page, show, 0);
        await logCounter(page);
        await page.press(' ');
        await expectPicture(page, show, 2);
        let seen = await stays(page);
        assert.ok(seen[0].ms >= 900 && seen[0].ms < 1900, `remembered 1 s: stayed ${seen[0].ms} ms`);
        await page.press(']');
        assert.equal(await notice(), INTERVAL_SHOWN(2));
        // (The first picture to come after ] stays its whole time: on a busy
        // machine ] may come after the step to the fourth.)
        await page.evaluate(() => { window.counterLog = []; });
        await expectPicture(page, show, 0);
        await expectPicture(page, show, 1);
        seen = (await stays(page)).filter((s) => s.counter === '1 / 4');
        assert.ok(seen[0].ms >= 1900 && seen[0].ms < 2900, `2 s: stayed ${seen[0].ms} ms`);
      } finally {
        await page.evaluate(() => localStorage.removeItem('skivora.interval'));
      }
    });

    it('keeps the screen awake while playing, and lets go on pause', async () => {
      await open(show, '?play&interval=60', { scripts: [WAKE_LOCK_STUB] });
      await expectPicture(page, show, 0);
      const log = () => page.evaluate(() => window.wakeLog);
      await eventually(async () => assert.deepEqual(await log(), ['request screen']), 'a lock on load');
      await page.press(' ');
      await eventually(async () => assert.deepEqual(await log(), ['request screen', 'release']), 'let go on pause');
      await page.press(' ');
      await eventually(async () => assert.equal((await log()).length, 3), 'a lock again');
      // The browser lets go while the page is hidden; back in view, the page asks again.
      await page.evaluate(() => {
        window.wakeLocks.at(-1).dispatchEvent(new Event('release'));
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await eventually(async () => assert.deepEqual(await log(),
        ['request screen', 'release', 'request screen', 'request screen']), 'asked again');
    });

    it('hides the bar and the pointer while playing and the mouse rests, and keeps the progress line', async () => {
      await open(show, '?play&interval=60');
      const { stage } = await expectPicture(page, show, 0);
      await page.move(100, 100);
      await eventually(async () => assertColour(await barColour(page), show.pictures[0].colour, 'bar gone'),
        'the bar goes', 8000);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('stage')).cursor), 'none');
      assert.equal((await readState(page)).fullscreen, false);
      assertColour(await page.colourAt(stage.x + 2, stage.y + stage.height - 1), BLUE, 'the progress line');
      await page.move(200, 200);
      await eventually(async () => {
        const seen = await barColour(page);
        assert.ok(seen.some((v, i) => Math.abs(v - show.pictures[0].colour[i]) > 40), `bar back: ${seen}`);
      }, 'the bar comes back');
      assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('stage')).cursor), 'none');
    });

    it('gives each picture its whole time from when it appears, over a slow link', async () => {
      const own = workshop.make(pictures(['quick.png', 'slow.png', 'after.png']));
      const server = await serve(own.dir, { 'slow.png': 1500 });
      try {
        await open({ ...own, url: server.url }, '?interval=0.5');
        await expectPicture(page, own, 0);
        await logCounter(page);
        await page.press('p');
        await eventually(async () => {
          const { progress } = await page.evaluate(() => ({ progress: !document.getElementById('progress').hidden }));
          assert.ok(progress, 'the progress line shows');
        }, 'progress');
        await expectPicture(page, own, 2);
        const seen = await stays(page);
        assert.deepEqual(seen.slice(0, 2).map((s) => s.counter), ['2 / 3', '3 / 3'], 'every picture is seen');
        assert.ok(seen[0].ms >= 450, `the slow picture stayed ${seen[0].ms} ms`);
      } finally {
        await server.close();
      }
    });

    it('shows a picture asked for while playing, however slow, before playing on', async () => {
      // The last picture is slow; a step by hand goes there while the first
      // one's time runs.
      const own = workshop.make(pictures(['a.png', 'b.png', 'c.png', 'd.png', 'far.png']));
      const server = await serve(own.dir, { 'far.png': 3000 });
      try {
        await open({ ...own, url: server.url }, '?play&interval=1.5');
        await expectPicture(page, own, 0);
        await logCounter(page);
        await page.press('End');
        await expectPicture(page, own, 4);
        await expectPicture(page, own, 0);
        const seen = await stays(page);
        assert.deepEqual(seen.slice(0, 2).map((s) => s.counter), ['5 / 5', '1 / 5'], 'the picture asked for, then on');
        assert.ok(seen[0].ms >= 1400, `the slow picture stayed ${seen[0].ms} ms`);
      } finally {
        await server.close();
      }
    });

    it('says a picture that never comes could not be loaded in time, plays on, and shows it on its next turn', async () => {
      // From a file the server does not have into one whose request never
      // ends: the show waits the interval and 20 s more for it.
      const own = workshop.make(pictures(['a.png', 'gone.png', 'hangs.png', 'd.png']));
      fs.rmSync(path.join(own.dir, 'gone.png'));
      const server = await serve(own.dir);
      server.hold((name) => name === 'hangs.png');
      try {
        await open({ ...own, url: server.url }, '?interval=0.5');
        await expectPicture(page, own, 0);
        await logCounter(page);
        await page.press('p');
        await eventually(async () => assert.equal(await problemText(page), `${SAYS.notFound}gone.png`), 'the 404', 4000);
        await eventually(async () => assert.equal((await readState(page)).spinner, true), 'waiting', 4000);
        await eventually(async () => {
          assert.equal(await problemText(page), `${SAYS.late}hangs.png`);
          const state = await readState(page);
          assert.equal(state.counter, '3 / 4');
          assert.equal(state.spinner, false, 'no spinner once it gave up');
        }, 'given up', 25000);
        await expectPicture(page, own, 3);
        const seen = await stays(page);
        assert.deepEqual(seen.slice(0, 3).map((s) => s.counter), ['2 / 4', '3 / 4', '4 / 4']);
        assert.ok(seen[0].ms >= 20400 && seen[0].ms < 23000, `waited ${seen[0].ms} ms for it`);
        // It comes in the background, and is shown on its next turn.
        server.hold(null);
        server.release('hangs.png');
        await expectPicture(page, own, 2);
        expectFailedRequests(page);
      } finally {
        await server.close();
      }
    });

    it('plays video clips in place, and the slideshow waits for a clip to end', async () => {
      const blank = await browser.open('about:blank');
      const clip = await recordClip(blank, 1.5, colour(1));
      await blank.close();
      const own = workshop.make([
        { name: 'before.png', colour: colour(0) },
        { name: 'clip.webm', bytes: clip, colour: colour(1) },
        { name: 'after.png', colour: colour(2) },
      ]);
      await open(own, '?interval=0.3');
      await expectPicture(page, own, 0);
      await logCounter(page);
      await page.press(' ');
      await expectPicture(page, own, 1);
      const video = await page.evaluate(() => {
        const v = document.querySelector('#stage > video');
        return { controls: v.controls, paused: v.paused };
      });
      assert.deepEqual(video, { controls: true, paused: false });
      await expectPicture(page, own, 2);
      const seen = await stays(page);
      assert.deepEqual(seen.slice(0, 2).map((s) => s.counter), ['2 / 3', '3 / 3']);
      assert.ok(seen[0].ms >= 1200, `the clip stayed ${seen[0].ms} ms`);
    });
  });

  describe('screen readers', () => {
    it('hears each picture drawn by name and position, once a step, and not the steps of play', async () => {
      await open(show, '?interval=0.5');
      await expectPicture(page, show, 0);
      await page.evaluate(() => {
        window.saidLog = [];
        const said = document.querySelector('[aria-live="polite"]');
        new MutationObserver(() => window.saidLog.push(said.textContent)).observe(said, { childList: true, characterData: true, subtree: true });
      });
      const heard = () => page.evaluate(() => window.saidLog.splice(0));
      const live = await page.evaluate(() => [...document.querySelectorAll('[aria-live], [role="alert"], [role="status"]')]
        .filter((e) => e.getAttribute('aria-live') !== 'off').map((e) => e.id));
      assert.deepEqual(live.filter((id) => id !== 'spinner' && id !== 'notice'), ['said'], 'one live region for the pictures');
      await page.press('ArrowRight');
      await expectPicture(page, show, 1);
      await page.press('ArrowRight');
      await expectPicture(page, show, 2);
      await sleep(300);
      assert.deepEqual(await heard(), ['two.png (2 / 4)', 'three.png (3 / 4)']);
      await page.press(' ');
      await expectPicture(page, show, 0);
      await sleep(200);
      assert.deepEqual(await heard(), [], 'nothing while playing');
      // A step asked for while playing: heard, once.
      await page.press('ArrowLeft');
      await page.press(' ');
      await sleep(300);
      const { counter, name } = await readState(page);
      assert.deepEqual(await heard(), [`${name} (${counter})`], 'a step by hand');
    });

    it('has no accessibility faults axe-core finds, in the page, the bar and the overview', async () => {
      await open(show);
      await expectPicture(page, show, 0);
      await expectButton(page, LABEL.next);
      const faults = async (evaluate) => {
        await evaluate(AXE);
        return evaluate(`axe.run(document, { iframes: false })
          .then((r) => r.violations.map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.map((n) => n.target.join(' ')).join(', ')))`);
      };
      assert.deepEqual(await faults((f) => page.evaluate(f)), [], 'frame.html');
      assert.deepEqual(await faults((f) => page.evaluateInBar(f)), [], 'nav.html');
      assert.equal(await page.evaluateInBar(() => document.querySelector('main h1').textContent), '\u64CD\u4F5C');
      await page.press('g');
      await eventually(async () => assert.equal((await readState(page)).overview, true), 'the overview');
      assert.deepEqual(await faults((f) => page.evaluate(f)), [], 'the overview');
    });
  });

  describe('keys, help and full screen', () => {
    it('ignores the repeats of a held toggle key', async () => {
      await open(show);
      await expectPicture(page, show, 0);
      const toggles = [
        [' ', async () => page.hasButton(LABEL.pause), ' '],
        ['g', async () => (await readState(page)).overview, 'g'],
        ['?', async () => (await readState(page)).help, 'Escape'],
        ['f', async () => (await readState(page)).fullscreen, 'f'],
      ];
      for (const [key, isOn, off] of toggles) {
        // Held: a press and three repeats, an even number of switches.
        for (let i = 0; i < 4; i++) await page.keyDown(key);
        await page.keyUp(key);
        await eventually(async () => assert.ok(await isOn(), `${JSON.stringify(key)} on`), `${key} held`);
        await sleep(200);
        assert.ok(await isOn(), `${JSON.stringify(key)} is still on`);
        await page.press(off);
        await eventually(async () => assert.ok(!(await isOn()), `${JSON.stringify(off)} off`), `${off} after ${key}`);
      }
    });

    it('lists every key and gesture in its help, in Japanese or else in English', async () => {
      for (const [languages, title, next] of [[null, '\u30AD\u30FC\u3068\u64CD\u4F5C', LABEL.next],
        [['en-US', 'ja'], 'Keys and gestures', 'Next']]) {
        await open(show, '', languages ? { languages } : {});
        await expectPicture(page, show, 0);
        await expectButton(page, next);
        await page.press('?');
        const help = await page.evaluate(() => ({
          title: document.querySelector('#help h2').textContent,
          keys: [...document.querySelectorAll('#help th')].map((th) => th.textContent).join(' '),
        }));
        assert.equal(help.title, title);
        for (const key of ['\u2192', '\u2190', 'Home', 'Space', '[', ']', 'G', 'F', '+', '0', '?']) {
          assert.ok(help.keys.includes(key), `${key} in ${help.keys}`);
        }
        await page.press('Escape');
        assert.equal((await readState(page)).help, false);
      }
    });

    it('goes full screen by the F key and by its button', async () => {
      await open(show);
      await expectPicture(page, show, 0);
      const fullscreen = async (want) =>
        eventually(async () => assert.equal((await readState(page)).fullscreen, want), `full screen ${want}`);
      await expectButton(page, LABEL.fullscreen);
      await expectIcon(page, LABEL.fullscreen, ICON.fullscreen);
      await page.press('f');
      await fullscreen(true);
      await expectButton(page, LABEL.leaveFullscreen);
      await expectIcon(page, LABEL.leaveFullscreen, ICON.leaveFullscreen);
      await page.press('F');
      await fullscreen(false);
      await expectIcon(page, LABEL.fullscreen, ICON.fullscreen);
      await page.clickButton(LABEL.fullscreen);
      await fullscreen(true);
      await page.clickButton(LABEL.leaveFullscreen);
      await fullscreen(false);
      await page.press('f'); // the focus is still in the button bar
      await fullscreen(true);

      // While the mouse rests, the bar fades and leaves the picture whole.
      await eventually(async () => assertColour(await barColour(page), show.pictures[0].colour, 'bar gone'),
        'the bar fades', 8000);
      await page.move(100, 100);
      await eventually(async () => {
        const seen = await barColour(page);
        assert.ok(seen.some((v, i) => Math.abs(v - show.pictures[0].colour[i]) > 40), `bar back: ${seen}`);
      }, 'the bar comes back');
    });
  });

  describe('screens', () => {
    it('on a phone: swipes, double taps, pinches, no full-screen button without the Fullscreen API', async () => {
      const phone = workshop.make(pictures(['p1.png', 'p2.png', 'p3.png'], [1200, 900]));
      await open(phone, '', { viewport: { width: 390, height: 844 }, noFullscreen: true, touchScreen: true });
      const { stage, picture: fitted } = await expectPicture(page, phone, 0);
      await expectButton(page, LABEL.next);
      assert.equal(await page.hasButton(LABEL.fullscreen), false, 'no full-screen button');
      const next = await page.buttonBox(LABEL.next);
      assert.ok(next.x + next.width <= 390 && next.height >= 44, `next button ${JSON.stringify(next)}`);
      await page.press('f');
      assert.equal((await readState(page)).fullscreen, false);

      const [cx, cy] = centre(stage);
      await page.touch([[[cx + 100, cy], [cx - 100, cy]]]);
      await expectPicture(page, phone, 1);
      await page.touch([[[cx - 100, cy], [cx + 100, cy]]]);
      await expectPicture(page, phone, 0);

      const width = async () => (await readState(page)).picture.width;
      const tap = () => page.touch([[[cx, cy], [cx, cy]]], 0);
      await tap();
      await tap();
      await eventually(async () => assertNear(await width(), 1200, 'double tap: actual size'), 'double tap');
      const before = (await readState(page)).picture;
      await page.touch([[[cx, cy], [cx - 100, cy]]]); // moves the zoomed picture
      await sleep(400);
      const after = await readState(page);
      assertNear(after.picture.x, before.x - 100, 'panned by a finger');
      assert.equal(after.counter, '1 / 3', 'a swipe while zoomed turns no page');
      await tap();
      await tap();
      await eventually(async () => assertNear(await width(), fitted.width, 'fitted again'), 'double tap back');

      await page.touch([[[cx - 40, cy], [cx - 120, cy]], [[cx + 40, cy], [cx + 120, cy]]]);
      assertNear(await width(), fitted.width * 3, 'pinched open', fitted.width * 0.3);
      await page.touch([[[cx - 150, cy], [cx - 50, cy]], [[cx + 150, cy], [cx + 50, cy]]]);
      assertNear(await width(), fitted.width, 'pinched shut');
      assert.equal((await readState(page)).counter, '1 / 3');
    });

    it('gives fingers targets of 44 x 44 px, side by side on a 320 px phone, and no tapped button stays lit', async () => {
      const names = [LABEL.prev, LABEL.play, LABEL.next, LABEL.overview, '\u30AD\u30FC\u3068\u64CD\u4F5C', LABEL.fullscreen];
      for (const [width, noFullscreen] of [[320, false], [320, true], [390, true]]) {
        await open(show, '', { viewport: { width, height: 700 }, noFullscreen, touchScreen: true });
        await expectPicture(page, show, 0);
        await expectButton(page, LABEL.next);
        const boxes = [];
        for (const name of noFullscreen ? names.slice(0, 5) : names) boxes.push(await page.buttonBox(name));
        const where = `${width} px, ${boxes.length} buttons: ${JSON.stringify(boxes.map((b) => [b.x, b.width, b.height]))}`;
        for (const [i, box] of boxes.entries()) {
          assert.ok(box.width >= 44 && box.height >= 44, `at least 44 x 44 px; ${where}`);
          assert.ok(box.x >= 0 && box.x + box.width <= width, `in the window; ${where}`);
          if (i) assert.ok(box.x - (boxes[i - 1].x + boxes[i - 1].width) >= 4, `apart; ${where}`);
        }
      }
      // A tap on Next: the button is its resting grey again once the finger is up.
      const box = await page.buttonBox(LABEL.next);
      const at = [box.x + box.width / 2, box.y + box.height / 2];
      await page.touch([[at, at]], 0);
      await expectPicture(page, show, 1);
      await sleep(300);
      assertColour(await page.colourAt(box.x + 3, box.y + box.height / 2), [43, 43, 43], 'the tapped button');
    });

    it('scales the bar with the screen, from a phone to 3840 x 2160', async () => {
      const sizes = {};
      for (const [width, height] of [[390, 844], [960, 640], [3840, 2160]]) {
        await open(show, '', { viewport: { width, height } });
        await expectButton(page, LABEL.next);
        const bar = await page.evaluate(() => ({
          font: parseFloat(getComputedStyle(document.getElementById('name')).fontSize),
          top: document.getElementById('bar').getBoundingClientRect().top,
        }));
        const button = await page.buttonBox(LABEL.next);
        assert.ok(button.y >= bar.top && button.y + button.height <= height, `button in the bar ${JSON.stringify(button)}`);
        sizes[width] = { font: bar.font, button: button.height };
      }
      assert.ok(sizes[390].font >= 14, `phone text ${sizes[390].font}px`);
      assert.ok(sizes[3840].font >= 2 * sizes[960].font - 2, `4K text ${sizes[3840].font}px`);
      // (On a touch screen, as Chromium's test pages are, 960's are at
      // their least, 44 px, a little larger than the text asks.)
      assert.ok(sizes[3840].button >= 1.8 * sizes[960].button, `4K buttons ${sizes[3840].button}px`);
    });

    it('shows a centred message and no controls with JavaScript off', async () => {
      // A sandboxed frame runs no script, as a browser with JavaScript off.
      fs.writeFileSync(path.join(show.dir, 'nojs.html'), '<!DOCTYPE html><meta charset="utf-8">'
        + '<style>html, body { margin: 0; height: 100%; background: #111; } iframe { display: block; border: 0; width: 100%; height: 100%; }</style>'
        + '<iframe sandbox src="frame.html"></iframe>');
      await open({ url: show.url.replace(/frame\.html$/, 'nojs.html') });
      await sleep(300);
      const shot = await page.screenshot();
      // Everything that is not background: the message, and nothing else.
      let box = null;
      for (let y = 0; y < shot.height; y += 2) {
        for (let x = 0; x < shot.width; x += 2) {
          if (shot.pixel(x, y).some((v, i) => Math.abs(v - BACKGROUND[i]) > 24)) {
            box = box ? { left: Math.min(box.left, x), right: Math.max(box.right, x), top: Math.min(box.top, y), bottom: Math.max(box.bottom, y) }
              : { left: x, right: x, top: y, bottom: y };
          }
        }
      }
      assert.ok(box, 'a message shows');
      assertNear((box.left + box.right) / 2, shot.width / 2, 'centred across', 40);
      assertNear((box.top + box.bottom) / 2, shot.height / 2, 'centred down', 40);
      assert.ok(box.right - box.left > 200 && box.bottom - box.top < 150, `one message ${JSON.stringify(box)}`);
      // What the sandbox itself reports.
      page.problems.splice(0, Infinity, ...page.problems.filter((p) => !/sandbox|allow-scripts/i.test(p)));
    });
  });

  describe('names', () => {
    it('shows and loads pictures under hostile names, and no name injects anything', async () => {
      const hostile = workshop.make(pictures(HOSTILE));
      const plain = workshop.make(pictures(['plain.png', ...HOSTILE.slice(1)]));
      await open(plain);
      // (The stage holds as many pictures as are loaded at the moment.)
      const shape = () => page.evaluate(() =>
        [...document.querySelectorAll('*:not(#stage > img)')].map((e) => e.tagName).join(' '));
      const expected = await shape();
      await open(hostile);
      for (let i = 0; i < HOSTILE.length; i++) {
        if (i) await page.press('ArrowRight');
        await expectPicture(page, hostile, i);
      }
      assert.equal(await shape(), expected, 'the page has other elements than the template wrote');
      // The first name in frame.html, read by the browser's own parser.
      const text = fs.readFileSync(path.join(hostile.dir, 'frame.html'), 'utf8');
      const parsed = await page.evaluate((html) => {
        const doc = new DOMParser().parseFromString(html, 'text/html');
        return { title: doc.title, head: [...doc.head.children].map((e) => e.tagName).join(' ') };
      }, text);
      assert.equal(parsed.title, asTitle(HOSTILE[0]));
      assert.equal(parsed.head, 'META META TITLE LINK STYLE');
    });

    it('shows and loads a name whose bytes are not UTF-8', async () => {
      const own = workshop.make([
        { name: Buffer.from('caf\xE9 \xFF\xFE.png', 'latin1'), shown: 'caf\uFFFD \uFFFD\uFFFD.png', colour: colour(0) },
        { name: 'caf\u00E9.png', colour: colour(1) },
      ]);
      await open(own);
      await expectPicture(page, own, 0);
      await page.press('ArrowRight');
      await expectPicture(page, own, 1);
      // The bytes as they are in frame.html's title make Firefox say so.
      page.problems.splice(0, Infinity, ...page.problems.filter((p) => !/byte stream was erroneous/.test(p)));
    });

    it('says so when a picture cannot be shown, and goes on with the next', async () => {
      const own = workshop.make(pictures(['here.png', 'gone & lost.png', 'there.png']));
      fs.rmSync(path.join(own.dir, 'gone & lost.png'));
      await open(own);
      await expectPicture(page, own, 0);
      await page.press('ArrowRight');
      await eventually(async () => {
        const problem = await page.evaluate(() => {
          const p = document.getElementById('problem');
          return p.hidden ? null : p.textContent;
        });
        assert.ok(problem?.endsWith(': gone & lost.png'), `message ${problem}`);
        const { stage, counter } = await readState(page);
        assert.equal(counter, '2 / 3');
        assertColour(await page.colourAt(stage.x + stage.width / 2, stage.y + stage.height / 4), BACKGROUND, 'no picture');
      }, 'the message for the missing picture');
      await page.press('ArrowRight');
      await expectPicture(page, own, 2);
      assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true);
      expectMissingFiles();
    });

    it('over the web, tells a missing file from a failed link, and asks again for what the link failed to bring', async () => {
      const own = workshop.make(pictures(['a.png', 'gone.png', 'flaky.png', 'd.png']));
      fs.rmSync(path.join(own.dir, 'gone.png'));
      const server = await serve(own.dir);
      server.cut((name) => name === 'flaky.png');
      try {
        await open({ ...own, url: server.url });
        await expectPicture(page, own, 0);
        const says = async (text, counter) => eventually(async () => {
          assert.equal(await problemText(page), text);
          assert.equal((await readState(page)).counter, counter);
        }, text);
        await page.press('ArrowRight');
        await says(`${SAYS.notFound}gone.png`, '2 / 4');
        await page.press('ArrowRight');
        await says(`${SAYS.couldNotLoad}flaky.png`, '3 / 4');
        // The link is back: flaky.png comes once the reader comes back to it.
        server.cut(null);
        await page.press('ArrowLeft');
        await says(`${SAYS.notFound}gone.png`, '2 / 4');
        await page.press('ArrowRight');
        await expectPicture(page, own, 2);
        expectFailedRequests(page);
      } finally {
        await server.close();
      }
    });

    it('shows Japanese names with the Shift_JIS set, from the bytes the Windows program writes', async () => {
      // Second bytes 0x5C ("\") in the first three names.
      const names = ['\u8868\u793A.png', '\u30BD\u30FC\u30B9 100%.png', '\u80FD\u66F8\u304D #1.png',
        '\u5915\u713C\u3051.png'];
      const sjis = workshop.make(pictures(names), { set: 'shift_jis' });
      const script = fs.readFileSync(path.join(sjis.dir, 'ss.js'));
      for (const name of names) {
        assert.ok(script.includes(cp932Bytes(name)), `ss.js holds ${name} in code page 932`);
      }
      await open(sjis);
      for (let i = 0; i < names.length; i++) {
        if (i) await page.press('ArrowRight');
        await expectPicture(page, sjis, i);
      }
      assert.equal(await page.evaluate(() => document.characterSet), 'Shift_JIS');
      const text = new TextDecoder('shift_jis').decode(fs.readFileSync(path.join(sjis.dir, 'frame.html')));
      const title = await page.evaluate((html) => new DOMParser().parseFromString(html, 'text/html').title, text);
      assert.equal(title, names[0]);
    });
  });

  describe('small copies', () => {
    // Each picture's copies have colours of their own, so that what is on
    // screen tells which file was drawn.
    const WIDE = { name: 'wide.jpg', size: [3000, 2000], colour: colour(0) };
    const TILE_COPY = colour(1);
    const SCREEN_COPY = colour(2);
    let copied;

    before(async () => {
      copied = workshop.make([
        WIDE,
        { name: 'a#b 100%.jpg', size: [1600, 1200], colour: colour(3) },
        { name: 'no copy.jpg', size: [1280, 960], colour: colour(4) },
        { name: 'unreadable.jpg', size: [1280, 960], colour: colour(5) },
      ]);
      await markedCopy(copied.dir, 'tile', 'wide.jpg', { size: [400, 267], colour: TILE_COPY });
      await markedCopy(copied.dir, 'screen', 'wide.jpg', { size: [2048, 1365], colour: SCREEN_COPY });
      await markedCopy(copied.dir, 'tile', 'a#b 100%.jpg', { size: [400, 300], colour: colour(6) });
      await markedCopy(copied.dir, 'screen', 'a#b 100%.jpg', { size: [1600, 1200], colour: colour(7) });
      for (const kind of ['tile', 'screen']) {
        await markedCopy(copied.dir, kind, 'unreadable.jpg', { bytes: Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3]) });
      }
    });

    // What the stage shows in its middle and where its picture is.
    async function stageNow() {
      const state = await readState(page);
      return { ...state, colour: await page.colourAt(...centre(state.stage)) };
    }

    // Waits for entry `index` named on the bar and `want` in the stage's middle.
    // With `ratio`, also the picture fitted as the original would be.
    function expectStage(index, want, what, ratio) {
      return eventually(async () => {
        const now = await stageNow();
        const position = `${index + 1} / ${copied.pictures.length}`;
        assert.equal(now.counter, position);
        assert.equal(now.name, copied.pictures[index].name);
        assert.equal(now.title, `${copied.pictures[index].name} (${position})`);
        assertColour(now.colour, want, what);
        if (ratio) assertNear(now.picture.width, fitted(now.stage, ratio), `${what}: fitted as the original`);
        return now;
      }, what);
    }

    // The fitted size of the 3000 x 2000 picture, in page pixels.
    const fitted = (stage, ratio) => Math.min(stage.width, stage.height * 1.5, 3000 / ratio);

    it('draws tiles and the stage from the copies, and the originals where a copy is missing or unreadable', async () => {
      await open(copied);
      expectMissingFiles();
      await expectStage(0, SCREEN_COPY, 'the screen copy on the stage', 1);
      for (const [index, want, what] of [[1, colour(7), 'a hostile name\'s copy'], [2, colour(4), 'no copy: the original'],
        [3, colour(5), 'an unreadable copy: the original']]) {
        await page.press('ArrowRight');
        await expectStage(index, want, what);
      }
      await page.press('g');
      await eventually(async () => {
        const tiles = await page.evaluate(() => [...document.querySelectorAll('.tile')].map((t) => {
          const { x, y, width, height } = t.getBoundingClientRect();
          return { named: t.classList.contains('named'), box: { x, y, width, height } };
        }));
        assert.deepEqual(tiles.map((t) => t.named), [false, false, false, false], 'no tile without its picture');
        const shot = await page.screenshot();
        for (const [i, want] of [[0, TILE_COPY], [1, colour(6)], [2, colour(4)], [3, colour(5)]]) {
          assertColour(shot.pixel(...centre(tiles[i].box)), want, `tile ${i}`);
        }
      }, 'the tiles');
      expectMissingFiles();
    });

    it('finds the copies the program itself made, by the name alone', async () => {
      const name = 'real photo #1 100%.jpg';
      const made = workshop.make([{ name, colour: colour(8), bytes: await solidJpeg([3000, 2000], colour(8)) }], { copies: true });
      await open(made);
      await expectPicture(page, made, 0);
      await page.press('g');
      const tile = await eventually(async () => {
        const seen = await page.evaluate(() => {
          const img = document.querySelector('.tile img');
          return img && img.complete ? { src: img.currentSrc, width: img.naturalWidth, height: img.naturalHeight } : null;
        });
        assert.ok(seen, 'the tile has its picture');
        return seen;
      }, 'the tile');
      assert.match(tile.src, /\/small\/tile\/real%20photo%20%231%20100%25\.jpg\.jpg$/);
      assert.deepEqual([tile.width, tile.height], [400, 267], 'the tile copy, 400 pixels on its long side');
    });

    it('draws the original where the screen copy is smaller than the stage in device pixels', async () => {
      // [window, device pixels a page pixel, what the stage shows]: a
      // phone and a normal screen take the copy; a stage of 2200 x 1500
      // device pixels is wider than the copy for a 3:2 picture, and one
      // whose short side is over 2048 asks for the original at once.
      const cases = [
        [{ width: 960, height: 640 }, 1, SCREEN_COPY],
        [{ width: 390, height: 844 }, 3, SCREEN_COPY],
        [{ width: 1100, height: 850 }, 2, WIDE.colour],
        [{ width: 1300, height: 1150 }, 2, WIDE.colour],
      ];
      for (const [viewport, ratio, want] of cases) {
        await open(copied, '', { viewport, deviceScaleFactor: ratio });
        const what = `${viewport.width} x ${viewport.height} at ${ratio}`;
        await expectStage(0, want, what, ratio);
        const asked = await page.evaluate(() => document.querySelector('#stage > .picture.shown').getAttribute('src'));
        assert.equal(asked, want === SCREEN_COPY ? 'small/screen/wide.jpg.jpg' : 'wide.jpg', what);
      }
    });

    it('zooms into the original and names it in the context menu', async () => {
      await open(copied);
      const { stage } = await expectStage(0, SCREEN_COPY, 'the copy first');
      // A double click: actual size, one pixel of the original a device pixel.
      await page.dblclick(...centre(stage));
      await eventually(async () => {
        const now = await stageNow();
        assertColour(now.colour, WIDE.colour, 'the original zoomed');
        assertNear(now.picture.width, 3000, 'the original at its actual size');
      }, 'actual size of the original');
      await page.press('0');
      await expectStage(0, WIDE.colour, 'fitted again, still the original');

      await open(copied);
      await expectStage(0, SCREEN_COPY, 'the copy again, in a new page');
      await page.contextClick(...centre(stage));
      await page.press('Escape');
      assert.equal(await page.evaluate(() => document.querySelector('#stage > .picture.shown').getAttribute('src')),
        'wide.jpg', 'the menu names the original');
      await expectStage(0, WIDE.colour, 'the original after the menu');
    });
  });

  describe('pages and origins', () => {
    it('shows the slideshow when nav.html is opened by mistake', async () => {
      await open({ ...show, url: show.url.replace(/frame\.html$/, 'nav.html') });
      await expectPicture(page, show, 0);
    });

    it('keeps every local file in its own origin, as browsers do for users', async () => {
      await open(show);
      await expectPicture(page, show, 0);
      await expectButton(page, LABEL.next); // nav.html is in
      const reach = await page.evaluate(() => {
        try {
          return document.getElementById('nav').contentWindow.document.title;
        } catch (e) {
          return e.name;
        }
      });
      assert.equal(reach, 'SecurityError');
    });
  });
}
