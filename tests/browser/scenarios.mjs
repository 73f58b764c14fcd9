// What a person does with a generated slideshow and what they should see,
// run against one browser (see chromium.test.mjs and firefox.test.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { profileDir } from './lib/browsers.mjs';
import { colour, cp932Bytes, Workshop } from './lib/slideshow.mjs';

const BACKGROUND = [17, 17, 17];
const LABEL = {
  prev: '\u524D\u3078',
  next: '\u6B21\u3078',
  play: '\u518D\u751F',
  pause: '\u4E00\u6642\u505C\u6B62',
  fullscreen: '\u5168\u753B\u9762',
  leaveFullscreen: '\u5168\u753B\u9762\u3092\u7D42\u4E86',
};

// Names a file system allows that mean something in a URL, in HTML or in a
// script string; the first one also lands in frame.html's title.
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
];

// document.title reads with runs of white space as one space.
const asTitle = (text) => text.replace(/[\t\n\f\r ]+/g, ' ').trim();

function pictures(names, size) {
  return names.map((name, i) => ({ name, colour: colour(i), size }));
}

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the page shows: counter, name line, title and where the picture area is.
function readState(page) {
  return page.evaluate(() => {
    const box = document.getElementById('stage').getBoundingClientRect();
    return {
      counter: document.getElementById('counter').textContent,
      name: document.getElementById('name').textContent,
      title: document.title,
      fullscreen: document.fullscreenElement !== null,
      stage: { x: box.x, y: box.y, width: box.width, height: box.height },
    };
  });
}

// Waits until picture `index` (from 0) of `show` is on screen.
async function expectPicture(page, show, index) {
  const { name, colour: want } = show.pictures[index];
  const position = `${index + 1} / ${show.pictures.length}`;
  return eventually(async () => {
    const state = await readState(page);
    assert.equal(state.counter, position);
    assert.equal(state.name, name);
    assert.equal(state.title, asTitle(`${name} (${position})`));
    const shot = await page.screenshot();
    const { x, y, width, height } = state.stage;
    assertColour(shot.pixel(x + width / 2, y + height / 2), want, 'centre');
    return state;
  }, `picture ${position} (${JSON.stringify(name)})`);
}

