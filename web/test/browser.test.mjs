// The game's page in Debian's Chromium, as a phone's player meets it: it loads cleanly,
// draws its start screen, starts on a tap, keeps its save across a reload and a browser
// restart, and fits a phone's screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { siteFolder, serve, chromiumPath, chromiumArgs, probe, waitFor, removeProfile } from './site.mjs';

const shots = process.env.IDLE_WEB_SHOTS || '';
let site;
let profile;

before(async () => {
  site = await serve(siteFolder());
  profile = mkdtempSync(join(tmpdir(), 'idleshooter-browser-'));
  if (shots) mkdirSync(shots, { recursive: true });
});

after(async () => {
  await site?.close();
  if (profile) await removeProfile(profile);
});

// A phone: touch, portrait, a dense screen.
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

async function open(dir, options = phone) {
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(), headless: true, args: chromiumArgs, ...options,
  });
  const page = context.pages()[0] || await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  return { context, page, problems };
}

// The canvas has been drawn on: something else than the black of an empty page.
async function drawn(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    if (!c || !c._ctx || c.width < 2) return false;
    const d = c._ctx.getImageData(0, 0, c.width, c.height).data;
    let lit = 0;
    for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 60) ++lit;
    return lit > 50;
  });
}

async function tapOn(page, name) {
  const p = await waitFor(async () => { const s = await probe(page, name); return s && s.x !== undefined && s; },
    { what: `${name} on the screen` });
  await page.touchscreen.tap(p.x, p.y);
}

test('the page plays: it loads, starts on a tap, keeps its save through a reload and a browser restart', async () => {
  let { context, page, problems } = await open(profile);
  try {
    await page.goto(site.url);
    await waitFor(() => drawn(page), { timeout: 10000, what: 'the start screen' });
    if (shots) await page.screenshot({ path: join(shots, 'start.png') });
    const start = await probe(page);
    assert.equal(start.kills, 0);

    await tapOn(page, 'KaiShiBUT');
    const playing = await waitFor(async () => { const s = await probe(page); return s.kills >= 3 && s; },
      { timeout: 30000, what: 'kills after the start' });
    if (shots) await page.screenshot({ path: join(shots, 'playing.png') });
    assert.deepEqual(problems, []);

    // The save reaches the browser's storage within its period; a reload plays on from it.
    await page.waitForTimeout(2500);
    const before = (await probe(page)).kills;
    await page.reload();
    const back = await waitFor(() => probe(page), { what: 'the game after the reload' });
    assert.ok(back.kills >= playing.kills, `kills after the reload: ${back.kills}, before: ${before}`);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }

  // A new browser on the same profile: the save is still there.
  ({ context, page, problems } = await open(profile));
  try {
    await page.goto(site.url);
    const again = await waitFor(() => probe(page), { what: 'the game after a browser restart' });
    assert.ok(again.kills >= 3, `kills after the restart: ${again.kills}`);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a phone-sized screen shows the whole field, drawn at the screen\'s pixels', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'idleshooter-phone-'));
  const { context, page, problems } = await open(dir);
  try {
    await page.goto(site.url);
    await waitFor(() => drawn(page), { timeout: 10000, what: 'the start screen' });
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
        scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight };
    });
    // 390 x 844 at a ratio of 3 is 1170 x 2532, over the cap of 1080 x 1920 pixels: scaled down alike.
    assert.ok(size.w * size.h <= 1080 * 1920 && size.w * size.h > 1080 * 1920 * 0.95, JSON.stringify(size));
    assert.ok(Math.abs(size.w / size.h - 390 / 844) < 0.01, JSON.stringify(size));
    assert.deepEqual([size.left, size.top, size.right, size.bottom], [0, 0, 390, 844]);
    assert.ok(size.scrollW <= 390 && size.scrollH <= 844, 'the page scrolls');
    // The corners of the game's canvas lie on the screen: the HUD's top and the bottom panel.
    for (const name of ['KaiShiBUT', 'shezhiBT']) {
      const p = await probe(page, name);
      assert.ok(p.x !== undefined, `${name} is not shown`);
      assert.ok(p.x > 0 && p.x < 390 && p.y > 0 && p.y < 844, `${name} at ${p.x}, ${p.y}`);
    }
    if (shots) await page.screenshot({ path: join(shots, 'phone.png') });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await removeProfile(dir);
  }
});

test('the advertising test panel opens from the address', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'idleshooter-shipin-'));
  const { context, page, problems } = await open(dir, { viewport: { width: 540, height: 960 } });
  try {
    await page.goto(site.url + '?scene=Shipin');
    const s = await waitFor(async () => { const p = await probe(page); return p && p.frames > 2 && p; },
      { what: 'the test panel' });
    assert.equal(s.scene, 'Shipin');
    await waitFor(() => drawn(page), { what: 'the panel drawn' });
    if (shots) await page.screenshot({ path: join(shots, 'shipin.png') });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await removeProfile(dir);
  }
});

