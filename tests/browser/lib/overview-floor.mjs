// The floor pages the overview is measured against: the same tiles (size,
// gap, letterboxed pictures, the selected tile's outline), the same keys
// (G shows the grid centred on the chosen tile, the arrows and Page Up /
// Page Down move the choice and scroll as the overview does), and one of
// the browser's own ways of filling a screen of tiles with large pictures:
//
//   img       the rows in view only (no row beside them), an
//             <img loading="lazy" decoding="async"> in each tile
//   all       every tile in the page, each <img loading="lazy" decoding="async">:
//             the browser alone decides what to load and decode
//   cv        every tile in the page with content-visibility: auto, and the
//             same <img> in each
//   bitmap    the rows in view; from the middle out, two at a time, each
//             picture loaded into an <img> and made the tile's size by
//             createImageBitmap(img, { resizeWidth, resizeHeight }), drawn
//             into a <canvas> (from a file:// page Chromium may not fetch
//             the file, so the picture comes through an <img>)
//   decode    the rows in view; from the middle out, two at a time, each
//             <img> decoded with img.decode() before it is put in its tile
//
// The page is self-contained: the names are written into it, and the grid's
// measures come in its address (columns, width, height, gap, view: the
// overview's own, read from it in the same browser).
export function floorPage(names) {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>floor</title><link rel="icon" href="data:,">
<style>
html, body { margin: 0; height: 100%; overflow: hidden; background: #111; color: #ddd; font: 14px sans-serif; }
#overview { position: relative; overflow-y: auto; scrollbar-gutter: stable; outline: none; }
#sheet { position: relative; }
.tile { position: absolute; box-sizing: border-box; overflow: hidden; background: #1e1e1e; border-radius: 0.3em; }
.tile img, .tile canvas {
  position: absolute; inset: 0; margin: auto; display: block; width: 100%; height: 100%; object-fit: contain;
}
.tile.selected::after {
  content: ""; position: absolute; inset: 0; border-radius: inherit; box-shadow: inset 0 0 0 0.2em #7ab7ff;
}
.cv .tile { content-visibility: auto; contain-intrinsic-size: auto var(--w) auto var(--h); }
#counter { position: absolute; right: 0; bottom: 0; }
</style></head>
<body><div id="overview" tabindex="-1" hidden><div id="sheet"></div></div><div id="counter"></div>
<script>
(function () {
  'use strict';
  var names = ${JSON.stringify(names)};
  var q = new URLSearchParams(location.search);
  var way = q.get('way');
  var grid = { columns: +q.get('columns'), width: +q.get('width'), height: +q.get('height'), gap: +q.get('gap') };
  var rowHeight = grid.height + grid.gap;
  var overview = document.getElementById('overview');
  var sheet = document.getElementById('sheet');
  var counter = document.getElementById('counter');
  var everyTile = way === 'all' || way === 'cv';
  var queued = way === 'bitmap' || way === 'decode';
  var tiles = {};
  var selected = +q.get('selected');
  var drawing = 0;
  overview.style.height = q.get('view') + 'px';
  sheet.style.height = (Math.ceil(names.length / grid.columns) * rowHeight + grid.gap) + 'px';
  if (way === 'cv') {
    document.body.className = 'cv';
    sheet.style.setProperty('--w', grid.width + 'px');
    sheet.style.setProperty('--h', grid.height + 'px');
  }

  function url(i) { return encodeURIComponent(names[i]); }

  function makeTile(i) {
    var tile = document.createElement('div');
    tile.className = 'tile';
    tile.setAttribute('data-index', i);
    tile.style.left = (grid.gap + (i % grid.columns) * (grid.width + grid.gap)) + 'px';
    tile.style.top = (grid.gap + Math.floor(i / grid.columns) * rowHeight) + 'px';
    tile.style.width = grid.width + 'px';
    tile.style.height = grid.height + 'px';
    if (!queued) {
      var img = document.createElement('img');
      img.alt = '';
      img.loading = 'lazy';
      img.decoding = 'async';
      img.src = url(i);
      tile.appendChild(img);
    }
    return tile;
  }

  // The queued ways: the tiles waiting, nearest the middle of the view first.
  var waiting = [];
  var running = 0;
  function distance(i) {
    var x = grid.gap + (i % grid.columns) * (grid.width + grid.gap) + grid.width / 2;
    var y = grid.gap + Math.floor(i / grid.columns) * rowHeight + grid.height / 2;
    return Math.hypot(x - overview.clientWidth / 2, y - overview.scrollTop - overview.clientHeight / 2);
  }
  function pump() {
    waiting = waiting.filter(function (i) { return tiles[i] && !tiles[i].started; });
    waiting.sort(function (a, b) { return distance(a) - distance(b); });
    while (running < 2 && waiting.length) {
      var i = waiting.shift();
      running++;
      fill(tiles[i], i).catch(function () {}).then(function () {
        running--;
        pump();
      });
    }
  }
  function fill(tile, i) {
    tile.started = true;
    var img = new Image();
    img.alt = '';
    img.src = url(i);
    return img.decode().then(function () {
      if (!tile.parentNode) return null;
      if (way === 'decode') {
        tile.appendChild(img);
        return null;
      }
      var canvas = document.createElement('canvas');
      canvas.width = Math.round(grid.width * devicePixelRatio);
      canvas.height = Math.round(grid.height * devicePixelRatio);
      return createImageBitmap(img, { resizeWidth: canvas.width, resizeHeight: canvas.height, resizeQuality: 'medium' })
        .then(function (bitmap) {
          canvas.getContext('bitmaprenderer').transferFromImageBitmap(bitmap);
          tile.appendChild(canvas);
        });
    });
  }

  function draw() {
    drawing = 0;
    var first = 0;
    var last = names.length;
    if (!everyTile) {
      first = Math.floor(overview.scrollTop / rowHeight) * grid.columns;
      last = Math.min(names.length, Math.ceil((overview.scrollTop + overview.clientHeight) / rowHeight) * grid.columns);
    }
    for (var key in tiles) {
      if (key < first || key >= last) {
        var picture = tiles[key].querySelector('img');
        if (picture) picture.src = '';
        sheet.removeChild(tiles[key]);
        delete tiles[key];
      }
    }
    for (var i = first; i < last; i++) {
      if (!tiles[i]) {
        sheet.appendChild(tiles[i] = makeTile(i));
        if (queued) waiting.push(i);
      }
      tiles[i].classList.toggle('selected', i === selected);
    }
    if (queued) pump();
  }
  overview.addEventListener('scroll', function () {
    if (!drawing) drawing = requestAnimationFrame(draw);
  });

  // As the overview: Page Up / Down move the choice by the rows that fit,
  // and the view scrolls only as far as the chosen tile needs.
  function reveal(centred) {
    var top = grid.gap + Math.floor(selected / grid.columns) * rowHeight;
    var height = overview.clientHeight;
    if (centred) overview.scrollTop = top - (height - grid.height) / 2;
    else if (top < overview.scrollTop) overview.scrollTop = top - grid.gap;
    else if (top + grid.height > overview.scrollTop + height) overview.scrollTop = top + grid.height + grid.gap - height;
  }
  function select(index) {
    selected = Math.min(Math.max(index, 0), names.length - 1);
    reveal(false);
    draw();
    counter.textContent = (selected + 1) + ' / ' + names.length;
  }
  document.addEventListener('keydown', function (e) {
    if (e.key === 'g' && overview.hidden) {
      overview.hidden = false;
      reveal(true);
      draw();
      overview.focus();
    } else if (!overview.hidden) {
      var page = grid.columns * Math.max(1, Math.floor(overview.clientHeight / rowHeight));
      var moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -grid.columns, ArrowDown: grid.columns, PageUp: -page, PageDown: page };
      if (!moves[e.key]) return;
      select(selected + moves[e.key]);
    } else {
      return;
    }
    e.preventDefault();
  });
})();
</script></body></html>
`;
}
