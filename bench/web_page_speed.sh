#!/bin/sh
# The web page of a 10-minute show of 500 cues (big_script.py) in headless
# Chromium: its size, how long it takes to be ready, and the time the
# WebAssembly takes to evaluate a frame (every 1/30 s of the show: mean and
# worst) and the page to draw one (the evaluation, the glow, the smoke and
# the tone map; SwiftShader where there is no GPU).
# Usage: bench/web_page_speed.sh [BUILD_DIR]   (default: build; tests/web's
# node_modules installed, as ./test installs them)
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
for program in hokuva-render hokuva-show; do
  [ -x "$build/bin/$program" ] || { echo "web_page_speed.sh: $build/bin/$program is not built" >&2; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$here/bench/big_script.py" "$build/bin/hokuva-show" 500 --seconds 600 >"$dir/big.show.toml"
"$build/bin/hokuva-render" "$dir/big.show.toml" -o "$dir/big.html" 2>/dev/null
echo "page: $(wc -c <"$dir/big.html") bytes"
chromium=${HOKUVA_CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium" ] || { echo "web_page_speed.sh: no chromium on the PATH" >&2; exit 1; }
HOKUVA_CHROMIUM=$chromium NODE_PATH="$here/tests/web/node_modules" node - "$dir/big.html" <<'JS'
const { chromium } = require('playwright-core');
(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.HOKUVA_CHROMIUM,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 768 } });
  const start = Date.now();
  await page.goto('file://' + process.argv[2]);
  await page.waitForFunction(() => window.hokuva && window.hokuva.ready, null, { timeout: 120000 });
  console.log(`ready after ${Date.now() - start} ms`);
  const r = await page.evaluate(() => {
    const d = window.hokuva.data.duration;
    let worst = 0, total = 0, frames = 0, most = 0;
    for (let t = 0; t < d; t += 1 / 30) {
      const a = performance.now();
      const n = window.hokuva.points(t).length / 8;
      const e = performance.now() - a;
      worst = Math.max(worst, e);
      total += e;
      ++frames;
      most = Math.max(most, n);
    }
    const drawn = [];
    for (let t = 100; t < 580; t += 40) {
      const a = performance.now();
      window.hokuva.drawAt(t);
      drawn.push(performance.now() - a);
    }
    drawn.sort((x, y) => x - y);
    return { frames, mean: total / frames, worst, most, draw: drawn[Math.floor(drawn.length / 2)] };
  });
  console.log(`evaluation: ${r.frames} frames, mean ${r.mean.toFixed(3)} ms, worst ${r.worst.toFixed(1)} ms, ` +
              `most points ${r.most}`);
  console.log(`a frame drawn (median of 12, 1280 x 720): ${r.draw.toFixed(1)} ms`);
  await browser.close();
})();
JS
