// What the browser tests of the web page share: the built programs, a page
// written by hokuva-render, Debian's Chromium driven by playwright-core, and
// pictures read back as pixels. A test file exits with 77 (skipped) where
// the page cannot be made (no emscripten at build time) or no Chromium is
// installed; everything else missing is a failure.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

export const binDir = process.env.HOKUVA_BIN_DIR;
export const sourceDir = process.env.HOKUVA_SOURCE_DIR;
export const render = path.join(binDir || '', 'hokuva-render');
export const hokuvaShow = path.join(binDir || '', 'hokuva-show');

function findChromium() {
  if (process.env.HOKUVA_CHROMIUM) return process.env.HOKUVA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}
export const chromiumPath = findChromium();

// Exits as skipped where the page or the browser cannot be had.
export function skipUnlessPossible() {
  if (process.env.HOKUVA_WEB_BUILT !== 'ON') {
    console.log('skipped: hokuva-render was built without emscripten');
    process.exit(77);
  }
  if (!chromiumPath) {
    console.log('skipped: no chromium on the PATH');
    process.exit(77);
  }
}

export function testDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `hokuva-web-${name}-`));
}

export function run(program, args, options = {}) {
  const r = spawnSync(program, args, { encoding: 'utf8', maxBuffer: 1 << 30, ...options });
  if (r.status !== 0) throw new Error(`${program} ${args.join(' ')} exited ${r.status}: ${r.stderr}`);
  return r;
}

// The points hokuva-show prints for SHOW at t: x y z size r g b a per line.
export function desktopPoints(show, t) {
  const out = execFileSync(hokuvaShow, ['frame', show, String(t)], { encoding: 'utf8', maxBuffer: 1 << 30 });
  return out.split('\n').filter((l) => l).map((l) => l.split(' ').map(Number));
}

const require = createRequire(import.meta.url);
export async function launch() {
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
           '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

// Opens the page from its file; every request that is not the file itself
// or data in it is noted in `requests`.
// With `picture`, the window is sized so that the picture (of an aspect the
// page frames in) has that many pixels.
export async function openPage(browser, file, { hash = '', viewport = { width: 640, height: 400 }, picture } = {}) {
  const page = await browser.newPage({ viewport });
  const requests = [];
  const errors = [];
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith('data:') && url !== `file://${file}${hash}` && url !== `file://${file}`) requests.push(url);
  });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.goto(`file://${file}${hash}`);
  await page.waitForFunction(() => window.hokuva && window.hokuva.ready, null, { timeout: 60000 });
  if (picture) {
    const controls = await page.evaluate(() => document.getElementById('controls').offsetHeight);
    await page.setViewportSize({ width: picture.width, height: picture.height + controls });
    await page.waitForFunction(([w, h]) => {
      const sky = document.getElementById('sky');
      return sky.clientWidth === w && sky.clientHeight === h;
    }, [picture.width, picture.height]);
  }
  return { page, requests, errors };
}

// The pixels of the page's picture: RGBA bytes, top row first.
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const sky = document.getElementById('sky');
    const c = document.createElement('canvas');
    c.width = sky.width;
    c.height = sky.height;
    const g = c.getContext('2d');
    g.drawImage(sky, 0, 0);
    return { width: c.width, height: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data) };
  });
}

// A PNG file's pixels, decoded by the browser.
export async function pngPixels(page, file) {
  const url = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { width: c.width, height: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data) };
  }, url);
}

// Lit pixels (brightest channel above `level`): their overlap in the two
// pictures (shared over either) and the mean hue (r, g, b over their sum)
// of the pixels lit in both.
export function compareLight(a, b, level = 40) {
  let both = 0, either = 0;
  const sa = [0, 0, 0], sb = [0, 0, 0];
  for (let i = 0; i < a.data.length; i += 4) {
    const la = Math.max(a.data[i], a.data[i + 1], a.data[i + 2]) > level;
    const lb = Math.max(b.data[i], b.data[i + 1], b.data[i + 2]) > level;
    if (la || lb) ++either;
    if (la && lb) {
      ++both;
      for (let k = 0; k < 3; ++k) {
        sa[k] += a.data[i + k];
        sb[k] += b.data[i + k];
      }
    }
  }
  const hue = (s) => s.map((v) => v / Math.max(1, s[0] + s[1] + s[2]));
  return { overlap: either ? both / either : 1, lit: either, hueA: hue(sa), hueB: hue(sb),
           hueDistance: Math.max(...hue(sa).map((v, k) => Math.abs(v - hue(sb)[k]))) };
}
