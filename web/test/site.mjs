// What the browser tests share: the built site served on 127.0.0.1, Debian's Chromium found
// on PATH (or IDLE_CHROMIUM), and the page's probe of the running game.
import { createServer } from 'node:http';
import { readFile, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { execFileSync } from 'node:child_process';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.ttf': 'font/ttf', '.png': 'image/png',
};

export function siteFolder() {
  const dir = process.env.IDLE_WEB_SITE;
  if (!dir || !existsSync(join(dir, 'index.html'))) {
    throw new Error('IDLE_WEB_SITE must name a folder built by scripts/build-web');
  }
  return dir;
}

// Serves `dir` on 127.0.0.1; resolves to { url, close }.
export function serve(dir) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(dir, path === '/' ? 'index.html' : path);
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

export function chromiumPath() {
  if (process.env.IDLE_CHROMIUM) return process.env.IDLE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH (set IDLE_CHROMIUM)');
}

// The flags of a browser that asks nothing of the network by itself.
export const chromiumArgs = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-default-apps',
];

export async function probe(page, name = '') {
  return page.evaluate((n) => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('idlePageProbe', 'string', ['string'], [n]));
  }, name);
}

export async function waitFor(fn, { timeout = 15000, every = 100, what = 'a condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}

// A browser's profile folder, once the browser has let go of it (its helpers may still write
// for a moment after it closed).
export async function removeProfile(dir) {
  for (let i = 0; ; ++i) {
    try {
      await rm(dir, { recursive: true, force: true });
      return;
    } catch (e) {
      if (i >= 25) throw e;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}
