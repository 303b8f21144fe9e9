// The page's frame cost in headless Chromium: the game's step and the drawing of a frame
// (the page's own timer, without the browser's compositing), on the start screen and on a
// late game's full field (enemy level 600, the crowd at its cap), at 540 x 960 and 1080 x 1920.
//   node web/bench/frame.mjs OUT [NATIVE]
// OUT is a site made by scripts/build-web; NATIVE (default build/idleshooter) makes the save.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve, chromiumPath, chromiumArgs, probe, waitFor, removeProfile } from '../test/site.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const siteDir = process.argv[2];
const native = process.argv[3] || join(root, 'build', 'idleshooter');
if (!siteDir) {
  console.error('usage: node web/bench/frame.mjs OUT [NATIVE]');
  process.exit(2);
}

// The late game's save, as render_bench builds it, carried over as a save code.
function lateGameCode() {
  const dir = mkdtempSync(join(tmpdir(), 'idleshooter-bench-'));
  try {
    const save = join(dir, 'save.db');
    const script = [
      'set-int direndengji 600', 'set-int guaiwushuliang 50', 'set-int zhuanshengcishu 6',
      'set-int zhuanshengcishu1 0', 'set-int wuqi 1', 'set-int isqianghua01 3',
      'set-float fashejiange 0.08', 'set-float shuadijiange 0.02', 'set-float shanghai 36000',
      'set-int playzonghp 900000000', 'set-int playhp 900000000', 'quit', '',
    ].join('\n');
    execFileSync(native, ['script', '-', '--save', save], { input: script });
    execFileSync(native, ['save', 'export', join(dir, 'code.txt'), '--save', save]);
    return readFileSync(join(dir, 'code.txt'), 'utf8').trim();
  } finally {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

function stats(rows, i) {
  const v = rows.map((r) => r[i]).sort((a, b) => a - b);
  const mean = v.reduce((a, b) => a + b, 0) / v.length;
  return { mean, p50: v[Math.floor(v.length / 2)], p95: v[Math.floor(v.length * 0.95)] };
}

async function measure(page, seconds) {
  await page.evaluate(() => { Module.idleFrameTimes = []; });
  await page.waitForTimeout(seconds * 1000);
  const rows = await page.evaluate(() => Module.idleFrameTimes.slice());
  const step = stats(rows, 0), draw = stats(rows, 1);
  const total = stats(rows.map((r) => [r[0] + r[1]]), 0);
  return { frames: rows.length, fps: rows.length / seconds, step, draw, total };
}

const fmt = (s) => `${s.mean.toFixed(2)} / ${s.p95.toFixed(2)}`;
const site = await serve(siteDir);
const code = lateGameCode();
const results = [];
try {
  for (const [w, h] of [[540, 960], [1080, 1920]]) {
    const profile = mkdtempSync(join(tmpdir(), 'idleshooter-bench-profile-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(), headless: true, args: chromiumArgs,
      viewport: { width: w, height: h }, deviceScaleFactor: 1,
    });
    try {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url.replace(/\/$/, '') });
      const page = context.pages()[0] || await context.newPage();
      await page.goto(site.url);
      await waitFor(() => probe(page), { what: 'the game' });
      const click = async (name) => {
        const p = await waitFor(async () => { const s = await probe(page, name); return s && s.x !== undefined && s; },
          { what: name });
        await page.mouse.click(p.x, p.y);
      };
      await page.waitForTimeout(1000);
      results.push({ size: `${w}x${h}`, screen: 'start screen', ...(await measure(page, 5)) });

      await page.evaluate((c) => navigator.clipboard.writeText(c), code);
      await click('shezhiBT');
      await click('daorujianqieban');
      await page.waitForTimeout(1000);
      await click('zidongbt');               // no automatic buying
      await click('guaiwuzidongshengjibt');  // no automatic level rise
      await click('KaiShiBUT');
      await page.waitForTimeout(25000);      // the crowd walks in and fills the field
      const field = await measure(page, 10);
      const enemies = (await probe(page)).enemies;
      await page.screenshot({ path: join(tmpdir(), `idleshooter-bench-${w}x${h}.png`) });
      results.push({ size: `${w}x${h}`, screen: `full field, ${enemies} enemies`, ...field });
    } finally {
      await context.close();
      await removeProfile(profile);
    }
  }
} finally {
  await site.close();
}
console.log('size       screen                 frames/s  step ms (mean / p95)  draw ms (mean / p95)  frame ms (mean / p95)');
for (const r of results) {
  console.log(`${r.size.padEnd(10)} ${r.screen.padEnd(22)} ${r.fps.toFixed(1).padStart(8)}  ${fmt(r.step).padStart(20)}  ${fmt(r.draw).padStart(20)}  ${fmt(r.total).padStart(21)}`);
}
