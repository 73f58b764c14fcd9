// The slideshow's picture table and player, loaded by frame.html.
// Skivora fills in the number of pictures and one line per picture that
// stores its bare file name in `images`.  A percent sign in this file is
// written twice, and Japanese text is written as \u escapes.
var images = new Array(%0:d);
%1:s
(function () {
  'use strict';

  // Seconds between pictures while playing; frame.html?interval=2 overrides it.
  var INTERVAL_SECONDS = 5;
  // The text shown in place of a picture that cannot be shown ("Cannot show").
  var CANNOT_SHOW = '\u8868\u793A\u3067\u304D\u307E\u305B\u3093: ';

  var stage = document.getElementById('stage');
  var picture = document.getElementById('picture');
  var problem = document.getElementById('problem');
  var nameBox = document.getElementById('name');
  var counter = document.getElementById('counter');
  var nav = document.getElementById('nav');

  var count = images.length;
  var current = 0;
  var playing = false;
  var timer = 0;
  var preloaded = null;

  var interval = INTERVAL_SECONDS * 1000;
  var asked = /[?&]interval=([0-9.]+)/.exec(location.search);
  if (asked && Number(asked[1]) > 0) interval = Number(asked[1]) * 1000;

  // A file name made into a URL relative to this page: '#', '?', '%%',
  // spaces and other characters all become escapes of their own.
  function pictureUrl(name) {
    return encodeURIComponent(name);
  }

  function wrap(index) {
    return ((index %% count) + count) %% count;
  }

  function show(index) {
    if (count === 0) return;
    current = wrap(index);
    var name = String(images[current]);
    problem.hidden = true;
    picture.classList.remove('broken');
    picture.alt = name;
    picture.src = pictureUrl(name);
    nameBox.textContent = name;
    nameBox.title = name;
    var position = (current + 1) + ' / ' + count;
    counter.textContent = position;
    document.title = name + ' (' + position + ')';
    if (playing) schedule();
  }

  // The next picture is fetched once the current one is in, so that it
  // appears at once when its turn comes.
  function preloadNext() {
    if (count < 2) return;
    preloaded = new Image();
    preloaded.src = pictureUrl(String(images[wrap(current + 1)]));
  }

  picture.addEventListener('load', preloadNext);
  picture.addEventListener('error', function () {
    if (!picture.getAttribute('src')) return;
    picture.classList.add('broken');
    problem.textContent = CANNOT_SHOW + images[current];
    problem.hidden = false;
    preloadNext();
  });

  function step(delta) {
    show(current + delta);
  }

  // While playing, every picture stays for the full interval, also one the
  // user moved to by hand.
  function schedule() {
    clearTimeout(timer);
    timer = setTimeout(function () { step(1); }, interval);
  }

  function sendState() {
    if (!nav.contentWindow) return;
    nav.contentWindow.postMessage({
      type: 'state',
      playing: playing,
      fullscreen: !!document.fullscreenElement
    }, '*');
  }

  function setPlaying(on) {
    playing = on && count > 1;
    clearTimeout(timer);
    if (playing) schedule();
    sendState();
  }

  function toggleFullscreen() {
    var done = document.fullscreenElement
      ? document.exitFullscreen()
      : document.documentElement.requestFullscreen();
    // Refused without a click or key press just before; nothing to do then.
    if (done && done.catch) done.catch(function () {});
  }

  var commands = {
    prev: function () { step(-1); },
    next: function () { step(1); },
    first: function () { show(0); },
    last: function () { show(count - 1); },
    play: function () { setPlaying(!playing); },
    fullscreen: toggleFullscreen
  };

  var keys = {
    ArrowLeft: 'prev', ArrowUp: 'prev', PageUp: 'prev', Backspace: 'prev',
    ArrowRight: 'next', ArrowDown: 'next', PageDown: 'next',
    Home: 'first', End: 'last',
    ' ': 'play', p: 'play', P: 'play',
    f: 'fullscreen', F: 'fullscreen'
  };

  function run(command) {
    if (Object.prototype.hasOwnProperty.call(commands, command)) commands[command]();
  }

  function pressKey(key) {
    if (!Object.prototype.hasOwnProperty.call(keys, key)) return false;
    run(keys[key]);
    return true;
  }

  document.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return;
    if (pressKey(e.key)) e.preventDefault();
  });

  // The button bar in nav.html is another origin: it sends its commands and
  // keys as messages, and is told the state in return.
  window.addEventListener('message', function (e) {
    if (e.source !== nav.contentWindow || !e.data) return;
    if (e.data.type === 'command') run(e.data.command);
    else if (e.data.type === 'key') pressKey(e.data.key);
    else if (e.data.type === 'ready') sendState();
    else if (e.data.type === 'stir') stir();
  });

  // In full screen the bar and the pointer go away while the mouse rests.
  var REST_MS = 3000;
  var restTimer = 0;
  function stir() {
    document.body.classList.remove('resting');
    clearTimeout(restTimer);
    if (document.fullscreenElement) {
      restTimer = setTimeout(function () { document.body.classList.add('resting'); }, REST_MS);
    }
  }
  document.addEventListener('pointermove', stir);
  document.addEventListener('pointerdown', stir);
  document.addEventListener('fullscreenchange', function () {
    stir();
    sendState();
  });

  // A click on the right half goes forward and on the left half back; a
  // horizontal swipe turns the page the way a finger pushes it.
  var start = null;
  stage.addEventListener('pointerdown', function (e) {
    if (e.isPrimary && e.button === 0) start = { x: e.clientX, y: e.clientY, id: e.pointerId };
  });
  stage.addEventListener('pointercancel', function () { start = null; });
  stage.addEventListener('pointerup', function (e) {
    if (!start || e.pointerId !== start.id) return;
    var dx = e.clientX - start.x;
    var dy = e.clientY - start.y;
    start = null;
    if (Math.abs(dx) >= 40 && Math.abs(dx) > Math.abs(dy)) {
      step(dx < 0 ? 1 : -1);
    } else if (Math.abs(dx) < 10 && Math.abs(dy) < 10) {
      var box = stage.getBoundingClientRect();
      step(e.clientX < box.left + box.width / 2 ? -1 : 1);
    }
  });

  show(0);
})();
