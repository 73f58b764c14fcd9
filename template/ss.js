// The slideshow's picture table and player, loaded by frame.html.
// Skivora fills in the number of pictures and one line per picture that
// stores its bare file name in `images`.  A percent sign in this file is
// written twice, and Japanese text is written as \u escapes.
//
// Contents.  Each section begins with its own state; a section reads the
// state of the sections above it, and reaches those below through their
// functions.
//   Settings           the numbers and patterns the player goes by
//   Texts              what the page says, in Japanese and in English
//   Keys               one table: each key, its command and its help row
//   The page           its elements, the reader's language, the bar
//   Names              a picture's shown name and URL; the bar and title
//   Which picture      asked for, on screen, drawn: the transitions
//   Playing            autoplay, its interval, the progress line
//   Loading            pictures fetched ahead, waiting under the cover
//   The crossfade      one picture fading into the next while playing
//   Showing            a picture comes in and goes on screen
//   The address        frame.html#sunset.jpg is the picture of that name
//   Fitting and zoom   the picture fitted to the stage, or zoomed in
//   Pointer and touch  clicks, swipes, drags, pinches and the wheel
//   Full screen        and the bar and the pointer going away at rest
//   The overview       every entry as a tile
//   The help           made from the key table
//   Commands           what keys, buttons and the bar's messages run
//   The button bar     nav.html, another origin, talks in messages
//   Start              the first picture, and play if asked
var images = new Array(%0:d);
%1:s
(function () {
  'use strict';

  // ---- Settings

  // Small copies of the pictures, which Skivora writes beside the slideshow
  // when the template folder's sizes.txt asks for them: small/tile/NAME.jpg
  // for the overview's tiles and small/screen/NAME.jpg for the stage, each
  // at most this many pixels on its long side.  Keep these the sizes that
  // sizes.txt names (0: a copy not made, never asked for).  A copy that is
  // missing or does not load gives way to the original.
  var SMALL = { folder: 'small/', tile: 400, screen: 2048 };

  // Seconds between pictures while playing; frame.html?interval=2 overrides it.
  var INTERVAL_SECONDS = 5;
  // The intervals [ and ] choose from, in seconds, and where the one chosen
  // is kept for the next visit (where the browser keeps it for this page).
  var INTERVAL_CHOICES = [1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 45, 60];
  var INTERVAL_STORE = 'skivora.interval';
  // How long a note such as the new interval stays on screen.
  var NOTICE_MS = 1500;
  // How long the note stays that the picture an address names is not in
  // this slideshow (it names the one shown instead).
  var ADDRESS_NOTICE_MS = 6000;
  // While playing, one picture fades into the next over this long (at most
  // 40%% of the interval); a step by hand is immediate, so that a held key
  // keeps up, and so is every step for readers who ask for less motion.
  var CROSSFADE_MS = 600;
  // How long a picture may keep the page waiting before the spinner shows.
  var SPINNER_MS = 300;
  // How long, beyond the interval, the page waits for the picture asked
  // for before it says that the picture could not be loaded in time and
  // goes on (a request that never ends would stop the show for good).  A
  // 5 MB photo takes 25 s over a slow phone link (Chromium's "Slow 4G", 7 s
  // over "Fast 4G"; see docs/performance.md): asked for in advance, as the
  // next picture, it has two intervals and this long to come, 30 s at the
  // usual 5 s interval.  Such a picture keeps loading, and the latest
  // LATE_KEPT of them are kept for their next turn.
  var LATE_MS = 20000;
  var LATE_KEPT = 3;
  // Pictures of more pixels than this (scans, stitched panoramas; more than
  // cameras make) can take a browser seconds to decode, and Chromium draws
  // no new frame of the page meanwhile.  They are not prepared under the
  // cover, where that pause would freeze the picture before them, and the
  // spinner goes up before they are drawn (it turns on its own while the
  // page waits).  (Asking the browser to decode in advance, img.decode(),
  // does not help: Chromium answers at once and decodes as it draws, and
  // Firefox decodes the whole picture, many times the work of the size it
  // is drawn at.)
  var LARGE_PIXELS = 64e6;
  // How long after a picture appears its neighbours start loading.
  var PREFETCH_DELAY_MS = 150;
  // Two clicks or taps this close in time and place are a double click.
  var DOUBLE_CLICK_MS = 300;
  var DOUBLE_CLICK_PX = 30;
  // In full screen and while playing, the bar and the pointer go away after
  // this long at rest.
  var REST_MS = 3000;
  // The largest zoom, in device pixels per picture pixel (the screen's own
  // pixels), and the zoom from which pixels are drawn as crisp squares
  // instead of smoothed, so that single pixels can be inspected.
  var MAX_ZOOM = 16;
  var CRISP_ZOOM = 4;
  // Entries played as video clips (.mov only where the browser can play it;
  // elsewhere it is reported as a picture that cannot be shown).
  var CLIP = /\.(mp4|m4v|webm|ogv|mov)$/i;
  // Pictures that may be animations, started again each time they are shown.
  var ANIMATED = /\.(gif|webp|apng)$/i;

  // ---- Texts: every text the page shows but the help's rows (under Keys),
  // in Japanese, and in English for readers whose browser prefers another
  // language.  The buttons' names (labels) also title the overview and the
  // help.

  var TEXTS = {
    ja: {
      cannotShow: '\u8868\u793A\u3067\u304D\u307E\u305B\u3093: ',
      notFound: '\u898B\u3064\u304B\u308A\u307E\u305B\u3093: ',
      couldNotLoad: '\u8AAD\u307F\u8FBC\u3081\u307E\u305B\u3093\u3067\u3057\u305F: ',
      late: '\u6642\u9593\u5185\u306B\u8AAD\u307F\u8FBC\u3081\u307E\u305B\u3093\u3067\u3057\u305F: ',
      controls: '\u64CD\u4F5C',
      loading: '\u8AAD\u307F\u8FBC\u307F\u4E2D',
      labels: {
        prev: '\u524D\u3078', next: '\u6B21\u3078', play: '\u518D\u751F', pause: '\u4E00\u6642\u505C\u6B62', overview: '\u4E00\u89A7',
        help: '\u30AD\u30FC\u3068\u64CD\u4F5C', fullscreen: '\u5168\u753B\u9762', leaveFullscreen: '\u5168\u753B\u9762\u3092\u7D42\u4E86',
        closeOverview: '\u4E00\u89A7\u3092\u9589\u3058\u308B'
      },
      helpClose: 'Esc \u304B ? \u3067\u9589\u3058\u307E\u3059\u3002',
      notInShow: function (name, shown) {
        return '\u300C' + name + '\u300D\u306F\u3053\u306E\u30B9\u30E9\u30A4\u30C9\u30B7\u30E7\u30FC\u306B\u3042\u308A\u307E\u305B\u3093\u3002\u300C' +
          shown + '\u300D\u3092\u8868\u793A\u3057\u307E\u3059';
      },
      interval: function (seconds) { return '\u8868\u793A\u9593\u9694 ' + seconds + ' \u79D2'; }
    },
    en: {
      cannotShow: 'Cannot show: ',
      notFound: 'Not found: ',
      couldNotLoad: 'Could not load: ',
      late: 'Could not load in time: ',
      controls: 'Controls',
      loading: 'Loading',
      labels: {
        prev: 'Previous', next: 'Next', play: 'Play', pause: 'Pause', overview: 'Overview',
        help: 'Keys and gestures', fullscreen: 'Full screen', leaveFullscreen: 'Leave full screen',
        closeOverview: 'Close the overview'
      },
      helpClose: 'Esc or ? closes it.',
      notInShow: function (name, shown) {
        return '\u201C' + name + '\u201D is not in this slideshow: showing \u201C' + shown + '\u201D';
      },
      interval: function (seconds) { return 'Every ' + seconds + ' s'; }
    }
  };

  // ---- Keys.  This one table gives both what each key does and the rows
  // of the help.  A row is one line of the help: its keys, each written
  //   [as the help shows it, the command it runs, the key values that press it...]
  // (key values as in KeyboardEvent.key; the commands are under Commands),
  // then what the row does and, smaller, what else does it, in Japanese
  // (ja) and English (en).  The keys of a row marked zoomed run their
  // commands while a picture is zoomed, before any other row's; a row
  // marked fullscreenOnly is left out of the help where the browser has
  // no full screen.  (The overview has keys of its own: see The overview.)

  var KEY_ROWS = [
    { keys: [['\u2192', 'next', 'ArrowRight'], ['\u2193', 'next', 'ArrowDown'], ['Page Down', 'next', 'PageDown']],
      ja: { does: '\u6B21\u3078', also: '\u53F3\u534A\u5206\u3092\u30AF\u30EA\u30C3\u30AF\u3001\u5DE6\u3078\u30B9\u30EF\u30A4\u30D7' },
      en: { does: 'Next', also: 'or click the right half, swipe left' } },
    { keys: [['\u2190', 'prev', 'ArrowLeft'], ['\u2191', 'prev', 'ArrowUp'], ['Page Up', 'prev', 'PageUp'],
      ['Backspace', 'prev', 'Backspace']],
      ja: { does: '\u524D\u3078', also: '\u5DE6\u534A\u5206\u3092\u30AF\u30EA\u30C3\u30AF\u3001\u53F3\u3078\u30B9\u30EF\u30A4\u30D7' },
      en: { does: 'Previous', also: 'or click the left half, swipe right' } },
    { keys: [['Home', 'first', 'Home'], ['End', 'last', 'End']],
      ja: { does: '\u6700\u521D\u3001\u6700\u5F8C' },
      en: { does: 'First, last' } },
    { keys: [['Space', 'play', ' '], ['P', 'play', 'p', 'P']],
      ja: { does: '\u518D\u751F\u3001\u4E00\u6642\u505C\u6B62', also: '\u52D5\u753B\u306F\u7D42\u308F\u308B\u307E\u3067\u518D\u751F\u3057\u307E\u3059' },
      en: { does: 'Play, pause', also: 'a video clip plays to its end' } },
    { keys: [['[', 'shorter', '['], [']', 'longer', ']']],
      ja: { does: '\u8868\u793A\u9593\u9694\u3092\u77ED\u304F\u3001\u9577\u304F', also: 'frame.html?play \u3067\u958B\u304F\u3068\u3059\u3050\u306B\u518D\u751F\u3057\u307E\u3059' },
      en: { does: 'Shorter, longer interval', also: 'frame.html?play starts playing at once' } },
    { keys: [['G', 'overview', 'g', 'G']],
      ja: { does: '\u4E00\u89A7', also: '\u77E2\u5370\u3067\u9078\u3073\u3001Enter \u304B\u30AF\u30EA\u30C3\u30AF\u3067\u958B\u304D\u307E\u3059\u3002Esc \u304B G \u3067\u9589\u3058\u307E\u3059' },
      en: { does: 'Overview', also: 'choose with the arrows, open with Enter or a click; Esc or G closes it' } },
    { keys: [['+', 'zoomIn', '+', '='], ['-', 'zoomOut', '-']],
      ja: { does: '\u30BA\u30FC\u30E0', also: '\u30DB\u30A4\u30FC\u30EB\u30012 \u672C\u6307\u3067\u3082\u3002\u30C0\u30D6\u30EB\u30AF\u30EA\u30C3\u30AF\u3001\u30C0\u30D6\u30EB\u30BF\u30C3\u30D7\u3067\u7B49\u500D\uFF08\u753B\u50CF\u306E 1 \u30D4\u30AF\u30BB\u30EB\u3092\u753B\u9762\u306E 1 \u30D4\u30AF\u30BB\u30EB\u306B\uFF09\u3002\u30C9\u30E9\u30C3\u30B0\u3067\u79FB\u52D5\u300216 \u500D\u307E\u3067\u62E1\u5927\u3067\u304D\u30014 \u500D\u304B\u3089\u306F\u753B\u7D20\u3092\u305D\u306E\u307E\u307E\u8868\u793A\u3057\u307E\u3059' },
      en: { does: 'Zoom', also: 'or the wheel, two fingers; double-click or double-tap for actual size, one picture pixel per screen pixel; drag to move. Up to 16 times, with sharp pixels from 4 times' } },
    { zoomed: true,
      keys: [['\u2190', 'panLeft', 'ArrowLeft'], ['\u2192', 'panRight', 'ArrowRight'], ['\u2191', 'panUp', 'ArrowUp'],
        ['\u2193', 'panDown', 'ArrowDown']],
      ja: { does: '\u30BA\u30FC\u30E0\u4E2D\u306F\u753B\u50CF\u3092\u52D5\u304B\u3057\u307E\u3059', also: '1 \u56DE\u3067\u753B\u9762\u306E 1/10\u3002Page Up\u3001Page Down \u306F\u524D\u5F8C\u306E\u753B\u50CF\u3078' },
      en: { does: 'Move a zoomed picture', also: 'a tenth of the view a press; Page Up and Page Down still turn pages' } },
    { keys: [['0', 'unzoom', '0'], ['Esc', 'unzoom', 'Escape']],
      ja: { does: '\u30BA\u30FC\u30E0\u3092\u623B\u3059' },
      en: { does: 'Fit the picture again' } },
    { fullscreenOnly: true,
      keys: [['F', 'fullscreen', 'f', 'F']],
      ja: { does: '\u5168\u753B\u9762', also: 'Esc \u3067\u623B\u308A\u307E\u3059' },
      en: { does: 'Full screen', also: 'Esc leaves it' } },
    { keys: [['?', 'help', '?']],
      ja: { does: '\u3053\u306E\u30D8\u30EB\u30D7' },
      en: { does: 'This help' } }
  ];

  // ---- The page: its elements, the reader's language, the number of
  // pictures and whether the browser offers full screen, none of which
  // changes while the page is open.

  var stage = document.getElementById('stage');
  var cover = document.getElementById('cover');
  var problem = document.getElementById('problem');
  var spinner = document.getElementById('spinner');
  var progress = document.getElementById('progress');
  var nameBox = document.getElementById('name');
  var counter = document.getElementById('counter');
  var said = document.getElementById('said');
  var nav = document.getElementById('nav');
  var bar = document.getElementById('bar');
  var help = document.getElementById('help');
  var overview = document.getElementById('overview');
  var sheet = document.getElementById('sheet');
  var closeButton = document.getElementById('close-overview');
  var notice = document.getElementById('notice');
  var languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
  var language = /^ja\b/i.test(languages[0] || '') ? 'ja' : 'en';
  var text = TEXTS[language];  // the texts in the reader's language
  var count = images.length;
  var canFullscreen = document.fullscreenEnabled === true &&
    typeof document.documentElement.requestFullscreen === 'function';

  document.documentElement.lang = language;
  bar.hidden = false;
  nav.title = text.controls;
  spinner.setAttribute('aria-label', text.loading);
  sheet.setAttribute('aria-label', text.labels.overview);
  overview.setAttribute('aria-label', text.labels.overview);
  closeButton.setAttribute('aria-label', text.labels.closeOverview);
  closeButton.title = text.labels.closeOverview + ' (Esc)';
  // The bar holds as many buttons as this browser can use.
  nav.style.setProperty('--buttons', canFullscreen ? 6 : 5);

  function wrap(index) {
    return ((index %% count) + count) %% count;
  }

  // ---- Names

  // A name as the Linux program writes it when its bytes are not valid
  // UTF-8: each stray byte as a lone surrogate \uDC80-\uDCFF (the byte plus
  // 0xDC00).  Shown, such a byte is U+FFFD; in a URL it is the byte itself,
  // %%XX, so that the browser asks for the file by its exact name.
  // (With the u flag a pair of surrogates is one character and does not
  // match [\uD800-\uDFFF]; only a lone one does.)
  function shownName(index) {
    return String(images[index]).replace(/[\uD800-\uDFFF]/gu, '\uFFFD');
  }

  // A file name made into a URL relative to this page: '#', '?', '%%',
  // spaces and other characters all become escapes of their own.
  function pictureUrl(name) {
    return name.replace(/[\uD800-\uDFFF]|[^\uD800-\uDFFF]+/gu, function (part) {
      var code = part.charCodeAt(0);
      if (part.length > 1 || code < 0xD800 || code > 0xDFFF) return encodeURIComponent(part);
      if (code >= 0xDC80 && code <= 0xDCFF) return '%%' + (code - 0xDC00).toString(16).toUpperCase();
      return '%%EF%%BF%%BD';
    });
  }

  // Copies are made of JPEG files in the slideshow's own folder only; a
  // picture whose copy did not load is asked for as the original from then
  // on (the copy is missing, unreadable or not made yet).
  var COPIED = /^[^\/\\]+\.(jpe?g|jpe|jfif)$/i;
  var noCopy = {};  // index -> true once a copy of that picture failed

  // The URL of picture `index` for a purpose: 'tile', 'screen' (the stage,
  // fitted) or 'original' (zoomed in, a large stage, the context menu).
  function sourceUrl(index, kind) {
    var name = String(images[index]);
    if (kind === 'original' || !SMALL[kind] || noCopy[index] || !COPIED.test(name)) return pictureUrl(name);
    return SMALL.folder + kind + '/' + pictureUrl(name) + '.jpg';
  }

  // Points <img> `picture` at picture `index` for a purpose; `copyUrl` is
  // set while the URL is a copy's.
  function setSource(picture, index, kind) {
    var url = sourceUrl(index, kind);
    picture.copyUrl = url === sourceUrl(index, 'original') ? null : url;
    picture.index = index;
    picture.src = url;
  }

  // Called when `picture` failed to load: true when that was a copy, and
  // the original is now coming instead.  (A picture let go has lost its
  // URL, and is left alone.)
  function fellBack(picture, index) {
    if (!picture.copyUrl || picture.getAttribute('src') !== picture.copyUrl) return false;
    noCopy[index] = true;
    setSource(picture, index, 'original');
    return true;
  }

  function isClip(index) {
    return CLIP.test(String(images[index]));
  }

  // The bar and the title name a picture: the one on screen, or the tile
  // chosen in the overview.  (A picture going on screen is named on the bar
  // at once and in the title once it is drawn.)  Until the first picture
  // is drawn the title says that it is loading, and which one: frame.html
  // names the first picture, which may not be the one asked for.
  function position(index) {
    return (index + 1) + ' / ' + count;
  }

  function labelBar(index) {
    var name = shownName(index);
    nameBox.textContent = name;
    nameBox.title = name;
    counter.textContent = position(index);
  }

  function labelTitle(index) {
    document.title = shownName(index) + ' (' + position(index) + ')';
  }

  function labelTitleLoading(index) {
    document.title = text.loading + ' (' + position(index) + ')';
  }

  // A screen reader hears the picture drawn, or the message in its place,
  // with its position: once a step (see present).
  function announce(index, message) {
    said.textContent = (message || shownName(index)) + ' (' + position(index) + ')';
  }

  function label(index) {
    labelBar(index);
    labelTitle(index);
  }

  // ---- Which picture.  A picture is asked for (by a step, a key, the
  // address or the overview); it comes in, or fails to, and goes on screen
  // with its name on the bar; then it is drawn, and the title and the
  // address name it and autoplay's clock starts.  `slide` holds how far
  // the pictures have come, and changes only through its transitions (ask,
  // arrives, goesOnScreen, wasDrawn), called from Showing, which does what
  // the page shows at each.

  var slide = {
    asked: -1,      // the picture asked for, on screen once it has come in: where a step goes from
    current: -1,    // the picture on screen, or going on screen in the next frame
    drawn: -1,      // the picture drawn
    fading: false,  // whether the picture asked for fades in (a step while playing)

    // Picture `index` is asked for; false when it is on its way already
    // (asked for again, it goes on coming).
    ask: function (index, fading) {
      if (index === this.asked && index !== this.current && hasEntry(index)) return false;
      this.fading = !!fading;
      this.asked = index;
      return true;
    },

    // Entry `item` has come in, or failed to (or, a large picture, the
    // spinner has been drawn before it): whether it goes on screen, as it
    // does while it is still the picture asked for.
    arrives: function (item) {
      return this.asked === item.index && isKept(item);
    },

    // Entry `item` goes on screen, drawn in the next frame; a large picture
    // counts as drawn only once it is (it may take seconds to decode).
    goesOnScreen: function (item, large) {
      this.current = item.index;
      if (!large) this.drawn = item.index;
    },

    // The frame with entry `item` has been drawn; false when another
    // picture has gone on screen since.
    wasDrawn: function (item) {
      if (this.current !== item.index) return false;
      this.drawn = item.index;
      return true;
    },

    // Where a step goes from: the picture asked for, also while it keeps
    // the reader waiting, so that three steps ask for the third picture
    // on, and a picture that never comes can be stepped past.
    stepFrom: function () {
      return this.asked >= 0 ? this.asked : 0;
    },

    // Whether the picture asked for is on screen and drawn: the clock of
    // autoplay runs only then.
    isSettled: function () {
      return this.asked === this.current && this.drawn === this.current;
    }
  };

  // ---- Playing: each picture stays the interval from when it appears; a
  // clip stays until it ends.  The line at the foot of the stage shows how
  // much of the interval has gone.  While playing the screen stays awake.

  var playing = false;
  var intervalMs = startingInterval();
  // frame.html?play starts playing at once, as on an unattended screen.
  var playAtOnce = /[?&]play(=[^&]*)?(&|$)/.test(location.search);
  var stepTimer = 0;              // the step to the next picture once the interval is over
  var progressAnimation = null;   // the progress line's animation over the interval
  var noticeTimer = 0;            // hides the note on screen
  var wakeLockRequest = null;     // the screen's wake lock (a promise of it) while playing

  // The interval: the address's, else the one the reader chose last time.
  function startingInterval() {
    var inAddress = /[?&]interval=([0-9.]+)/.exec(location.search);
    var stored = storedInterval();
    if (inAddress && Number(inAddress[1]) > 0) return Number(inAddress[1]) * 1000;
    if (stored) return stored * 1000;
    return INTERVAL_SECONDS * 1000;
  }

  function storedInterval() {
    try {
      var seconds = Number(localStorage.getItem(INTERVAL_STORE));
      return INTERVAL_CHOICES.indexOf(seconds) >= 0 ? seconds : 0;
    } catch (e) {
      return 0;
    }
  }

  // Starts the interval of the picture on screen again, or stops it.
  function scheduleStep() {
    clearTimeout(stepTimer);
    if (progressAnimation) progressAnimation.cancel();
    progressAnimation = null;
    progress.hidden = true;
    if (!playing || !slide.isSettled()) return;
    var clip = clipOnScreen();
    if (clip) {
      if (clip.ended) playClip(clip);
      return;
    }
    stepTimer = setTimeout(function () { step(1, true); }, intervalMs);
    progress.hidden = false;
    if (progress.animate) {
      progressAnimation = progress.animate([{ transform: 'scaleX(0)' }, { transform: 'scaleX(1)' }],
        { duration: intervalMs, easing: 'linear', fill: 'forwards' });
    }
  }

  function setPlaying(on) {
    playing = on && count > 1;
    document.body.classList.toggle('playing', playing);
    if (!playing) endFade();
    scheduleStep();
    showBarAndPointer();
    keepAwake();
    sendState();
  }

  // [ and ] choose a shorter or a longer interval from INTERVAL_CHOICES; it
  // applies to the picture on screen at once, shows for a moment, and is
  // kept for the next visit where the browser keeps local storage.
  function changeInterval(direction) {
    var seconds = intervalMs / 1000;
    var choice = direction > 0 ? INTERVAL_CHOICES[INTERVAL_CHOICES.length - 1] : INTERVAL_CHOICES[0];
    for (var i = 0; i < INTERVAL_CHOICES.length; i++) {
      var c = direction > 0 ? INTERVAL_CHOICES[i] : INTERVAL_CHOICES[INTERVAL_CHOICES.length - 1 - i];
      if (direction > 0 ? c > seconds : c < seconds) { choice = c; break; }
    }
    intervalMs = choice * 1000;
    try {
      localStorage.setItem(INTERVAL_STORE, String(choice));
    } catch (e) { /* no storage here: for this visit only */ }
    showNotice(text.interval(choice));
    scheduleStep();
  }

  function showNotice(message, ms) {
    notice.textContent = message;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice.hidden = true; }, ms || NOTICE_MS);
  }

  // While playing the screen stays awake, where the browser offers that.
  // The browser lets go of the lock when the page is hidden: it is taken
  // again when the page is back in view.
  function keepAwake() {
    if (!playing) {
      if (wakeLockRequest) {
        var lock = wakeLockRequest;
        wakeLockRequest = null;
        lock.then(function (sentinel) { if (sentinel) sentinel.release().catch(function () {}); });
      }
      return;
    }
    if (wakeLockRequest || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    var asking = wakeLockRequest = navigator.wakeLock.request('screen').then(function (sentinel) {
      sentinel.addEventListener('release', function () {
        if (wakeLockRequest === asking) wakeLockRequest = null;
      });
      return sentinel;
    }, function () {
      if (wakeLockRequest === asking) wakeLockRequest = null;
      return null;
    });
  }
  document.addEventListener('visibilitychange', keepAwake);

  // ---- Loading.  A picture goes on screen, with its name and position,
  // only once it has come in.  The next and the previous picture are
  // fetched while the current one is shown, and wait on the stage under
  // the cover (an opaque layer below the picture on screen), fitted as
  // they will be shown, so that the browser decodes them at that size
  // before their turn: a step to one of them is a change of layers.

  // index -> { index, element, ready, ok, failure, late, spinnerRaised }
  // for the pictures near the one on screen: ok is null until the picture
  // has come in, then whether it can be shown; failure says why not (see
  // whyFailed); late once it kept the page waiting too long.
  var entries = {};
  // The pictures that were not in in time (indexes, the latest last): they
  // go on loading, to be shown when their turn comes again.
  var late = [];

  // The entry of picture `index`, made (and its picture asked for) if need be.
  function entryFor(index) {
    if (entries[index]) return entries[index];
    var item = { index: index, ok: null };
    var element;
    var url = sourceUrl(index, 'original');
    if (isClip(index)) {
      element = document.createElement('video');
      element.className = 'clip';
      element.controls = true;
      element.playsInline = true;
      element.preload = 'auto';
      element.addEventListener('ended', function () {
        if (playing && slide.current === index) step(1);
      });
    } else {
      element = new Image();
      element.className = 'picture';
      element.alt = shownName(index);
      element.draggable = false;
      element.decoding = 'async';
    }
    item.ready = new Promise(function (resolve) {
      element.addEventListener(isClip(index) ? 'loadeddata' : 'load', function () { resolve(true); });
      element.addEventListener('error', function () {
        if (!fellBack(element, index)) resolve(false);
      });
    }).then(function (ok) {
      return ok || whyFailed(url).then(function (why) {
        item.failure = why;
        return false;
      });
    });
    if (element.tagName === 'IMG') setSource(element, index, copyMayCover() ? 'screen' : 'original');
    else element.src = url;
    item.element = element;
    item.ready.then(function (ok) {
      item.ok = ok;
      if (!ok || element.tagName !== 'IMG') return;
      element.large = element.naturalWidth * element.naturalHeight > LARGE_PIXELS;
      if (entries[index] === item && !element.parentNode) {
        measure(element);
        fit(element);
        if (!element.large) stage.insertBefore(element, cover);
        if (element.copyUrl && !copyCovers(element)) showOriginal(element);
      }
    });
    entries[index] = item;
    return item;
  }

  // Why a picture did not come, over the web, where the page can ask the
  // server again: 'missing' (it has no such file), 'network' (the link
  // failed, or the server did: the picture is asked for again when the
  // reader comes back to it) or 'unreadable' (it came, and is no picture
  // this browser shows).  Of a local file the browser tells no more than
  // that it cannot be shown.
  function whyFailed(url) {
    if (!/^https?:$/.test(location.protocol) || !window.fetch) return Promise.resolve('unreadable');
    return fetch(url, { method: 'HEAD', cache: 'no-store' }).then(function (response) {
      if (response.status === 404 || response.status === 410) return 'missing';
      return response.ok ? 'unreadable' : 'network';
    }, function () {
      return 'network';
    });
  }

  function hasEntry(index) {
    return !!entries[index];
  }

  // Whether entry `item` is still kept (not dropped by keepOnly).
  function isKept(item) {
    return entries[item.index] === item;
  }

  // Drops every entry but those of these indexes, those whose element is
  // one of `elements` and the late ones; a dropped picture stops loading.
  function keepOnly(indexes, elements) {
    for (var key in entries) {
      var item = entries[key];
      if (indexes.indexOf(item.index) >= 0 || elements.indexOf(item.element) >= 0) continue;
      if (late.indexOf(item.index) >= 0) continue;
      drop(item);
    }
  }

  function drop(item) {
    if (item.element.parentNode) stage.removeChild(item.element);
    unload(item.element);
    delete entries[item.index];
  }

  // Stops a picture or clip loading.  (A picture's src is emptied rather
  // than removed: without it, Chromium keeps the element for good.)
  function unload(element) {
    if (element.tagName === 'VIDEO') {
      element.pause();
      element.removeAttribute('src');
      element.load();
    } else {
      element.src = '';
    }
  }

  // Picture `index` was not in in time: it is kept loading (the latest
  // LATE_KEPT of such pictures are).
  function keepLate(index) {
    late = late.filter(function (i) { return i !== index; }).concat([index]).slice(-LATE_KEPT);
  }

  function neighbours(index) {
    return count > 1 ? [wrap(index + 1), wrap(index - 1)] : [];
  }

  // ---- The crossfade while playing: the new picture, on screen with its
  // name from the first frame, fades in over the one before, which leaves
  // when it is covered.  Pictures only (a clip or a message comes at once),
  // never for readers who ask for less motion, and never for a step by hand.

  var crossfade = null;  // { leaving, animation } while one picture fades into the next
  var lessMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

  // How long element `from` fades into `to`: 0 for no fade.
  function fadeMs(from, to) {
    if (!slide.fading || !playing || !from || !to || from.tagName !== 'IMG' || to.tagName !== 'IMG') return 0;
    if ((lessMotion && lessMotion.matches) || !to.animate) return 0;
    return Math.min(CROSSFADE_MS, intervalMs * 0.4);
  }

  function startFade(from, to, ms) {
    var animation = to.animate([{ opacity: 0 }, { opacity: 1 }], { duration: ms, easing: 'ease-in-out' });
    crossfade = { leaving: from, animation: animation };
    animation.onfinish = function () {
      if (crossfade && crossfade.animation === animation) endFade();
    };
  }

  // Ends a fade at once: the new picture whole, the one before gone.
  function endFade() {
    if (!crossfade) return;
    var done = crossfade;
    crossfade = null;
    done.animation.cancel();
    done.leaving.classList.remove('leaving');
    if (done.leaving.large && done.leaving.parentNode) stage.removeChild(done.leaving);
  }

  // ---- Showing.  show() asks for a picture and waits for it; present()
  // puts it on screen once it has come in, and with it its name and
  // position: on the bar in the same frame, in the title and the address
  // (and the clock of autoplay starts) once that frame is drawn.

  var shownElement = null;    // the element on screen: an <img>, a <video> or null
  var spinnerTimer = 0;       // raises the spinner while the picture asked for keeps the reader waiting
  var lateTimer = 0;          // gives up waiting for the picture asked for
  var prefetchTimer = 0;      // fetches the neighbours once the picture on screen is drawn
  var animationRestarts = 0;  // gives each showing of an animation an address of its own

  // Shows picture `index`; `fading`: a step while playing, which fades in.
  function show(index, fading) {
    if (count === 0) return;
    index = wrap(index);
    if (!slide.ask(index, fading)) return;
    // Autoplay's clock waits for the picture asked for, which may be slow to
    // come: running on, it would step past it.  It starts again once that
    // picture is drawn.
    scheduleStep();
    if (slide.drawn < 0) labelTitleLoading(index);
    var item = entryFor(index);
    // A picture the link failed to bring is asked for again.
    if (item.failure === 'network') {
      drop(item);
      item = entryFor(index);
    }
    keepOnly([index, slide.current].concat(neighbours(slide.current)), keptElements());
    clearTimeout(spinnerTimer);
    clearTimeout(lateTimer);
    if (item.ok !== null) {
      // In already: it goes on screen at once.
      if (slide.arrives(item)) present(item);
      return;
    }
    spinnerTimer = setTimeout(function () { spinner.hidden = false; }, SPINNER_MS);
    // Not in after the interval and LATE_MS: the page says so in its place
    // and goes on; the picture still goes on screen if it comes while it
    // is the one asked for.
    lateTimer = setTimeout(function () {
      if (!slide.arrives(item) || item.ok !== null) return;
      item.late = true;
      keepLate(index);
      present(item);
    }, intervalMs + LATE_MS);
    if (!item.awaited) {
      item.awaited = true;
      item.ready.then(function () {
        if (slide.arrives(item)) present(item);
      });
    }
  }

  // A step goes from the picture asked for (see slide.stepFrom).
  function step(delta, fading) {
    show(slide.stepFrom() + delta, fading);
  }

  // Puts entry `item`, come in, failed or late, on screen; a large picture
  // once the spinner is up.
  function present(item) {
    clearTimeout(spinnerTimer);
    clearTimeout(lateTimer);
    clearTimeout(prefetchTimer);
    var large = item.ok && item.element.large;
    // A large picture: the spinner goes up first, over the picture before.
    if (large && !item.spinnerRaised) {
      item.spinnerRaised = true;
      spinner.hidden = false;
      whenDrawn(function () {
        if (slide.arrives(item)) present(item);
        else item.spinnerRaised = false;
      });
      return;
    }
    spinner.hidden = true;
    replaceShownElement(item);
    slide.goesOnScreen(item, large);
    unzoom();
    if (item.ok) late = late.filter(function (i) { return i !== item.index; });
    problem.hidden = !!item.ok;
    problem.textContent = problemText(item);
    // (While the overview is open, the bar names the tile chosen there.)
    if (overview.hidden) labelBar(item.index);
    else drawTiles();
    var clip = clipOnScreen();
    if (clip) playClip(clip);
    prepareNeighbours(item.index);
    whenDrawn(function () {
      if (!slide.wasDrawn(item)) return;
      item.spinnerRaised = false;
      rememberPlace(item.index);
      if (overview.hidden) labelTitle(item.index);
      // Not while playing, unless asked for by a step by hand.
      if (!(playing && slide.fading)) announce(item.index, problemText(item));
      if (playing) scheduleStep();
    });
  }

  // What the stage says in place of entry `item`'s picture: nothing once
  // it is in.
  function problemText(item) {
    if (item.ok) return '';
    var why = item.ok === null ? text.late
      : item.failure === 'missing' ? text.notFound
      : item.failure === 'network' ? text.couldNotLoad : text.cannotShow;
    return why + shownName(item.index);
  }

  // Puts the element of entry `item` (none for a picture that cannot be
  // shown) on the stage in place of the one there, fading while playing.
  function replaceShownElement(item) {
    var next = item.ok ? item.element : null;
    if (shownElement === next) return;
    endFade();
    var ms = fadeMs(shownElement, next);
    if (shownElement) takeOffScreen(shownElement, ms);
    if (next) {
      next.classList.add('shown');
      if (!next.parentNode) stage.insertBefore(next, cover);
      if (next.tagName === 'IMG' && ANIMATED.test(String(images[item.index]))) restartAnimation(next, item.index);
      if (next.tagName === 'IMG') decodeBeforeFirstFrame(next);
      if (ms) startFade(shownElement, next, ms);
    }
    shownElement = next;
  }

  // The element on screen leaves it; fading (`ms`), it stays in view under
  // the new one.  A clip leaves the stage, and so does a large picture
  // (drawn again under the cover, it would be decoded again); others may
  // wait under the cover again.
  function takeOffScreen(element, ms) {
    element.classList.remove('shown');
    if (ms) element.classList.add('leaving');
    if (element.tagName === 'VIDEO') {
      element.pause();
      stage.removeChild(element);
    } else if (element.large && !ms) {
      stage.removeChild(element);
    }
  }

  // An animation loaded in advance has been running under the cover: it
  // starts again at its first frame.  Both browsers do that for an address
  // of its own; another fragment is one, which the browser answers from the
  // picture it has (no server sees a fragment).
  function restartAnimation(picture, index) {
    picture.src = pictureUrl(String(images[index])) + '#' + (++animationRestarts);
  }

  // The first frame with this picture waits until it is decoded, so that
  // the name never stands beside another picture; later frames (zooming)
  // may show it coarse while a finer copy is decoded.
  function decodeBeforeFirstFrame(picture) {
    picture.decoding = 'sync';
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { picture.decoding = 'async'; });
    });
  }

  // Keeps the entries of picture `index` and its neighbours (and the
  // elements on screen); the neighbours are fetched once this picture has
  // been drawn, so that decoding them does not hold up its first frame; so
  // are the buttons the first time.
  function prepareNeighbours(index) {
    var around = neighbours(index);
    keepOnly([index].concat(around), keptElements());
    prefetchTimer = setTimeout(function () {
      loadButtons();
      for (var i = 0; i < around.length; i++) {
        if (!isClip(around[i])) entryFor(around[i]);
      }
    }, PREFETCH_DELAY_MS);
  }

  // The elements whose entries stay whatever their index: the one on
  // screen and the one fading out.
  function keptElements() {
    return [shownElement, crossfade ? crossfade.leaving : null];
  }

  function clipOnScreen() {
    return shownElement && shownElement.tagName === 'VIDEO' ? shownElement : null;
  }

  // Calls `then` once the page has drawn what it holds now: in Chromium,
  // whose frames overlap, the third frame from now begins only then.  (A
  // page out of sight draws nothing, and waits for nothing.)
  function whenDrawn(then) {
    var frames = 3;
    var next = function () {
      if (document.hidden || --frames < 0) then();
      else requestAnimationFrame(next);
    };
    next();
  }

  // A clip plays at once; where the browser allows that only without
  // sound, it plays muted and its controls turn the sound on.
  function playClip(clip) {
    clip.currentTime = 0;
    var started = clip.play();
    if (started && started.catch) {
      started.catch(function () {
        clip.muted = true;
        clip.play().catch(function () {});
      });
    }
  }

  // ---- The address: frame.html#sunset.jpg is the picture of that name,
  // written as in its URL, so that a link saved or shared opens that
  // picture also once pictures are added or the slideshow is made again.
  // A number is a position: frame.html#5, the fifth picture, as links said
  // before names did (a name of digits alone has its first digit escaped:
  // #%%3125 is "125").  The second picture of one name is #name:2, and so
  // on (a colon in a name is escaped).  A name this slideshow does not have
  // opens the nearest one (see nearestName), with a note.  Moving replaces
  // the address instead of adding to the history, and a reload stays where
  // it was.

  function addressOf(index) {
    var name = String(images[index]);
    var address = pictureUrl(name);
    if (/^[0-9]+$/.test(address)) address = '%%3' + address;
    var copy = 1;  // which picture of this name it is
    for (var i = 0; i < index; i++) {
      if (String(images[i]) === name) copy++;
    }
    return copy > 1 ? address + ':' + copy : address;
  }

  // An address with every byte written as %%XX, in capitals, so that two
  // spellings of one name compare equal.
  function canonical(address) {
    return address.replace(/%%[0-9A-Fa-f]{2}|[^%%]+|%%/g, function (part) {
      if (part.length === 3 && part.charAt(0) === '%%') return part.toUpperCase();
      var escaped;
      try {
        escaped = encodeURIComponent(part);
      } catch (e) {
        escaped = part;  // a lone surrogate, which no address holds
      }
      return escaped.replace(/%%[0-9A-F]{2}|[^%%]/g, function (c) {
        return c.length === 3 ? c : '%%' + ('0' + c.charCodeAt(0).toString(16).toUpperCase()).slice(-2);
      });
    });
  }

  // The index of the picture whose address this is (of more pictures of
  // its name than there are, the last), or -1.  Names are compared as text
  // where the address decodes as UTF-8 (quick, also for 20,000 names), else
  // byte for byte.
  function indexOfAddress(address) {
    var copy = 1;
    var mark = /:([0-9]+)$/.exec(address);
    if (mark) {
      copy = Number(mark[1]);
      address = address.slice(0, mark.index);
    }
    var name = null;
    try {
      name = decodeURIComponent(address);
    } catch (e) { /* bytes that are not UTF-8 */ }
    var key = name === null ? canonical(address) : null;
    var found = -1;
    for (var i = 0, seen = 0; i < count && seen < copy; i++) {
      if (name !== null ? String(images[i]) === name : canonical(pictureUrl(String(images[i]))) === key) {
        found = i;
        seen++;
      }
    }
    return found;
  }

  // The name an address stands for, as shown (bytes that are not UTF-8 as
  // U+FFFD).
  function nameOfAddress(address) {
    return address.replace(/(%%[0-9A-Fa-f]{2})+/g, function (run) {
      try {
        return decodeURIComponent(run);
      } catch (e) {
        return '\uFFFD';
      }
    });
  }

  // The picture nearest a name this slideshow does not have: of the names
  // that begin with the most of it, the first that sorts after it (numbers
  // by value), else the last before it; the first picture when no name
  // begins as it does.  Photos of a camera or a series are shown in name
  // order, and a link to one that has gone opens the one after it.
  function nearestName(name) {
    var longest = 0;
    var shared = [];
    for (var i = 0; i < count; i++) {
      var other = String(images[i]);
      var n = 0;
      while (n < name.length && n < other.length && name.charCodeAt(n) === other.charCodeAt(n)) n++;
      if (n > longest) {
        longest = n;
        shared = [];
      }
      if (n === longest && n > 0) shared.push(i);
    }
    if (!shared.length) return 0;
    var order = window.Intl ? new Intl.Collator(undefined, { numeric: true }).compare
      : function (a, b) { return a < b ? -1 : a > b ? 1 : 0; };
    var after = -1;
    var before = -1;
    shared.forEach(function (index) {
      var other = String(images[index]);
      if (order(other, name) > 0) {
        if (after < 0 || order(other, String(images[after])) < 0) after = index;
      } else if (before < 0 || order(other, String(images[before])) > 0) {
        before = index;
      }
    });
    return after >= 0 ? after : before;
  }

  // The picture the address names: { index }, with `missing`, the name
  // asked for, when this slideshow has no picture of that name.
  function placeInUrl() {
    var address = location.hash.replace(/^#/, '');
    if (/^[0-9]+$/.test(address)) {
      var number = Number(address);
      return { index: number >= 1 && number <= count ? number - 1 : 0 };
    }
    if (!address || count === 0) return { index: 0 };
    var index = indexOfAddress(address);
    if (index >= 0) return { index: index };
    var name = nameOfAddress(address.replace(/:[0-9]+$/, ''));
    return { index: nearestName(name), missing: name };
  }

  // Shows the picture the address names, and says so when it is another.
  function goToAddress() {
    var place = placeInUrl();
    if (place.missing) showNotice(text.notInShow(place.missing, shownName(place.index)), ADDRESS_NOTICE_MS);
    if (place.index !== slide.asked) show(place.index);
    else if (slide.isSettled()) rememberPlace(place.index);
  }

  function rememberPlace(index) {
    var hash = '#' + addressOf(index);
    if (location.hash === hash) return;
    try {
      history.replaceState(history.state, '', hash);
    } catch (e) {
      location.replace(hash);
    }
  }

  window.addEventListener('hashchange', goToAddress);

  // ---- Fitting and zoom.  A picture is never drawn larger than its own
  // size unless the reader zooms in; zoomed, it keeps its place under the
  // pointer or the fingers and cannot be pushed out of the stage.  Scales
  // are in page (CSS) pixels per picture pixel.  A picture's actual size is
  // one picture pixel per device pixel: on a screen with two device pixels
  // to a page pixel, half its size in page pixels.  A drawing (SVG) has no
  // pixels of its own: its actual size is its size in page pixels.

  var zoom = null;                         // { scale, x, y } while zoomed, null while fitted
  var zoomPoint = null;                    // where on the stage the last zoom kept its place
  var placement = { scale: 1, x: 0, y: 0 };  // where the picture on screen was last placed
  // The browsers give a picture without a size of its own a made-up natural
  // size (300 x 150, or that width or height at its proportions).  Laid out
  // with an automatic size, such a picture takes the width it is given,
  // where a picture with a size keeps its own: so it is found once loaded,
  // in this box.
  var sizer = document.createElement('div');
  sizer.className = 'sizer';
  stage.appendChild(sizer);

  function zoomable() {
    return !!shownElement && shownElement.tagName === 'IMG';
  }

  // A picture's own size in page pixels.  A picture that has none, an SVG
  // drawing with a viewBox but no width and height, is scalable: its own
  // size is as large as the stage allows, in its proportions.
  function ownSize(picture) {
    var ratio = picture.scalableRatio;
    if (!ratio) return { width: picture.naturalWidth, height: picture.naturalHeight };
    var width = stage.clientWidth;
    var height = stage.clientHeight;
    return width > height * ratio ? { width: height * ratio, height: height } : { width: width, height: width / ratio };
  }

  function measure(picture) {
    var given = picture.naturalWidth + 100;
    picture.style.width = picture.style.height = '';
    sizer.style.width = given + 'px';
    sizer.appendChild(picture);
    var box = picture.getBoundingClientRect();
    sizer.removeChild(picture);
    if (Math.abs(box.width - given) < 1 && box.height > 0) picture.scalableRatio = box.width / box.height;
  }

  function devicePixels() {
    return window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  }

  function actualScale(picture) {
    return picture.scalableRatio || /\.svgz?([?#]|$)/i.test(picture.src) ? 1 : 1 / devicePixels();
  }

  function fitScale(picture) {
    var size = ownSize(picture);
    return Math.min(stage.clientWidth / size.width, stage.clientHeight / size.height, actualScale(picture));
  }

  // A place on the device pixel grid, so that a picture at its actual size
  // (or a whole multiple of it) is drawn pixel for pixel, not resampled.
  function onPixels(value) {
    var ratio = devicePixels();
    return Math.round(value * ratio) / ratio;
  }

  // Sizes and places a picture: zoomed by `at` ({ scale, x, y }), or fitted
  // and centred without it.  Returns where it went.
  function place(picture, at) {
    var width = stage.clientWidth;
    var height = stage.clientHeight;
    var scale = at ? at.scale : fitScale(picture);
    var size = ownSize(picture);
    var w = size.width * scale;
    var h = size.height * scale;
    var x = w <= width ? (width - w) / 2 : Math.min(0, Math.max(width - w, at ? at.x : 0));
    var y = h <= height ? (height - h) / 2 : Math.min(0, Math.max(height - h, at ? at.y : 0));
    picture.style.width = w + 'px';
    picture.style.height = h + 'px';
    // (Only the drawing is rounded: a drag of many small moves adds up.)
    picture.style.transform = 'translate(' + onPixels(x) + 'px, ' + onPixels(y) + 'px)';
    picture.classList.toggle('crisp', scale * devicePixels() >= CRISP_ZOOM * 0.999);
    return { scale: scale, x: x, y: y };
  }

  function fit(picture) {
    place(picture, null);
  }

  function layout() {
    stage.classList.toggle('zoomed', !!zoom);
    if (!zoomable()) return;
    if (shownElement.copyUrl && (zoom || !copyCovers(shownElement))) showOriginal(shownElement);
    placement = place(shownElement, zoom);
    if (zoom) zoom = placement;
  }

  // Zooms to `scale` keeping the picture point under (px, py) in place;
  // (ox, oy) is where that point was, when the fingers have moved it.
  function zoomTo(scale, px, py, ox, oy) {
    if (!zoomable()) return;
    var fit = fitScale(shownElement);
    scale = Math.min(Math.max(scale, fit), Math.max(MAX_ZOOM / devicePixels(), fit));
    if (ox === undefined) { ox = px; oy = py; }
    zoomPoint = { x: px, y: py };
    if (scale <= fit * 1.001) {
      zoom = null;
    } else {
      zoom = {
        scale: scale,
        x: px - (ox - placement.x) * scale / placement.scale,
        y: py - (oy - placement.y) * scale / placement.scale
      };
    }
    layout();
  }

  function zoomBy(factor, px, py) {
    if (px === undefined) { px = stage.clientWidth / 2; py = stage.clientHeight / 2; }
    zoomTo(placement.scale * factor, px, py);
  }

  // Fitted <-> actual size; a picture already at its own size doubles.
  function toggleZoom(px, py) {
    if (zoom) {
      unzoom();
    } else if (zoomable()) {
      var actual = actualScale(shownElement);
      zoomTo(fitScale(shownElement) < actual ? actual : 2 * actual, px, py);
    }
  }

  // Moves a zoomed picture (dx, dy) page pixels; its edges stop it.
  function moveBy(dx, dy) {
    if (!zoom) return;
    zoom.x += dx;
    zoom.y += dy;
    layout();
  }

  // The arrows move a zoomed picture by a tenth of the view a press:
  // `across` tenths to the right, `down` tenths down.
  function pan(across, down) {
    moveBy(across * stage.clientWidth / 10, down * stage.clientHeight / 10);
  }

  function unzoom() {
    zoom = null;
    layout();
  }

  // The stage asks for a picture's screen copy where the copy may cover
  // it in device pixels: where the stage's short side is no longer than
  // the copy's long side.  (Then it always does when the stage's long side
  // is no longer either; otherwise the picture's shape decides, once the
  // copy is in: copyCovers.)
  function copyMayCover() {
    return Math.min(stage.clientWidth, stage.clientHeight) * devicePixels() <= SMALL.screen;
  }

  // Whether `picture`, from its screen copy, fitted to the stage takes no
  // more than one copy pixel a device pixel, or is the original's own size
  // (a copy shorter than SMALL.screen: copies are never enlarged).
  function copyCovers(picture) {
    var width = picture.naturalWidth;
    var height = picture.naturalHeight;
    if (Math.max(width, height) < SMALL.screen) return true;
    return Math.min(stage.clientWidth / width, stage.clientHeight / height) * devicePixels() <= 1.001;
  }

  // A picture from its screen copy (on screen, or waiting under the cover)
  // whose original is wanted: zoomed in, or a stage larger than the copy.
  // The original is fetched and decoded beside it, then takes the copy's
  // place.  (A large one waits until its picture is on screen.)
  function showOriginal(picture) {
    if (!picture.copyUrl || picture.original) return;
    var copy = picture.copyUrl;
    var original = picture.original = new Image();
    original.src = sourceUrl(picture.index, 'original');
    original.decode().then(function () {
      picture.original = null;
      if (picture.getAttribute('src') !== copy) return;
      if (picture === shownElement || original.naturalWidth * original.naturalHeight <= LARGE_PIXELS) {
        swapInOriginal(picture);
      }
    }, function () {
      picture.original = null;  // the copy stays
    });
  }

  // `picture` shows its original instead of its copy.  On screen, in the
  // same box: a zoom keeps the size on screen, and actual size, where the
  // zoom was, becomes the original's own.
  function swapInOriginal(picture) {
    var before = picture.naturalWidth;
    picture.copyUrl = null;
    picture.src = sourceUrl(picture.index, 'original');
    decodeBeforeFirstFrame(picture);
    var settle = function () {
      if (!picture.naturalWidth) return;
      if (picture !== shownElement) {
        if (picture.parentNode) fit(picture);
        return;
      }
      if (zoom && before > 0) {
        var actual = Math.abs(zoom.scale - actualScale(picture)) < zoom.scale * 1e-3;
        zoom.scale *= before / picture.naturalWidth;
        placement = zoom;
        if (actual && zoomPoint) zoomTo(actualScale(picture), zoomPoint.x, zoomPoint.y);
      }
      layout();
    };
    if (picture.complete) settle();
    else picture.addEventListener('load', settle, { once: true });
  }

  // The browser's own menu on the picture (save it, open it in a new tab)
  // names the original, never the copy.
  stage.addEventListener('contextmenu', function (e) {
    if (e.target === shownElement && shownElement.copyUrl) swapInOriginal(shownElement);
  });

  // The stage changes size with the window, and also when the bar floats
  // over the picture in full screen or wraps in a narrow window.
  function relayout() {
    for (var key in entries) {
      var waiting = entries[key].element;
      if (waiting !== shownElement && waiting.tagName === 'IMG' && waiting.parentNode) fit(waiting);
    }
    layout();
    if (!overview.hidden) {
      arrangeTiles();
      revealSelected(false);
    }
  }
  if (window.ResizeObserver) new ResizeObserver(relayout).observe(stage);
  else window.addEventListener('resize', relayout);

  // ---- Pointer and touch on the stage.  Fitted: a click on the right half
  // goes forward and on the left half back, a horizontal swipe turns the
  // page the way a finger pushes it.  Zoomed: dragging moves the picture.
  // Everywhere: a double click or double tap zooms, the wheel and two
  // fingers zoom.  A single click waits for the double-click time, so that
  // a double click does not turn the page first.

  var pointers = {};   // pointerId -> { x, y } for every pointer down
  var gesture = null;  // from the first pointer down to the last one up
  var lastTap = null;  // { x, y, time } of a click or tap that may begin a double one
  var tapTimer = 0;    // turns the page for a single click once no second one came

  function stagePoint(e) {
    var box = stage.getBoundingClientRect();
    return { x: e.clientX - box.left, y: e.clientY - box.top };
  }

  function pointerList() {
    return Object.keys(pointers).map(function (id) { return pointers[id]; });
  }

  function pinchFrom(list) {
    var a = list[0];
    var b = list[1];
    return { distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  }

  stage.addEventListener('pointerdown', function (e) {
    if (e.target === shownElement && shownElement.tagName === 'VIDEO') return; // its own controls
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    pointers[e.pointerId] = stagePoint(e);
    try { stage.setPointerCapture(e.pointerId); } catch (error) { /* gone already */ }
    var list = pointerList();
    if (list.length === 1) {
      gesture = { start: list[0], last: list[0], moved: false, pinch: null, pinched: false };
    } else if (gesture && list.length === 2 && zoomable()) {
      gesture.pinch = { from: pinchFrom(list), scale: placement.scale };
      gesture.moved = gesture.pinched = true;
    }
  });

  stage.addEventListener('pointermove', function (e) {
    if (!pointers[e.pointerId] || !gesture) return;
    var point = stagePoint(e);
    pointers[e.pointerId] = point;
    var list = pointerList();
    if (gesture.pinch && list.length >= 2) {
      var now = pinchFrom(list);
      var from = gesture.pinch.from;
      zoomTo(gesture.pinch.scale * now.distance / from.distance, now.x, now.y, from.x, from.y);
      gesture.pinch.from = now;
      gesture.pinch.scale = placement.scale;
      return;
    }
    if (Math.hypot(point.x - gesture.start.x, point.y - gesture.start.y) >= 10) gesture.moved = true;
    if (zoom && list.length === 1) {
      stage.classList.add('panning');
      moveBy(point.x - gesture.last.x, point.y - gesture.last.y);
    }
    gesture.last = point;
  });

  function pointerEnd(e) {
    if (!pointers[e.pointerId]) return;
    delete pointers[e.pointerId];
    var rest = pointerList();
    if (!gesture) return;
    if (rest.length) {
      // One finger of a pinch lifted: the other goes on moving the picture.
      if (gesture.pinch) gesture.last = rest[0];
      gesture.pinch = null;
      return;
    }
    var done = gesture;
    gesture = null;
    stage.classList.remove('panning');
    if (e.type === 'pointercancel') return;
    var point = stagePoint(e);
    var dx = point.x - done.start.x;
    var dy = point.y - done.start.y;
    if (!done.moved) {
      tap(point, e.timeStamp);
    } else if (!zoom && !done.pinched && Math.abs(dx) >= 40 && Math.abs(dx) > Math.abs(dy)) {
      step(dx < 0 ? 1 : -1);
    }
  }
  stage.addEventListener('pointerup', pointerEnd);
  stage.addEventListener('pointercancel', pointerEnd);

  function tap(point, time) {
    clearTimeout(tapTimer);
    if (lastTap && time - lastTap.time < DOUBLE_CLICK_MS &&
        Math.hypot(point.x - lastTap.x, point.y - lastTap.y) < DOUBLE_CLICK_PX) {
      lastTap = null;
      toggleZoom(point.x, point.y);
      return;
    }
    lastTap = { x: point.x, y: point.y, time: time };
    if (zoom) return;
    tapTimer = setTimeout(function () {
      lastTap = null;
      step(point.x < stage.clientWidth / 2 ? -1 : 1);
    }, DOUBLE_CLICK_MS);
  }

  stage.addEventListener('wheel', function (e) {
    if (!zoomable()) return;
    e.preventDefault();
    var lines = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? stage.clientHeight : 1;
    var point = stagePoint(e);
    zoomBy(Math.exp(-e.deltaY * lines * 0.002), point.x, point.y);
  }, { passive: false });

  // ---- Full screen, where the browser offers it.  In full screen and
  // while playing, the bar and the pointer go away while the mouse rests.

  var restTimer = 0;  // hides the bar and the pointer once the mouse has rested

  function toggleFullscreen() {
    if (!canFullscreen) return;
    var request = document.fullscreenElement
      ? document.exitFullscreen()
      : document.documentElement.requestFullscreen();
    // Refused without a click or key press just before; nothing to do then.
    if (request && request.catch) request.catch(function () {});
  }

  // The bar and the pointer show, and go away again after REST_MS at rest
  // in full screen or while playing.
  function showBarAndPointer() {
    document.body.classList.remove('resting');
    clearTimeout(restTimer);
    if (document.fullscreenElement || playing) {
      restTimer = setTimeout(function () { document.body.classList.add('resting'); }, REST_MS);
    }
  }
  document.addEventListener('pointermove', showBarAndPointer);
  document.addEventListener('pointerdown', showBarAndPointer);
  document.addEventListener('fullscreenchange', function () {
    showBarAndPointer();
    sendState();
  });

  // ---- The overview: every entry as a tile, drawn from the pictures
  // themselves.  Only the rows near the view are in the document, so that
  // tens of thousands of entries open at once.  An entry that is no picture
  // (a folder, a text file, a missing file) is a tile with its name.
  //
  // Decoding a large photo for a small tile is the work here, and browsers
  // do it one or two at a time whatever a page asks.  So the page asks in
  // its own order: the tiles in view from the middle out, then the rows
  // beside them, a few at a time.  A tile that leaves the document before
  // its turn is never asked for, and one that leaves while its picture
  // comes in lets it go, so that it never holds up the tiles in view.
  //
  // Chromium decodes whole photos, one at a time, however it is asked; its
  // decode() lets the page choose which and when, and keeps the page
  // answering keys (drawn straight into a tile, a screen of photos can
  // hold up the page's frames for seconds).  So there a picture is decoded
  // first and put in its tile when it is ready.  Firefox decodes a photo at
  // the size it is drawn, as it comes in and is painted, two at a time;
  // asked to decode() it decodes the whole photo, nearly twice the work for
  // a tile.  So there a picture goes into its tile when it is asked for,
  // and the next is asked for once it has come in: the browser decodes the
  // pictures in the order they come in.
  var DECODES_AS_IT_PAINTS = /\bGecko\/\d/.test(navigator.userAgent);
  // Every tile has this height for its width; a picture of another shape
  // is letterboxed in it, never cut.
  var TILE_SHAPE = 0.75;
  // Pictures asked for at once: one being decoded and one ready to follow;
  // where the browser decodes as pictures come in, as many as a browser
  // fetches from one web server at once, so that reading the files keeps
  // up with its two decoders.
  var TILE_REQUESTS = DECODES_AS_IT_PAINTS ? 6 : 2;
  // Added to how much a tile outside the view is wanted (see tileOrder).
  var BESIDE = 1e9;

  var grid = null;       // { columns, width, height, gap, rows }
  var tiles = {};        // index -> tile element in the document
  var noPicture = {};    // index -> true for the entries known to have no picture
  var unasked = [];      // tiles in the document whose pictures are not asked for yet
  var tilesComing = 0;   // tile pictures asked for and not yet in
  var selected = 0;      // the index of the tile chosen
  var drawRequest = 0;   // the frame asked for to draw the tiles after a scroll

  function arrangeTiles() {
    var em = parseFloat(getComputedStyle(overview).fontSize);
    var gap = em / 2;
    var room = overview.clientWidth - gap;
    var columns = Math.max(1, Math.floor(room / (10 * em + gap)));
    var width = room / columns - gap;
    grid = { columns: columns, width: width, height: Math.round(width * TILE_SHAPE), gap: gap };
    grid.rows = Math.ceil(count / columns);
    sheet.style.height = (grid.rows * (grid.height + gap) + gap) + 'px';
    for (var key in tiles) placeTile(tiles[key], Number(key));
    drawTiles();
  }

  function placeTile(tile, index) {
    var row = Math.floor(index / grid.columns);
    var column = index %% grid.columns;
    tile.style.left = (grid.gap + column * (grid.width + grid.gap)) + 'px';
    tile.style.top = (grid.gap + row * (grid.height + grid.gap)) + 'px';
    tile.style.width = grid.width + 'px';
    tile.style.height = grid.height + 'px';
  }

  function makeTile(index) {
    var tile = document.createElement('div');
    tile.className = 'tile';
    tile.setAttribute('role', 'option');
    tile.setAttribute('data-index', index);
    tile.id = 'tile-' + index;
    tile.index = index;
    tile.title = shownName(index);
    var name = document.createElement('span');
    name.className = 'label';
    name.textContent = tile.title;
    tile.appendChild(name);
    if (noPicture[index]) {
      tile.classList.add('named');
    } else if (isClip(index)) {
      // A clip shows its first frame, which the browser reads on its own.
      var clip = document.createElement('video');
      clip.addEventListener('error', function () {
        if (tile.parentNode) markNoPicture(tile);
      });
      clip.preload = 'metadata';
      clip.muted = true;
      clip.src = pictureUrl(String(images[index]));
      tile.insertBefore(clip, name);
      var badge = document.createElement('span');
      badge.className = 'badge';
      badge.textContent = '\u25B6';
      tile.appendChild(badge);
    } else {
      unasked.push(tile);
    }
    placeTile(tile, index);
    return tile;
  }

  // The tile shows its entry's name instead of a picture.
  function markNoPicture(tile) {
    noPicture[tile.index] = true;
    tile.classList.add('named');
  }

  // How much the tile of an index is wanted (less is sooner): those whose
  // middle is in view first, from the middle of the view out, then the
  // rest of the tiles in view, then the rows beside them (BESIDE).
  function tileOrder() {
    var rowHeight = grid.height + grid.gap;
    var top = overview.scrollTop;
    var height = overview.clientHeight;
    var width = overview.clientWidth;
    return function (index) {
      var x = grid.gap + (index %% grid.columns) * (grid.width + grid.gap) + grid.width / 2;
      var y = grid.gap + Math.floor(index / grid.columns) * rowHeight + grid.height / 2;
      var away = Math.sqrt((x - width / 2) * (x - width / 2) + (y - top - height / 2) * (y - top - height / 2));
      if (y > top && y < top + height) return away;
      return (Math.abs(y - top - height / 2) < (height + grid.height) / 2 ? BESIDE / 2 : BESIDE) + away;
    };
  }

  // Asks for the pictures of the tiles waiting, the most wanted first,
  // while fewer than TILE_REQUESTS are coming in.  A browser that decodes
  // as it paints would decode the rows beside the view with those in it,
  // and so later: there they wait until they come into view.
  function fillTiles() {
    unasked = unasked.filter(function (tile) { return tile.parentNode === sheet; });
    if (tilesComing >= TILE_REQUESTS || !unasked.length || overview.hidden) return;
    var want = tileOrder();
    unasked.sort(function (a, b) { return want(a.index) - want(b.index); });
    while (tilesComing < TILE_REQUESTS && unasked.length) {
      if (DECODES_AS_IT_PAINTS && want(unasked[0].index) >= BESIDE) return;
      fillTile(unasked.shift());
    }
  }

  function fillTile(tile) {
    var picture = new Image();
    picture.alt = '';
    picture.decoding = 'async';
    setSource(picture, tile.index, 'tile');
    var request = tile.request = { picture: picture, done: false };
    tilesComing++;
    var ready;
    if (DECODES_AS_IT_PAINTS) {
      tile.insertBefore(picture, tile.firstChild);
      ready = new Promise(function (resolve, reject) {
        picture.addEventListener('load', resolve);
        picture.addEventListener('error', function () {
          if (!fellBack(picture, tile.index)) reject();
        });
      });
    } else {
      ready = picture.decode().catch(function (error) {
        if (fellBack(picture, tile.index)) return picture.decode();
        throw error;
      });
    }
    ready.then(function () {
      if (!request.done) showTilePicture(tile, picture);
      endRequest(tile, request);
    }, function () {
      // No picture: a tile with its name.  (A picture the browser loaded
      // but would not decode here is still put in, to be drawn as it can.)
      if (!request.done) {
        if (picture.naturalWidth > 0) showTilePicture(tile, picture);
        else markNoPicture(tile);
      }
      endRequest(tile, request);
    });
  }

  // A picture asked for is in, or let go as its tile left the page: the
  // next one may be asked for (then, or once the view is drawn).
  function endRequest(tile, request, later) {
    if (request.done) return;
    request.done = true;
    tilesComing--;
    if (tile.request === request) tile.request = null;
    if (!later) fillTiles();
  }

  function showTilePicture(tile, picture) {
    // The picture's box takes its shape, as a share of the tile's, so that
    // it stays right as the tiles change size with the window.
    var shape = picture.naturalHeight / picture.naturalWidth;
    if (shape > 0 && shape < Infinity) {
      if (shape > TILE_SHAPE) picture.style.width = (100 * TILE_SHAPE / shape) + '%%';
      else picture.style.height = (100 * shape / TILE_SHAPE) + '%%';
    }
    picture.classList.add('drawn');
    if (picture.parentNode !== tile) tile.insertBefore(picture, tile.firstChild);
  }

  function dropTile(tile) {
    var picture = tile.querySelector('img, video');
    sheet.removeChild(tile);
    if (picture) unload(picture);
    if (tile.request) {
      var request = tile.request;
      if (request.picture !== picture) unload(request.picture);
      endRequest(tile, request, true);
    }
  }

  // Puts the tiles of the rows in and near the view into the document and
  // takes the others out.
  function drawTiles() {
    drawRequest = 0;
    var rowHeight = grid.height + grid.gap;
    var firstRow = Math.max(0, Math.floor(overview.scrollTop / rowHeight) - 1);
    var lastRow = Math.ceil((overview.scrollTop + overview.clientHeight) / rowHeight) + 1;
    var first = firstRow * grid.columns;
    var last = Math.min(count, lastRow * grid.columns);
    for (var key in tiles) {
      var index = Number(key);
      if (index < first || index >= last) {
        dropTile(tiles[key]);
        delete tiles[key];
      }
    }
    // The tiles stand in the document in their order, as a screen reader
    // reads the list.
    for (var i = last - 1; i >= first; i--) {
      if (!tiles[i]) sheet.insertBefore(tiles[i] = makeTile(i), tiles[i + 1] || null);
      tiles[i].classList.toggle('current', i === slide.current);
      tiles[i].classList.toggle('selected', i === selected);
      tiles[i].setAttribute('aria-selected', i === selected);
      if (i === slide.current) tiles[i].setAttribute('aria-current', 'true');
      else tiles[i].removeAttribute('aria-current');
    }
    // The list has the focus; the tile chosen is the one a screen reader reads.
    sheet.setAttribute('aria-activedescendant', 'tile-' + selected);
    fillTiles();
  }

  overview.addEventListener('scroll', function () {
    if (!drawRequest) drawRequest = requestAnimationFrame(drawTiles);
  });

  // Scrolls so that the selected tile is in view (in the middle: centred).
  function revealSelected(centred) {
    var top = grid.gap + Math.floor(selected / grid.columns) * (grid.height + grid.gap);
    var height = overview.clientHeight;
    if (centred) {
      overview.scrollTop = top - (height - grid.height) / 2;
    } else if (top < overview.scrollTop) {
      overview.scrollTop = top - grid.gap;
    } else if (top + grid.height > overview.scrollTop + height) {
      overview.scrollTop = top + grid.height + grid.gap - height;
    }
  }

  function selectTile(index) {
    selected = Math.min(Math.max(index, 0), count - 1);
    revealSelected(false);
    drawTiles();
    label(selected);
  }

  // While the overview is open the focus stays in it, on the list of
  // tiles or its close button; closed, it goes back where it was, to the
  // control that opened it (a button of the bar: nav.html is focused for
  // the page as a whole).
  var overviewOpener = null;

  function openOverview() {
    if (count === 0) return;
    overviewOpener = document.activeElement;
    overview.hidden = false;
    selected = slide.current < 0 ? 0 : slide.current;
    arrangeTiles();
    revealSelected(true);
    drawTiles();
    label(selected);
    sheet.focus();
  }

  function closeOverview() {
    overview.hidden = true;
    for (var key in tiles) dropTile(tiles[key]);
    tiles = {};
    if (slide.current >= 0) label(slide.current);
    var opener = overviewOpener;
    overviewOpener = null;
    if (opener === nav) focusBar();
    else if (opener && opener !== document.body && document.contains(opener)) opener.focus();
  }

  // Tab and Shift+Tab go from the list to the close button and back.
  function overviewTab() {
    (document.activeElement === closeButton ? sheet : closeButton).focus();
  }

  closeButton.addEventListener('click', closeOverview);

  // Closes the overview on entry `index`.
  function openTile(index) {
    closeOverview();
    show(index);
  }

  sheet.addEventListener('click', function (e) {
    var tile = e.target.closest('.tile');
    if (tile) openTile(Number(tile.getAttribute('data-index')));
  });

  // Arrows and pages move the selection (a held key keeps moving it);
  // Enter or Space opens the selected entry, Esc or G closes the overview.
  // False for a key that means nothing here.
  function overviewKey(key, repeat) {
    var page = grid.columns * Math.max(1, Math.floor(overview.clientHeight / (grid.height + grid.gap)));
    var moves = {
      ArrowLeft: -1, ArrowRight: 1, ArrowUp: -grid.columns, ArrowDown: grid.columns,
      PageUp: -page, PageDown: page, Home: -count, End: count
    };
    if (moves[key]) {
      selectTile(selected + moves[key]);
    } else if (key === 'Enter' || key === ' ') {
      if (!repeat) openTile(selected);
    } else if (key === 'Escape' || key === 'g' || key === 'G') {
      if (!repeat) closeOverview();
    } else {
      return false;
    }
    return true;
  }

  // ---- The help: every key and gesture, from the key table, made the
  // first time it opens.

  function openHelp() {
    var panel = help.firstElementChild;
    if (!panel.firstChild) {
      var title = document.createElement('h2');
      title.textContent = text.labels.help;
      var table = document.createElement('table');
      KEY_ROWS.forEach(function (row) {
        if (row.fullscreenOnly && !canFullscreen) return;
        var line = table.insertRow();
        var keys = line.appendChild(document.createElement('th'));
        row.keys.forEach(function (key) {
          keys.appendChild(document.createElement('kbd')).textContent = key[0];
        });
        var does = line.insertCell();
        does.textContent = row[language].does;
        if (row[language].also) does.appendChild(document.createElement('small')).textContent = row[language].also;
      });
      var close = document.createElement('p');
      close.textContent = text.helpClose;
      panel.appendChild(title);
      panel.appendChild(table);
      panel.appendChild(close);
      help.setAttribute('aria-label', text.labels.help);
    }
    help.hidden = false;
  }

  function closeHelp() {
    help.hidden = true;
  }

  help.addEventListener('click', closeHelp);

  // ---- Commands: what the keys and the buttons run, by name.  Toggles
  // ignore a held key's repeats.

  var commands = {
    prev: function () { step(-1); },
    next: function () { step(1); },
    first: function () { show(0); },
    last: function () { show(count - 1); },
    play: function () { setPlaying(!playing); },
    fullscreen: toggleFullscreen,
    overview: function () { if (overview.hidden) openOverview(); else closeOverview(); },
    help: function () { if (help.hidden) openHelp(); else closeHelp(); },
    zoomIn: function () { zoomBy(1.25); },
    zoomOut: function () { zoomBy(1 / 1.25); },
    // The view of a zoomed picture moves (the picture the other way).
    panLeft: function () { pan(1, 0); },
    panRight: function () { pan(-1, 0); },
    panUp: function () { pan(0, 1); },
    panDown: function () { pan(0, -1); },
    unzoom: unzoom,
    shorter: function () { changeInterval(-1); },
    longer: function () { changeInterval(1); }
  };
  var TOGGLE_COMMANDS = { play: true, fullscreen: true, overview: true, help: true };
  // Key value -> command, from KEY_ROWS; the zoomed rows' keys in a map
  // of their own.
  var commandOfKey = {};
  var zoomedCommandOfKey = {};
  KEY_ROWS.forEach(function (row) {
    var commandOf = row.zoomed ? zoomedCommandOfKey : commandOfKey;
    row.keys.forEach(function (key) {
      for (var i = 2; i < key.length; i++) commandOf[key[i]] = key[1];
    });
  });

  function has(object, key) {
    return Object.prototype.hasOwnProperty.call(object, key);
  }

  function runCommand(command, repeat) {
    if (!has(commands, command)) return;
    if (repeat && TOGGLE_COMMANDS[command]) return;
    commands[command]();
  }

  // Runs the key's command; false for a key that means nothing here.  The
  // help and the overview take the keys while they are open: the help
  // closes by its own key or Esc, the overview lets the help's and full
  // screen's keys through.
  function pressKey(key, repeat) {
    var command = has(commandOfKey, key) ? commandOfKey[key] : null;
    if (!help.hidden) {
      if (command !== 'help' && key !== 'Escape') return false;
      if (!repeat) closeHelp();
      return true;
    }
    if (!overview.hidden && command !== 'help' && command !== 'fullscreen') return overviewKey(key, repeat);
    if (zoom && has(zoomedCommandOfKey, key)) command = zoomedCommandOfKey[key];
    if (command === null) return false;
    runCommand(command, repeat);
    return true;
  }

  document.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return;
    // Space and Enter on a focused button press that button.
    if ((e.key === ' ' || e.key === 'Enter') && e.target.tagName === 'BUTTON') return;
    if (e.key === 'Tab' && !overview.hidden) {
      e.preventDefault();
      overviewTab();
      return;
    }
    if (pressKey(e.key, e.repeat)) e.preventDefault();
  });

  // ---- The button bar, nav.html, is another origin: it sends its commands
  // and keys as messages, and is told the state and its buttons' names.
  // Loading a frame holds the page up for a moment, so it comes after the
  // first picture.

  function loadButtons() {
    if (!nav.getAttribute('src')) nav.src = 'nav.html';
  }

  // The focus goes back to the bar, on the button it left.
  function focusBar() {
    nav.focus();
    if (nav.contentWindow) nav.contentWindow.postMessage({ type: 'focus' }, '*');
  }

  function sendState() {
    if (!nav.contentWindow) return;
    nav.contentWindow.postMessage({
      type: 'state',
      playing: playing,
      fullscreen: !!document.fullscreenElement,
      canFullscreen: canFullscreen,
      labels: text.labels,
      controls: text.controls,
      language: language
    }, '*');
  }

  // Its messages: a button's command, a key pressed there, ready for the
  // state, and stir (the pointer or the focus is on the bar, which stays).
  window.addEventListener('message', function (e) {
    if (e.source !== nav.contentWindow || !e.data) return;
    if (e.data.type === 'command') runCommand(e.data.command, false);
    else if (e.data.type === 'key') pressKey(e.data.key, e.data.repeat);
    else if (e.data.type === 'ready') sendState();
    else if (e.data.type === 'stir') showBarAndPointer();
  });

  // ---- Start: the picture in the address, and play at once if asked.

  goToAddress();
  if (count === 0) loadButtons();
  if (playAtOnce) setPlaying(true);
})();
