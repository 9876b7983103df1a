// The page's controls in headless Chromium: a link names a moment and a
// view, keys and the pointer (mouse and touch) move the camera, the
// timeline seeks, and the music follows the show clock after seeks and
// speed changes. Every wait is for an event or a state, never for a time.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage, render, run, skipUnlessPossible, testDir } from './web_support.mjs';

skipUnlessPossible();

const script = `[show]
title = "Music and seats"
seed = 3
music = "music.wav"

[site]
audience = [[-200, -250], [200, -250]]

[[site.position]]
name = "A"
at = [-30, 0]
[[site.position]]
name = "B"
at = [30, 0]

[[cue]]
at = "bar 2"
effect = "peony"
caliber = 100
colour = "gold"
position = "A"

[[cue]]
at = 5.0
effect = "peony"
caliber = 75
colour = "blue"
position = "B"
`;

let dir, browser, file, spatial;
before(async () => {
  dir = testDir('controls');
  fs.writeFileSync(path.join(dir, 'seats.show.toml'), script);
  // Twelve seconds of plucks at 120 bpm: music with a beat to find.
  run('sox', ['-n', '-r', '44100', '-c', '2', path.join(dir, 'pluck.wav'), 'synth', '0.03', 'pluck', '880', 'vol', '0.6',
              'pad', '0', '0.47']);
  run('sox', [path.join(dir, 'pluck.wav'), path.join(dir, 'music.wav'), 'repeat', '23']);
  file = path.join(dir, 'seats.html');
  run(render, [path.join(dir, 'seats.show.toml'), '-o', file, '--opus-rate', '48']);
  spatial = path.join(dir, 'spatial.html');
  run(render, [path.join(dir, 'seats.show.toml'), '-o', spatial, '--sound-model', 'spatial']);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

const distance = (c) => Math.hypot(c.eye[0] - c.target[0], c.eye[1] - c.target[1], c.eye[2] - c.target[2]);

test('a link opens the show paused at its moment, from the view it names', async () => {
  const { page: plain } = await openPage(browser, file);
  const options = await plain.$$eval('#seat option', (o) => o.map((x) => x.textContent));
  assert.deepEqual(options, ['fixed camera', 'audience', 'seat at one end', 'seat in the middle', 'seat at the other end']);
  assert.equal(await plain.$eval('#seat', (s) => s.selectedOptions[0].textContent), 'audience');
  const audience = await plain.evaluate(() => window.hokuva.camera());
  await plain.close();
  for (const [hash, seat] of [['#t=4.25&camera=audience', 'audience'], ['#t=4.25&camera=specified', 'fixed camera'],
                              ['#t=4.25&camera=seat%20at%20one%20end', 'seat at one end']]) {
    const { page } = await openPage(browser, file, { hash });
    assert.equal(await page.evaluate(() => window.hokuva.time()), 4.25);
    assert.equal(await page.evaluate(() => window.hokuva.playing()), false);
    assert.equal(await page.textContent('#clock'), '0:04.3');
    assert.equal(await page.$eval('#seat', (s) => s.selectedOptions[0].textContent), seat);
    const camera = await page.evaluate(() => window.hokuva.camera());
    if (seat === 'audience') assert.deepEqual(camera, audience);
    else assert.notDeepEqual(camera, audience);
    await page.close();
  }
});

test('keys and the pointer move the camera', async () => {
  const { page } = await openPage(browser, file, { hash: '#t=6' });
  const camera = () => page.evaluate(() => window.hokuva.camera());
  const box = await page.locator('#sky').boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  await page.locator('#sky').focus();

  // Orbit by key: the eye turns about the target, at the same distance.
  let before = await camera();
  await page.keyboard.press('ArrowLeft');
  let now = await camera();
  assert.notDeepEqual(now.eye, before.eye);
  assert.deepEqual(now.target, before.target);
  assert.ok(Math.abs(distance(now) - distance(before)) < 1e-3 * distance(before));
  // Zoom by key: closer, looking at the same point.
  before = now;
  await page.keyboard.press('+');
  now = await camera();
  assert.ok(distance(now) < distance(before));
  assert.deepEqual(now.target, before.target);

  // Left drag orbits, right drag pans (eye and target move together), the wheel dollies.
  before = await camera();
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await page.mouse.move(cx + 60, cy + 20, { steps: 4 });
  await page.mouse.up();
  now = await camera();
  assert.notDeepEqual(now.eye, before.eye);
  assert.deepEqual(now.target, before.target);
  before = now;
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(cx + 100, cy - 30, { steps: 4 });
  await page.mouse.up({ button: 'right' });
  now = await camera();
  assert.notDeepEqual(now.target, before.target);
  assert.ok(Math.abs(distance(now) - distance(before)) < 1e-3 * distance(before));
  before = now;
  await page.mouse.wheel(0, 100);
  await page.waitForFunction((d) => {
    const c = window.hokuva.camera();
    return Math.hypot(c.eye[0] - c.target[0], c.eye[1] - c.target[1], c.eye[2] - c.target[2]) > d;
  }, distance(before));

  // Touch: one finger orbits, two fingers spreading apart zoom in.
  before = await camera();
  const touch = (type, id, x, y) =>
    page.dispatchEvent('#sky', type, { pointerId: id, pointerType: 'touch', clientX: x, clientY: y, button: 0,
                                       isPrimary: id === 1, bubbles: true });
  await touch('pointerdown', 1, cx, cy);
  await touch('pointermove', 1, cx - 40, cy);
  now = await camera();
  assert.notDeepEqual(now.eye, before.eye);
  await touch('pointerdown', 2, cx + 40, cy);
  before = now;
  await touch('pointermove', 2, cx + 120, cy);
  now = await camera();
  assert.ok(distance(now) < distance(before), 'a pinch apart zooms in');
  await touch('pointerup', 1, cx - 40, cy);
  await touch('pointerup', 2, cx + 120, cy);

  // Home frames the seat again.
  await page.keyboard.press('Home');
  const { page: fresh } = await openPage(browser, file, { hash: '#t=6' });
  assert.deepEqual(await camera(), await fresh.evaluate(() => window.hokuva.camera()));
  await fresh.close();
  await page.close();
});

test('a click and a drag on the timeline seek', async () => {
  const { page } = await openPage(browser, file);
  const duration = await page.evaluate(() => window.hokuva.data.duration);
  const box = await page.locator('#timeline').boundingBox();
  await page.mouse.click(box.x + box.width * 0.5, box.y + box.height / 2);
  const half = await page.evaluate(() => window.hokuva.time());
  // Within the width of a pixel of the timeline.
  assert.ok(Math.abs(half - duration / 2) <= duration / box.width, `${half} against ${duration / 2}`);
  await page.mouse.move(box.x + box.width * 0.25, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.75, box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
  const dragged = await page.evaluate(() => window.hokuva.time());
  assert.ok(Math.abs(dragged - 0.75 * duration) <= duration / box.width, `${dragged} against ${0.75 * duration}`);
  await page.close();
});

// Both read off the audio context's clock in one evaluation: the music's
// position as the page started it, and the show clock less the music's start.
test('the music follows the show clock within a frame after seeks and speed changes', async () => {
  const { page } = await openPage(browser, file);
  const start = await page.evaluate(() => window.hokuva.data.music_start);
  assert.ok(start > 0, 'the show has a pre-roll before its music');
  await page.evaluate(() => window.hokuva.play());
  await page.waitForFunction(() => window.hokuva.audioState() === 'running');
  const steps = [['seek', start + 1.5], ['speed', 2], ['seek', start + 4.0], ['speed', 0.5], ['seek', start + 2.0],
                 ['speed', 1]];
  for (const [what, value] of steps) {
    await page.evaluate(([w, v]) => (w === 'seek' ? window.hokuva.seek(v) : window.hokuva.setSpeed(v)), [what, value]);
    await page.waitForFunction(() => window.hokuva.music() !== null);
    const m = await page.evaluate(() => window.hokuva.music());
    assert.equal(m.clock, true, 'the show runs on the audio clock');
    assert.ok(Math.abs(m.position - m.show) < 1 / 60, `${what} ${value}: music at ${m.position}, show at ${m.show}`);
    if (what === 'speed') assert.equal(m.rate, value);
    if (what === 'seek') assert.ok(m.show >= value - start - 1e-9 && m.show < value - start + 1, `${m.show} after a seek to ${value}`);
  }
  // Before the music starts it waits for the show clock.
  await page.evaluate(() => window.hokuva.seek(0));
  const waiting = await page.evaluate(() => window.hokuva.music());
  assert.ok(waiting.position === 0 && waiting.show < 0);
  await page.close();
});

// Played at four times the speed over the first launch and burst: each sound
// the show has there starts once, late by its distance from the eye at
// 343 m/s (over the speed) and fainter with it, with the spatial model.
test('every launch and burst is heard, late by its distance and fainter with the spatial model', async () => {
  const { page } = await openPage(browser, spatial, { hash: '#t=0' });
  const launches = await page.evaluate(() => window.hokuva.launches());
  const from = 0, to = launches[1] + 0.5;
  const due = await page.evaluate(([a, b]) => window.hokuva.sounds(a, b), [from, to]);
  assert.ok(due.length >= 8, 'a launch and a burst are due');
  await page.evaluate(() => window.hokuva.setSpeed(4));
  await page.evaluate(() => window.hokuva.play());
  await page.waitForFunction((end) => window.hokuva.time() > end, to, { timeout: 60000 });
  await page.evaluate(() => window.hokuva.pause());
  const played = await page.evaluate(() => window.hokuva.played());
  const eye = (await page.evaluate(() => window.hokuva.camera())).eye;
  for (let i = 0; i < due.length; i += 4) {
    const heard = played.filter((p) => p.t === due[i]);
    assert.equal(heard.length, 1, `the sound at ${due[i]} s starts once`);
    const metres = Math.hypot(due[i + 1] - eye[0], due[i + 2] - eye[1], due[i + 3] - eye[2]);
    assert.ok(Math.abs(heard[0].delay - metres / 343 / 4) < 1e-6, `${heard[0].delay} s for ${metres} m`);
    // Constant power at 100 m over the distance beyond 100 m, as the desktop's spatial model.
    const power = heard[0].left ** 2 + heard[0].right ** 2;
    assert.ok(Math.abs(power - (100 / Math.max(metres, 100)) ** 2) < 1e-9, `power ${power} at ${metres} m`);
  }
  await page.close();
});