test('the save code goes out as a download and the clipboard, and comes back by paste and by upload', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'idleshooter-code-'));
  const { context, page, problems } = await open(dir, { viewport: { width: 540, height: 960 }, acceptDownloads: true });
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url.replace(/\/$/, '') });
    await page.goto(site.url);
    await waitFor(() => drawn(page), { timeout: 10000, what: 'the start screen' });
    const click = async (name) => {
      const p = await waitFor(async () => { const s = await probe(page, name); return s && s.x !== undefined && s; },
        { what: `${name} on the screen` });
      await page.mouse.click(p.x, p.y);
    };
    await click('KaiShiBUT');
    const played = await waitFor(async () => { const s = await probe(page); return s.kills >= 2 && s; },
      { timeout: 30000, what: 'kills' });

    await click('shezhiBT');
    const download = page.waitForEvent('download');
    await click('daochu');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'save-code.txt');
    const codeFile = join(dir, 'save-code.txt');
    await file.saveAs(codeFile);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(copied, /^IDLESAVE1\./);
    const told = await probe(page, 'shezhitishitext');
    assert.match(told.text, /存档已下载为 save-code\.txt/);
    assert.match(told.text, /剪贴板/);

    // Back from the clipboard: the game reloads on the code's save.
    await page.evaluate(() => navigator.clipboard.writeText('  ' + 'not a code' + '\n'));
    await click('daorujianqieban');
    await waitFor(async () => /存档代码/.test((await probe(page, 'shezhitishitext')).text || ''),
      { what: 'the refusal of a foreign code' });
    await page.evaluate((c) => navigator.clipboard.writeText(c), copied);
    await click('daorujianqieban');
    await waitFor(async () => (await probe(page)).frames > 0 && !(await probe(page, 'shezhimianban')).x,
      { what: 'the game reloaded on the pasted code' });

    // And from a file the player picks.
    await click('shezhiBT');
    const chooser = page.waitForEvent('filechooser');
    await click('daoruwenjian');
    await (await chooser).setFiles(codeFile);
    const back = await waitFor(async () => { const s = await probe(page); return s.kills >= played.kills && s; },
      { what: 'the game reloaded on the uploaded code' });
    assert.ok(back.kills >= played.kills);
    assert.deepEqual(problems.filter((p) => !/import refused/.test(p)), []);
  } finally {
    await context.close();
    await removeProfile(dir);
  }
});

test('back after a while, the network check decides the offline reward: another site\'s answer is a network, a dead address none', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'idleshooter-offline-'));
  const other = await serve(siteFolder());  // another origin: its answers are opaque to the page
  const crossOrigin = other.url.replace('127.0.0.1', 'localhost');
  try {
    let { context, page, problems } = await open(dir);
    await page.goto(site.url);
    await tapOn(page, 'KaiShiBUT');
    await waitFor(async () => (await probe(page))?.kills >= 1, { timeout: 30000, what: 'a kill' });
    await page.waitForTimeout(1500);
    await context.close();
    await new Promise((r) => setTimeout(r, 21000));  // away for longer than 20 s

    ({ context, page, problems } = await open(dir));
    await page.goto(site.url + '?probe=' + encodeURIComponent(crossOrigin));
    await waitFor(async () => (await probe(page, 'Lixianbut'))?.x !== undefined, { what: 'the full offline reward' });
    assert.equal((await probe(page, 'lixianshibaibut')).x, undefined);
    if (shots) await page.screenshot({ path: join(shots, 'offline.png') });
    await context.close();
    await new Promise((r) => setTimeout(r, 21000));

    ({ context, page, problems } = await open(dir));
    const dead = await serve(siteFolder());  // an address where nothing answers any more
    const deadUrl = dead.url;
    await dead.close();
    await page.goto(site.url + '?probe=' + encodeURIComponent(deadUrl));
    await waitFor(async () => (await probe(page, 'lixianshibaibut'))?.x !== undefined, { what: 'the small reward without a network' });
    await context.close();
    assert.deepEqual(problems.filter((p) => !/ERR_CONNECTION_REFUSED|Failed to fetch/.test(p)), []);
  } finally {
    await other.close();
    await removeProfile(dir);
  }
});

test('a finger dragged on the stick moves the craft, and letting go stops it', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'idleshooter-stick-'));
  const { context, page, problems } = await open(dir);
  try {
    await page.goto(site.url);
    await tapOn(page, 'KaiShiBUT');
    await waitFor(async () => (await probe(page))?.craft, { what: 'the craft' });
    const knob = await waitFor(async () => { const s = await probe(page, 'yaogan'); return s?.x !== undefined && s; },
      { what: 'the stick' });
    const from = (await probe(page)).craft;
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    await touch('touchStart', knob.x, knob.y);
    for (let i = 1; i <= 10; ++i) await touch('touchMove', knob.x + 4 * i, knob.y - 4 * i);  // up and right
    await page.waitForTimeout(1000);
    const moved = (await probe(page)).craft;
    assert.ok(moved[0] > from[0] && moved[1] > from[1], `the craft went from ${from} to ${moved}`);
    await touch('touchEnd', 0, 0);
    await page.waitForTimeout(300);
    const stopped = (await probe(page)).craft;
    await page.waitForTimeout(700);
    assert.deepEqual((await probe(page)).craft, stopped, 'the craft still moves after the finger left');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await removeProfile(dir);
  }
});
