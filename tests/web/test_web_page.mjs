// The page of a show opened from a file in headless Chromium: it asks for
// nothing from the network, its WebAssembly gives the desktop's points bit
// for bit, and its picture matches hokuva-render's night look of the same
// moment and camera.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { canvasPixels, compareLight, desktopPoints, launch, openPage, pngPixels, render, run, skipUnlessPossible,
         testDir } from './web_support.mjs';

skipUnlessPossible();

// Cues timed by bars of a tempo given by hand, so that the page compiles the
// script with times the desktop resolved; a chase with a note value step; an
// effect of the designer's own from a file in a folder beside the script's.
const script = `[show]
title = "Bars by hand"
seed = 7

[music]
tempo = 120

[library]
include = ["../effects/mine.effects.toml"]

[site]
audience = [[-150, -250], [150, -250]]

[[site.position]]
name = "L"
at = [-40, 0]
[[site.position]]
name = "R"
at = [40, 0]

[[cue]]
at = "bar 2"
effect = "peony"
caliber = 100
colour = "red"
position = "L"

[[cue]]
at = "bar 3.3"
effect = "comet"
step = "1/8"
position = ["L", "R"]

[[cue]]
at = "bar 4 +0.25"
effect = "big_peony"
caliber = 75
colour = ["green", "gold"]
position = "R"
`;

let dir, browser;
const pages = {};
before(async () => {
  dir = testDir('page');
  fs.mkdirSync(path.join(dir, 'show'));
  fs.mkdirSync(path.join(dir, 'effects'));
  fs.writeFileSync(path.join(dir, 'show', 'bars.show.toml'), script);
  fs.writeFileSync(path.join(dir, 'effects', 'mine.effects.toml'),
                   '[[effect]]\nname = "big_peony"\nfrom = "peony"\nsummary = "dense"\nstars = 300\n');
  for (const [name, show] of [['bars', path.join(dir, 'show', 'bars.show.toml')], ['mini', 'miniexhibition']]) {
    const file = path.join(dir, `${name}.html`);
    run(render, [show, '-o', file, '--note', 'Draft for the client']);
    pages[name] = { show, file };
  }
  browser = await launch();
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the page names no folder of the machine that wrote it', () => {
  const html = fs.readFileSync(pages.bars.file, 'utf8');
  assert.ok(!html.includes(dir), 'the page holds its files under /show/');
  assert.ok(html.includes('"/show/show/bars.show.toml"') && html.includes('"/show/effects/mine.effects.toml"'));
});

test('the page loads from a file with no network request and shows its title and note', async () => {
  for (const { file } of Object.values(pages)) {
    const { page, requests, errors } = await openPage(browser, file);
    assert.deepEqual(requests, []);
    assert.deepEqual(errors, []);
    assert.equal(await page.textContent('#note'), 'Draft for the client');
    await page.close();
  }
  const { page } = await openPage(browser, pages.bars.file);
  assert.equal(await page.textContent('#title'), 'Bars by hand');
  assert.equal(await page.title(), 'Bars by hand');
  await page.close();
});

// The same float32 values as hokuva-show prints them (%.9g reads back exactly).
test('the points at chosen show times are the desktop evaluation bit for bit', async () => {
  const cases = [
    ['bars', [0, 2.3, 2.9, 4.1, 5.6, 7.5, 6.2, 3.0]],  // some out of order: the player seeks back
    ['mini', [0.5, 1.4, 2.5, 4.0, 9.0, 2.0]],
  ];
  for (const [name, times] of cases) {
    const { page } = await openPage(browser, pages[name].file);
    let seen = 0;
    for (const t of times) {
      const want = desktopPoints(pages[name].show, t);
      const got = await page.evaluate((at) => window.hokuva.points(at), t);
      assert.equal(got.length, 8 * want.length, `${name} at ${t}: point count`);
      for (let i = 0; i < want.length; ++i)
        for (let k = 0; k < 8; ++k)
          assert.equal(got[8 * i + k], Math.fround(want[i][k]), `${name} at ${t}: point ${i} value ${k}`);
      seen += want.length;
    }
    assert.ok(seen > 100, `${name}: the times chosen show stars`);
    await page.close();
  }
});

// Stars, glow and sky against the desktop's night look from the same camera:
// the lit pixels (brightest channel above 40 of 255) overlap by at least 80 %
// (shared over either; 90 to 95 % seen, the page's glow being a blur of the
// drawn stars where the desktop's is gathered from them), and the hue of the
// pixels lit in both differs by at most 0.03 in any channel's share of their
// sum (0.005 seen). The page frames its picture in 16:9 at 640 x 360 here.
test('the picture matches hokuva-render --look night of the same moment and camera', async () => {
  const cases = [['bars', 5.3, []], ['bars', 9.6, []], ['mini', 2.5, ['--look', 'night']]];
  for (const [name, t, options] of cases) {
    const { page } = await openPage(browser, pages[name].file, { picture: { width: 640, height: 360 } });
    await page.evaluate((at) => window.hokuva.drawAt(at), t);
    const web = await canvasPixels(page);
    const png = path.join(dir, `${name}-${t}.png`);
    run(render, [pages[name].show, ...options, '--at', String(t), '--size', `${web.width}x${web.height}`, '-o', png]);
    const desktop = await pngPixels(page, png);
    assert.equal(desktop.width, web.width);
    const c = compareLight(web, desktop);
    console.log(`${name} at ${t} s: ${c.lit} lit pixels, overlap ${c.overlap.toFixed(3)}, hue distance ${c.hueDistance.toFixed(3)}`);
    assert.ok(c.lit > 500, `${name} at ${t}: something is lit`);
    assert.ok(c.overlap >= 0.8, `${name} at ${t}: overlap ${c.overlap}`);
    assert.ok(c.hueDistance <= 0.03, `${name} at ${t}: hue ${c.hueA} against ${c.hueB}`);
    if (process.env.HOKUVA_WEB_SCREENSHOT && name === 'bars' && t === 9.6)
      await page.screenshot({ path: process.env.HOKUVA_WEB_SCREENSHOT });
    await page.close();
  }
});
