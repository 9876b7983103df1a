// A 10-minute show of 500 cues (bench/big_script.py) as a page: under 3 MB
// without music, opened and played through its recipes in the browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { hokuvaShow, launch, openPage, render, run, skipUnlessPossible, sourceDir, testDir } from './web_support.mjs';

skipUnlessPossible();

let dir, browser;
before(async () => {
  dir = testDir('size');
  browser = await launch();
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('a 10-minute show of 500 cues is a page under 3 MB', async () => {
  const script = run('python3', [path.join(sourceDir, 'bench', 'big_script.py'), hokuvaShow, '500', '--seconds', '600'])
    .stdout;
  fs.writeFileSync(path.join(dir, 'big.show.toml'), script);
  const file = path.join(dir, 'big.html');
  run(render, [path.join(dir, 'big.show.toml'), '-o', file]);
  const bytes = fs.statSync(file).size;
  console.log(`500 cues over 600 s: a page of ${bytes} bytes`);
  assert.ok(bytes < 3 * 1000 * 1000, `${bytes} bytes`);
  const { page, requests, errors } = await openPage(browser, file);
  assert.deepEqual(requests, []);
  assert.deepEqual(errors, []);
  const duration = await page.evaluate(() => window.hokuva.data.duration);
  // Cues from 10 s to 580 s, the last stars out soon after.
  assert.ok(duration > 570 && duration < 620, `${duration} s`);
  const most = await page.evaluate((d) => {
    let n = 0;
    for (let t = 0; t < d; t += 5) n = Math.max(n, window.hokuva.points(t).length / 8);
    return n;
  }, duration);
  assert.ok(most > 1000, `at most ${most} points`);
  await page.close();
});