export function slideshowTests(launch) {
  const workshop = new Workshop();
  let browser;
  let show;
  let page;

  before(async () => {
    browser = await launch(profileDir(workshop.base, 'browser'));
    show = workshop.make(pictures(['one.png', 'two.png', 'three.png', 'four.png']));
  });
  after(async () => {
    await browser?.close();
    workshop.cleanup();
  });
  afterEach(async () => {
    const problems = page ? page.problems : [];
    await page?.close();
    page = null;
    assert.deepEqual(problems, [], 'the page had problems');
  });

  async function open(target, query = '') {
    page = await browser.open(target.url + query);
    return page;
  }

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
    await page.swipe([right, y], [left, y - 20]); // and with a finger
    await expectPicture(page, show, 3);
    await page.swipe([left, y], [right, y]);
    await expectPicture(page, show, 2);
  });

  it('plays and pauses, by key and by button', async () => {
    await open(show, '?interval=0.5');
    await expectPicture(page, show, 0);
    assert.ok(await page.hasButton(LABEL.play));
    await page.press(' ');
    for (const index of [1, 2, 3, 0]) await expectPicture(page, show, index);
    assert.ok(await page.hasButton(LABEL.pause), 'the play button offers to pause');
    await page.clickButton(LABEL.pause);
    await eventually(async () => assert.ok(await page.hasButton(LABEL.play)), 'paused');
    const { counter } = await readState(page);
    await sleep(1000);
    assert.equal((await readState(page)).counter, counter, 'paused, yet it moved on');

    await page.clickButton(LABEL.play);
    await page.press('Home'); // a hand-picked picture while playing, then on it goes
    await expectPicture(page, show, 0);
    await expectPicture(page, show, 1);
  });

  it('goes full screen by the F key and by its button', async () => {
    await open(show);
    await expectPicture(page, show, 0);
    const fullscreen = async (want) =>
      eventually(async () => assert.equal((await readState(page)).fullscreen, want), `full screen ${want}`);
    await page.press('f');
    await fullscreen(true);
    await eventually(async () => assert.ok(await page.hasButton(LABEL.leaveFullscreen)), 'button label');
    await page.press('F');
    await fullscreen(false);
    await page.clickButton(LABEL.fullscreen);
    await fullscreen(true);
    await page.clickButton(LABEL.leaveFullscreen);
    await fullscreen(false);
    await page.press('f'); // the focus is still in the button bar
    await fullscreen(true);

    // While the mouse rests, the bar fades and leaves the picture whole.
    const barLine = async () => {
      const { stage } = await readState(page);
      const bar = await page.evaluate(() => document.getElementById('bar').getBoundingClientRect().y + 26);
      return (await page.screenshot()).pixel(stage.x + stage.width / 2, bar);
    };
    await eventually(async () => assertColour(await barLine(), show.pictures[0].colour, 'bar gone'),
      'the bar fades', 8000);
    await page.move(100, 100);
    await eventually(async () => {
      const seen = await barLine();
      assert.ok(seen.some((v, i) => Math.abs(v - show.pictures[0].colour[i]) > 40), `bar back: ${seen}`);
    }, 'the bar comes back');
  });

  it('fits each picture to the window without distortion', async () => {
    const shapes = workshop.make([
      { name: 'wide.png', size: [400, 100], colour: colour(0) },
      { name: 'tall.png', size: [90, 360], colour: colour(1) },
      { name: 'tiny.png', size: [8, 6], colour: colour(2) },
    ]);
    await open(shapes);
    for (let i = 0; i < shapes.pictures.length; i++) {
      if (i) await page.press('ArrowRight');
      const { stage } = await expectPicture(page, shapes, i);
      const [w, h] = shapes.pictures[i].size;
      const scale = Math.min(stage.width / w, stage.height / h);
      const shown = { width: w * scale, height: h * scale };
      const cx = stage.x + stage.width / 2;
      const cy = stage.y + stage.height / 2;
      const shot = await page.screenshot();
      const inside = [[cx - shown.width / 2 + 3, cy], [cx + shown.width / 2 - 3, cy],
        [cx, cy - shown.height / 2 + 3], [cx, cy + shown.height / 2 - 3]];
      for (const [x, y] of inside) assertColour(shot.pixel(x, y), shapes.pictures[i].colour, `inside ${x},${y}`);
      const outside = [[cx - shown.width / 2 - 3, cy], [cx + shown.width / 2 + 3, cy],
        [cx, cy - shown.height / 2 - 3], [cx, cy + shown.height / 2 + 3]]
        .filter(([x, y]) => x > stage.x && x < stage.x + stage.width && y > stage.y && y < stage.y + stage.height);
      for (const [x, y] of outside) assertColour(shot.pixel(x, y), BACKGROUND, `beside ${x},${y}`);
    }
  });

  it('has the next picture ready before it is shown', async () => {
    const own = workshop.make(pictures(['first.png', 'second.png', 'third.png']));
    await open(own);
    await expectPicture(page, own, 0);
    await sleep(500);
    // Gone from the disk: only a copy fetched in advance can still be shown.
    fs.rmSync(path.join(own.dir, 'second.png'));
    await page.press('ArrowRight');
    await expectPicture(page, own, 1);
  });

  it('shows and loads pictures under hostile names, and no name injects anything', async () => {
    const hostile = workshop.make(pictures(HOSTILE));
    const plain = workshop.make(pictures(['plain.png', ...HOSTILE.slice(1)]));
    await open(plain);
    const shape = () => page.evaluate(() => [...document.querySelectorAll('*')].map((e) => e.tagName).join(' '));
    const expected = await shape();
    assert.deepEqual(page.problems, []);
    await page.close();
    page = null;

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
      const { stage } = await readState(page);
      const shot = await page.screenshot();
      assertColour(shot.pixel(stage.x + stage.width / 2, stage.y + stage.height / 4), BACKGROUND, 'no picture');
    }, 'the message for the missing picture');
    await page.press('ArrowRight');
    await expectPicture(page, own, 2);
    assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true);
    // The browser's own report of the missing file is expected here.
    page.problems.splice(0, Infinity, ...page.problems.filter((p) => !/Failed to load resource: net::ERR_FILE_NOT_FOUND/.test(p)));
  });

  it('shows the slideshow when nav.html is opened by mistake', async () => {
    await open({ ...show, url: show.url.replace(/frame\.html$/, 'nav.html') });
    await expectPicture(page, show, 0);
  });

  it('keeps every local file in its own origin, as browsers do for users', async () => {
    await open(show);
    await expectPicture(page, show, 0);
    const reach = await page.evaluate(() => {
      try {
        return document.getElementById('nav').contentWindow.document.title;
      } catch (e) {
        return e.name;
      }
    });
    assert.equal(reach, 'SecurityError');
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
}
