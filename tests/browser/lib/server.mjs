// A web server on 127.0.0.1 for one slideshow folder, as a reader would put
// the files on a local server, with chosen files held back for a while to
// stand for a slow link.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.png': 'image/png', '.webm': 'video/webm' };

// delays: { 'name.png': milliseconds }.  Resolves to { url, close }, url
// being that of frame.html.
export function serve(dir, delays = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname.slice(1));
    const file = path.join(dir, name);
    setTimeout(() => {
      fs.readFile(file, (error, body) => {
        if (error) {
          response.writeHead(404).end();
        } else {
          response.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream' });
          response.end(body);
        }
      });
    }, delays[name] || 0);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/frame.html`,
      close: () => new Promise((done) => {
        server.closeAllConnections?.();
        server.close(done);
      }),
    }));
  });
}
