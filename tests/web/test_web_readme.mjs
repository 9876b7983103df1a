// The README's web page section run as written, in an empty folder with the
// examples beside it and the built programs on the PATH; the page it makes
// opens from its file with no network request. With HOKUVA_WEB_SCREENSHOT
// set, the README's picture of the page is taken (docs/images/web.png).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { binDir, launch, openPage, skipUnlessPossible, sourceDir, testDir } from './web_support.mjs';

skipUnlessPossible();

let dir, browser;
before(async () => {
  dir = testDir('readme');
  fs.symlinkSync(path.join(sourceDir, 'examples'), path.join(dir, 'examples'));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

function sectionCommands() {
  const readme = fs.readFileSync(path.join(sourceDir, 'README.md'), 'utf8');
  const section = readme.split('\n## A show as a web page\n')[1].split('\n## ')[0];
  const block = section.split('```sh\n')[1].split('```')[0];
  return block.split('\n').filter((l) => l.trim());
}

const shell = (command) =>
  execFileSync('sh', ['-c', command], { cwd: dir, env: { ...process.env, PATH: `${binDir}:${process.env.PATH}` },
                                        stdio: ['ignore', 'ignore', 'pipe'] });

test("the README's commands write pages that open from their files", async () => {
  const commands = sectionCommands();
  assert.ok(commands.length >= 2);
  // The show file of the README's earlier examples, and the script its picture shows.
  shell('hokuva-show write susuki my.txt');
  for (const command of commands) shell(command);
  shell('hokuva-render examples/five-positions.show.toml -o five-positions.html --note "Draft 2: the finale is still to come"');
  for (const [file, title, t] of [['five-positions.html', 'Five positions', 42], ['my.html', 'my.txt', 2.5],
                                  ['mini.html', 'miniexhibition', 2.5]]) {
    const { page, requests, errors } = await openPage(browser, path.join(dir, file), { hash: `#t=${t}&camera=audience` });
    assert.deepEqual(requests, []);
    assert.deepEqual(errors, []);
    assert.equal(await page.textContent('#title'), title);
    assert.equal(await page.evaluate(() => window.hokuva.time()), t);
    if (file === 'five-positions.html') {
      assert.equal(await page.textContent('#note'), 'Draft 2: the finale is still to come');
      if (process.env.HOKUVA_WEB_SCREENSHOT) {
        await page.setViewportSize({ width: 960, height: 588 });
        await page.evaluate(() => window.hokuva.drawAt(109));
        await page.screenshot({ path: process.env.HOKUVA_WEB_SCREENSHOT });
      }
    }
    await page.close();
  }
});
