// A web server on 127.0.0.1 for one slideshow folder, as a reader would put
// the files on a local server, with chosen files held back for a while to
// stand for a slow link, or until the test lets them go.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.png': 'image/png', '.jpg': 'image/jpeg', '.webm': 'video/webm' };

// delays: { 'name.png': milliseconds }.  Resolves to { url, close, ... },
// url being that of frame.html.  hold(test) holds back every file whose
// name passes the test from then on (hold(null) stops), each until
// release(name): `asked` lists them in the order they were asked for, and
// `givenUp` those whose asker went away before the answer.  cut(test)
// drops the connection of every request for such a file (cut(null) stops),
// as a failing link would.  sent() is how many bytes of files it has answered
// with so far.
export function serve(dir, delays = {}) {
  let holding = null;
  let cutting = null;
  const held = new Map();
  const asked = [];
  const givenUp = new Set();
  let sent = 0;
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname.slice(1));
    const file = path.join(dir, name);
    const answer = () => fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
      } else {
        response.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream' });
        sent += body.length;
        response.end(body);
      }
    });
    if (cutting && cutting(name)) {
      request.socket.destroy();
    } else if (holding && holding(name)) {
      asked.push(name);
      held.set(name, answer);
      response.on('close', () => {
        if (!response.writableEnded) givenUp.add(name);
      });
    } else {
      setTimeout(answer, delays[name] || 0);
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/frame.html`,
      asked,
      givenUp,
      sent: () => sent,
      hold(test) {
        holding = test;
      },
      cut(test) {
        cutting = test;
      },
      release(name) {
        const answer = held.get(name);
        held.delete(name);
        if (answer) answer();
      },
      close: () => new Promise((done) => {
        server.closeAllConnections?.();
        server.close(done);
      }),
    }));
  });
}
