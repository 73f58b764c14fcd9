// Slideshow data and logic.
var count = %0:d;
var images = new Array(count);
%1:s
var current = 0;

function show(index) {
  current = (index + count) %% count;
  var picture = document.getElementById("picture");
  picture.src = encodeURIComponent(images[current]);
  picture.alt = images[current];
  document.title = (current + 1) + " / " + count + " " + images[current];
}

window.addEventListener("message", function (e) {
  if (e.data === "next") show(current + 1);
  if (e.data === "prev") show(current - 1);
});
document.addEventListener("keydown", function (e) {
  if (e.key === "ArrowRight" || e.key === " ") show(current + 1);
  if (e.key === "ArrowLeft") show(current - 1);
});
show(0);
