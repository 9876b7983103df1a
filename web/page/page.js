'use strict';
// The page of one show: the show evaluated by the WebAssembly module at the
// play head, drawn with WebGL2 in the night look, its music and its sounds
// played through Web Audio on the audio context's clock, and the controls.
(async () => {
  const data = JSON.parse(document.getElementById('hokuva-data').textContent);
  const canvas = document.getElementById('sky');
  const message = (text) => {
    const m = document.getElementById('message');
    m.textContent = text;
    m.hidden = false;
  };
  const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

  // ---- The show, from the module --------------------------------------
  const M = await createHokuvaModule({ print: (t) => console.log(t), printErr: (t) => console.warn(t) });
  const call = (name, ...args) => M['_' + name](...args);
  const floats = (pointer, count) => new Float32Array(M.HEAPF32.buffer, pointer, count).slice();
  for (const file of data.files) {
    const parts = file.path.split('/').filter((p) => p);
    let dir = '';
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      try { M.FS.mkdir(dir); } catch (e) { /* already made */ }
    }
    M.FS.writeFile(file.path, file.base64 !== undefined ? bytes(file.base64) : file.text);
  }
  for (const [name, value] of data.environment)
    M.ccall('hokuva_set_environment', null, ['string', 'string'], [name, value]);
  for (const [expression, kind, from, seconds] of data.times)
    M.ccall('hokuva_add_time', null, ['string', 'number', 'number', 'number'], [expression, kind, from, seconds]);
  const loaded = data.kind === 'built-in'
    ? M.ccall('hokuva_load_built_in', 'number', ['string'], [data.built_in])
    : M.ccall(data.kind === 'script' ? 'hokuva_load_script' : 'hokuva_load_show', 'number', ['string'], [data.path]);
  if (!loaded) {
    message('This show could not be read.');
    return;
  }
  const show = {
    points(t) {
      const p = call('hokuva_points', t);
      return floats(p, 8 * call('hokuva_point_count'));
    },
    motion(t) {
      const p = call('hokuva_motion', t);
      return floats(p, 4 * call('hokuva_point_count'));
    },
    bursts(t) {
      const p = call('hokuva_bursts', t);
      return floats(p, call('hokuva_float_count'));
    },
    sounds(from, to) {
      const p = call('hokuva_sounds', from, to);
      return floats(p, call('hokuva_float_count'));
    },
    launches() {
      const p = call('hokuva_launches');
      return floats(p, call('hokuva_float_count'));
    },
    ground: call('hokuva_ground'),
  };
  const duration = data.duration;
  const launches = show.launches();

  // ---- The camera -------------------------------------------------------
  // The views to choose from: the script's own camera, the fixed camera, and
  // the audience's framing from its middle and from seats along it, each as
  // the desktop frames it for the page's aspect.
  const size = () => [Math.max(1, canvas.width), Math.max(1, canvas.height)];
  const seats = [];
  if (data.camera) seats.push({ name: "script's camera", key: 'script', kind: 'looking', ...data.camera });
  seats.push({ name: 'fixed camera', key: 'specified', kind: 'fixed' });
  for (const s of data.seats) seats.push({ name: s.name, key: s.name, kind: 'framed', views: s.views });
  const framed = seats.findIndex((s) => s.kind === 'framed');
  if (framed >= 0) seats[framed].key = 'audience';
  const firstSeat = data.camera ? 0 : data.start_audience && framed >= 0 ? framed : seats.findIndex((s) => s.kind === 'fixed');
  const aspects = data.seats.length ? data.seats[0].views.map((v) => v.aspect) : [16 / 9];
  let aspect = aspects[0];
  let seat = 0;
  let moved = false;  // by the pointer or keys since the seat was chosen
  // The picture letterboxed to the framed aspect nearest the stage's, as
  // many pixels as it covers; an unmoved camera is framed anew for it.
  function fitCanvas() {
    const stage = canvas.parentElement;
    const sw = Math.max(1, stage.clientWidth), sh = Math.max(1, stage.clientHeight);
    const misfit = (a) => Math.abs(Math.log((a * sh) / sw));
    const nearest = aspects.reduce((a, b) => (misfit(b) < misfit(a) ? b : a));
    const cw = Math.min(sw, Math.round(sh * nearest)), ch = Math.min(sh, Math.round(sw / nearest));
    canvas.style.width = `${cw}px`;
    canvas.style.height = `${ch}px`;
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(cw * dpr)), h = Math.max(1, Math.round(ch * dpr));
    if (canvas.width === w && canvas.height === h && nearest === aspect) return;
    canvas.width = w;
    canvas.height = h;
    aspect = nearest;
    if (!moved) chooseSeat(seat);
  }
  const chooseSeat = (index) => {
    seat = index;
    moved = false;
    const s = seats[index];
    const v = s.kind === 'framed' ? s.views.find((x) => x.aspect === aspect) || s.views[0] : s;
    if (s.kind === 'fixed') call('hokuva_camera_fixed');
    else call('hokuva_camera_looking', v.eye[0], v.eye[1], v.eye[2], v.target[0], v.target[1], v.target[2], v.fov);
    seatSelect.value = String(index);
    redraw();
  };
  const view = () => {
    const [w, h] = size();
    const v = floats(call('hokuva_camera_view', w, h), 49);
    return { model: v.subarray(0, 16), projection: v.subarray(16, 32), eye: v.subarray(32, 35),
             target: v.subarray(35, 38), fov: v[38], sky: v.subarray(39, 48), eyeHeight: v[48] };
  };

  // ---- The clock: the audio context's, else the page's -----------------
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  const audio = AudioCtx ? new AudioCtx() : null;
  const clock = { playing: false, speed: 1, show: 0, at: 0, audio: false };
  const source = () => (clock.audio ? audio.currentTime : performance.now() / 1000);
  const now = () => (clock.playing ? clock.show + (source() - clock.at) * clock.speed : clock.show);
  // Anchors the clock at show time t, on the audio clock when it runs.
  const anchor = (t) => {
    clock.audio = !!audio && audio.state === 'running';
    clock.show = t;
    clock.at = source();
  };

  // ---- Music and sounds ---------------------------------------------------
  let music = null;     // the decoded soundtrack
  let playing = null;   // { node, at: audio time started, offset: music seconds then, rate }
  let bang = null;      // the sound of a launch or a burst
  const decoded = (base64) => audio.decodeAudioData(bytes(base64).buffer);
  if (audio && data.music) music = await decoded(data.music.data).catch(() => null);
  if (audio && data.sound) bang = await decoded(data.sound).catch(() => null);
  const stopMusic = () => {
    if (playing) playing.node.stop();
    playing = null;
  };
  // Starts the music where the show clock has it, at the clock's speed: from
  // the clock's own anchor, so that the two agree to the sample (the audio
  // clock may have moved on since the anchor was read).
  const startMusic = () => {
    stopMusic();
    if (!music || !clock.playing || !clock.audio) return;
    let offset = clock.show - data.music.start;
    let when = clock.at;
    if (offset < 0) {
      when -= offset / clock.speed;
      offset = 0;
    }
    if (when < audio.currentTime) {
      offset += (audio.currentTime - when) * clock.speed;
      when = audio.currentTime;
    }
    if (offset >= music.duration) return;
    const node = audio.createBufferSource();
    node.buffer = music;
    node.playbackRate.value = clock.speed;
    node.connect(audio.destination);
    node.start(when, offset);
    playing = { node, at: when, offset, rate: clock.speed };
  };
  let heard = 0;  // sounds up to this show time have been played
  const played = [];  // the last sounds started: show time, where, and the delay of their distance
  const playSounds = (t) => {
    if (!bang || !clock.playing || !clock.audio || t <= heard) {
      heard = Math.max(heard, t);
      return;
    }
    const due = show.sounds(heard, t);
    heard = t;
    const v = view();
    for (let i = 0; i < due.length; i += 4) {
      const voice = data.sound_model === 'spatial' ? spatial(due.subarray(i + 1, i + 4), v.eye, v.target)
                                                  : { delay: 0, left: 1, right: 1 };
      const node = audio.createBufferSource();
      node.buffer = bang;
      node.playbackRate.value = Math.min(clock.speed, 4);
      // Each ear at its own gain: the sound is stereo, split and merged again.
      const split = audio.createChannelSplitter(2), merge = audio.createChannelMerger(2);
      const left = audio.createGain(), right = audio.createGain();
      left.gain.value = 0.5 * voice.left;
      right.gain.value = 0.5 * voice.right;
      node.connect(split);
      split.connect(left, 0);
      split.connect(right, 1);
      left.connect(merge, 0, 0);
      right.connect(merge, 0, 1);
      merge.connect(audio.destination);
      const delay = voice.delay / clock.speed;
      node.start(audio.currentTime + delay);
      played.push({ t: due[i], at: Array.from(due.subarray(i + 1, i + 4)), delay, left: voice.left, right: voice.right });
      if (played.length > 1000) played.shift();
    }
  };
  // A sound heard from the camera as the desktop's spatial model hears it:
  // late by its distance at 343 m/s, fainter beyond 100 m, panned at
  // constant power by where it is across the view.
  function spatial(at, eye, target) {
    const x = at[0] - eye[0], y = at[1] - eye[1], z = at[2] - eye[2];
    const distance = Math.sqrt(x * x + y * y + z * z);
    let fx = target[0] - eye[0], fy = target[1] - eye[1];
    if (fx === 0 && fy === 0) fy = 1;
    const rx = fy, ry = -fx, rn = Math.sqrt(rx * rx + ry * ry);
    const side = distance > 0 ? Math.min(Math.max((x * rx + y * ry) / (rn * distance), -1), 1) : 0;
    const angle = (side + 1) * 0.5 * (Math.PI / 2);
    const gain = 100 / Math.max(distance, 100);
    return { delay: distance / 343, left: gain * Math.cos(angle), right: gain * Math.sin(angle) };
  }

  // ---- Drawing ------------------------------------------------------------
  const gl = canvas.getContext('webgl2', { antialias: false, alpha: false, preserveDrawingBuffer: true });
  if (!gl) {
    message('This browser has no WebGL2.');
    return;
  }
  const floatTarget = !!gl.getExtension('EXT_color_buffer_float');
  const compile = (vertex, fragment) => {
    const program = gl.createProgram();
    for (const [type, text] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    const uniforms = {};
    const n = gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS);
    for (let i = 0; i < n; ++i) {
      const name = gl.getActiveUniform(program, i).name;
      uniforms[name] = gl.getUniformLocation(program, name);
    }
    return { program, uniforms };
  };
  const stars = compile(HOKUVA_SHADERS.starVertex, HOKUVA_SHADERS.starFragment);
  const compose = compile(HOKUVA_SHADERS.fullscreenVertex, HOKUVA_SHADERS.composeFragment);
  const nearPass = compile(HOKUVA_SHADERS.fullscreenVertex, HOKUVA_SHADERS.nearFragment);
  const blurPass = compile(HOKUVA_SHADERS.fullscreenVertex, HOKUVA_SHADERS.blurFragment);
  const cloudPass = compile(HOKUVA_SHADERS.cloudVertex, HOKUVA_SHADERS.cloudFragment);
  const cloudBuffer = gl.createBuffer();
  const cloudVao = gl.createVertexArray();
  gl.bindVertexArray(cloudVao);
  gl.bindBuffer(gl.ARRAY_BUFFER, cloudBuffer);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 24, 0);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(1, 1, gl.FLOAT, false, 24, 8);
  gl.enableVertexAttribArray(2);
  gl.vertexAttribPointer(2, 3, gl.FLOAT, false, 24, 12);
  gl.bindVertexArray(null);
  const pointBuffer = gl.createBuffer();
  const motionBuffer = gl.createBuffer();
  const vao = gl.createVertexArray();
  gl.bindVertexArray(vao);
  gl.bindBuffer(gl.ARRAY_BUFFER, pointBuffer);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 32, 0);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(1, 1, gl.FLOAT, false, 32, 12);
  gl.enableVertexAttribArray(2);
  gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, 16);
  gl.bindBuffer(gl.ARRAY_BUFFER, motionBuffer);
  gl.enableVertexAttribArray(3);
  gl.vertexAttribPointer(3, 4, gl.FLOAT, false, 16, 0);
  gl.bindVertexArray(null);
  const emptyVao = gl.createVertexArray();
  const maxPoint = gl.getParameter(gl.ALIASED_POINT_SIZE_RANGE)[1];

  // A floating-point picture (8 bits a channel where the browser has none).
  const makeTexture = (w, h, filter) => {
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    if (floatTarget) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA16F, w, h, 0, gl.RGBA, gl.HALF_FLOAT, null);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    const fb = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    return { w, h, fb, texture };
  };
  // The stars' light, and the glow's levels at a quarter of its size.
  let target = null;
  const makeTarget = (w, h) => {
    if (target && target.w === w && target.h === h) return;
    if (target) {
      for (const t of [target.scene, target.near, target.temp, target.soft, target.far]) {
        gl.deleteFramebuffer(t.fb);
        gl.deleteTexture(t.texture);
      }
    }
    const qw = Math.max(1, Math.ceil(w / 4)), qh = Math.max(1, Math.ceil(h / 4));
    target = { w, h, scene: makeTexture(w, h, gl.NEAREST), near: makeTexture(qw, qh, gl.NEAREST),
               temp: makeTexture(qw, qh, gl.NEAREST), soft: makeTexture(qw, qh, gl.LINEAR),
               far: makeTexture(qw, qh, gl.LINEAR) };
  };
  const pass = (program, to, textures, set) => {
    gl.bindFramebuffer(gl.FRAMEBUFFER, to ? to.fb : null);
    gl.viewport(0, 0, to ? to.w : target.w, to ? to.h : target.h);
    gl.useProgram(program.program);
    Object.entries(textures).forEach(([name, texture], unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture.texture);
      gl.uniform1i(program.uniforms[name], unit);
    });
    set(program.uniforms);
    gl.bindVertexArray(emptyVao);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
  };
  const blur = (from, to, sigma, radius, threshold) => {
    const axis = (src, dst, step) =>
      pass(blurPass, dst, { Source: src }, (u) => {
        gl.uniform2i(u.Step, step[0], step[1]);
        gl.uniform1f(u.Sigma, sigma);
        gl.uniform1i(u.Radius, radius);
        gl.uniform1f(u.Threshold, step[0] ? threshold : 0);
      });
    axis(from, target.temp, [1, 0]);
    axis(target.temp, to, [0, 1]);
  };
  // Row vectors: p x model x projection, as the desktop multiplies them.
  const multiply = (a, b) => {
    const out = new Float32Array(16);
    for (let r = 0; r < 4; ++r)
      for (let c = 0; c < 4; ++c)
        out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
    return out;
  };
  const settings = HOKUVA_SHADERS.settings;
  // The flash of each burst younger than flash_time, a point sprite of the
  // white of burning magnesium; a larger shell's is larger and brighter.
  const calibre = (speed) =>
    speed > 0 && Number.isFinite(speed)
      ? Math.min(Math.max(speed / settings.calibre_speed, settings.least_calibre), settings.greatest_calibre) : 1;
  const wind = data.wind || [0, 0];
  // The smoke each burst leaves where it broke and its launch at the mortar,
  // drifting with the wind, growing and thinning over smoke_time, lit by its
  // own burst's flash and stars and by the bursts near it (the brightest):
  // centre and radius in pixels and the light on it, 6 floats a cloud.
  const smokeClouds = (t, b, vp, projection, w, h) => {
    const place = (i, age, atLaunch) => {
      const size = calibre(b[i + 8]) * (atLaunch ? settings.launch_smoke : 1);
      const radius = 0.5 * size * (settings.smoke_size + (settings.smoke_growth * age) / settings.smoke_time);
      const from = atLaunch ? [b[i + 9], b[i + 10], b[i + 11] + radius] : [b[i], b[i + 1], b[i + 2]];
      return { centre: [from[0] + wind[0] * age, from[1] + wind[1] * age, from[2]], radius };
    };
    const lightOf = (own, cloud) => {
      const glow = [0, 0, 0];
      for (let o = 0; o < b.length; o += 13) {
        const since = t - b[o + 3];
        if (!(since >= 0 && since < settings.smoke_time)) continue;
        let share = 1;
        if (o !== own) {
          const dx = b[o] - cloud.centre[0], dy = b[o + 1] - cloud.centre[1], dz = b[o + 2] - cloud.centre[2];
          const d2 = dx * dx + dy * dy + dz * dz, reach = cloud.radius;
          share = d2 > reach * reach ? (reach * reach) / d2 : 1;
          const other = place(o, since, false);
          const ox = other.centre[0] - cloud.centre[0], oy = other.centre[1] - cloud.centre[1];
          const apart = Math.sqrt(ox * ox + oy * oy + dz * dz);
          share *= 1 - Math.min(Math.max((other.radius + reach - apart) / (2 * Math.min(other.radius, reach)), 0), 1);
        }
        const flashAge = since / settings.flash_time;
        const flash = flashAge < 1 ? calibre(b[o + 8]) * settings.smoke_flash * settings.flash_light * (1 - flashAge) : 0;
        const stars = settings.smoke_stars * Math.exp(-since / settings.smoke_star_time);
        const white = [1.0, 0.92, 0.8];
        for (let c = 0; c < 3; ++c) glow[c] = Math.max(glow[c], share * (flash * white[c] + stars * b[o + 4 + c]));
      }
      return glow;
    };
    const out = [];
    for (let i = 0; i < b.length; i += 13) {
      for (const atLaunch of [false, true]) {
        const age = t - (atLaunch ? b[i + 12] : b[i + 3]);
        if (!(age >= 0 && age < settings.smoke_time)) continue;
        const cloud = place(i, age, atLaunch);
        const [x, y, z] = cloud.centre;
        const cw = x * vp[3] + y * vp[7] + z * vp[11] + vp[15];
        if (!(cw > 0)) continue;
        const cx = ((x * vp[0] + y * vp[4] + z * vp[8] + vp[12]) / cw * 0.5 + 0.5) * w;
        const cy = ((x * vp[1] + y * vp[5] + z * vp[9] + vp[13]) / cw * 0.5 + 0.5) * h;
        const radius = Math.abs((cloud.radius * projection[0]) / cw) * 0.5 * w;
        if (!(radius >= 1) || cx + radius < 0 || cy + radius < 0 || cx - radius >= w || cy - radius >= h) continue;
        const life = age / settings.smoke_time, thin = (1 - life) * (1 - life);
        const glow = lightOf(atLaunch ? -1 : i, cloud);
        out.push(cx, cy, radius, ...glow.map((g, c) => thin * (settings.smoke_light * settings.cool_grey[c] + g)));
      }
    }
    return out;
  };
  // The light the ground catches from the stars above it (a flash counts
  // for flash_ground stars), keeping ground_colour of their hue, the rest a
  // cool grey; in steps, as the desktop draws it.
  const groundLight = (points, stars) => {
    const sum = [0, 0, 0];
    for (let i = 0; i < points.length / 8; ++i) {
      const k = i < stars ? 1 : settings.flash_ground;
      const a = points[8 * i + 7];
      for (let c = 0; c < 3; ++c) sum[c] += k * points[8 * i + 4 + c] * a;
    }
    const clean = sum.map((v) => (Number.isFinite(v) ? Math.max(0, v) : 0));
    const mean = (clean[0] + clean[1] + clean[2]) / 3;
    const hue = settings.ground_colour;
    return clean.map((v, c) => {
      const now = settings.ground_light * (hue * v + (1 - hue) * mean * settings.cool_grey[c]);
      const root = Math.round(Math.sqrt(Math.max(now, 0)) * settings.ground_steps) / settings.ground_steps;
      return root * root;
    });
  };
  const flashPoints = (t) => {
    const b = show.bursts(t);
    const out = [];
    for (let i = 0; i < b.length; i += 13) {
      const age = t - b[i + 3];
      if (!(age >= 0 && age < settings.flash_time)) continue;
      const fade = 1 - age / settings.flash_time;
      const speed = b[i + 8];
      const k = calibre(speed);
      out.push(b[i], b[i + 1], b[i + 2], (k * settings.flash_size) / settings.core_scale, 1.0, 0.92, 0.8,
               k * settings.flash_light * fade * fade);
    }
    return out;
  };
  let lastDrawn = null;
  const draw = (t, dt) => {
    fitCanvas();
    const w = canvas.width, h = canvas.height;
    makeTarget(w, h);
    const starPoints = show.points(t);
    const starMotion = show.motion(t);
    const flashes = flashPoints(t);
    const points = new Float32Array(starPoints.length + flashes.length);
    points.set(starPoints);
    points.set(flashes, starPoints.length);
    // A flash stands still: no motion.
    const motion = new Float32Array(points.length / 2);
    motion.set(starMotion);
    const count = points.length / 8;
    const v = view();
    gl.bindFramebuffer(gl.FRAMEBUFFER, target.scene.fb);
    gl.viewport(0, 0, w, h);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (count > 0) {
      gl.bindBuffer(gl.ARRAY_BUFFER, pointBuffer);
      gl.bufferData(gl.ARRAY_BUFFER, points, gl.STREAM_DRAW);
      gl.bindBuffer(gl.ARRAY_BUFFER, motionBuffer);
      gl.bufferData(gl.ARRAY_BUFFER, motion, gl.STREAM_DRAW);
      gl.useProgram(stars.program);
      const u = stars.uniforms;
      gl.uniformMatrix4fv(u.ViewProjection, true, multiply(v.model, v.projection));
      gl.uniform1f(u.ProjectionScale, v.projection[0]);
      gl.uniform2f(u.Viewport, w, h);
      gl.uniform1f(u.StreakTime, Math.min(Math.max(dt, 0), settings.max_streak_time));
      gl.uniform1f(u.TailTime, settings.tail_time);
      gl.uniform1f(u.TrailTime, settings.trail_time);
      gl.uniform1f(u.ShellLight, settings.shell_light);
      gl.uniform1f(u.CoreScale, settings.core_scale);
      gl.uniform2f(u.CoreRange, settings.min_core, settings.max_core);
      gl.uniform1f(u.HaloScale, settings.halo_scale);
      gl.uniform1f(u.HaloStrength, settings.halo_strength);
      gl.uniform1f(u.BareCore, settings.bare_core);
      gl.uniform1f(u.Brightness, settings.brightness);
      gl.uniform1f(u.MaxStreak, Math.min(settings.max_streak, maxPoint - 40));
      gl.uniform1f(u.TrailStrength, settings.trail_strength);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.ONE, gl.ONE);
      gl.bindVertexArray(vao);
      gl.drawArrays(gl.POINTS, 0, count);
      gl.bindVertexArray(null);
      gl.disable(gl.BLEND);
    }
    // The glow: the near level softened, and the light of its bright texels spread far.
    pass(nearPass, target.near, { Scene: target.scene }, () => {});
    blur(target.near, target.soft, 1.6, 5, 0);
    blur(target.near, target.far, 5.0, 14, settings.glow_threshold);
    const clouds = smokeClouds(t, show.bursts(t), multiply(v.model, v.projection), v.projection, w, h);
    if (clouds.length) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, target.far.fb);
      gl.viewport(0, 0, target.far.w, target.far.h);
      gl.useProgram(cloudPass.program);
      gl.uniform2f(cloudPass.uniforms.Viewport, target.far.w, target.far.h);
      gl.uniform1f(cloudPass.uniforms.Scale, target.far.w / w);
      gl.uniform1f(cloudPass.uniforms.Soft, 16);
      gl.bindBuffer(gl.ARRAY_BUFFER, cloudBuffer);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(clouds), gl.STREAM_DRAW);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.ONE, gl.ONE);
      gl.bindVertexArray(cloudVao);
      gl.drawArrays(gl.POINTS, 0, clouds.length / 6);
      gl.bindVertexArray(null);
      gl.disable(gl.BLEND);
    }
    pass(compose, null, { Scene: target.scene, Near: target.soft, Far: target.far }, (c) => {
      gl.uniform1f(c.BloomStrength, settings.bloom_strength);
      gl.uniform1f(c.FarWeight, settings.far_weight);
      gl.uniform1f(c.Exposure, settings.exposure);
      gl.uniform1f(c.SkyStrength, 1);
      gl.uniform3f(c.SkyRayCentre, v.sky[0], v.sky[1], v.sky[2]);
      gl.uniform3f(c.SkyRayRight, v.sky[3], v.sky[4], v.sky[5]);
      gl.uniform3f(c.SkyRayUp, v.sky[6], v.sky[7], v.sky[8]);
      gl.uniform1f(c.EyeHeight, v.eyeHeight);
      gl.uniform3f(c.GroundLight, ...groundLight(points, starPoints.length / 8));
    });
    lastDrawn = { t, count };
  };

  // ---- Controls -------------------------------------------------------------
  const playButton = document.getElementById('play');
  const clockText = document.getElementById('clock');
  const timeline = document.getElementById('timeline');
  const speedSelect = document.getElementById('speed');
  const seatSelect = document.getElementById('seat');
  document.getElementById('title').textContent = data.title || '';
  document.getElementById('note').textContent = data.note || '';
  seats.forEach((s, i) => seatSelect.add(new Option(s.name, String(i))));
  const clockTime = (t) => {
    const m = Math.floor(t / 60), s = t - 60 * m;
    return `${m}:${s < 10 ? '0' : ''}${s.toFixed(1)}`;
  };
  const drawTimeline = (t) => {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.round(timeline.clientWidth * dpr), h = Math.round(timeline.clientHeight * dpr);
    if (timeline.width !== w || timeline.height !== h) {
      timeline.width = w;
      timeline.height = h;
    }
    const g = timeline.getContext('2d');
    g.fillStyle = '#181818';
    g.fillRect(0, 0, w, h);
    const x = (s) => (duration > 0 ? (s / duration) * w : 0);
    g.fillStyle = '#555';
    for (const bar of data.bars || []) g.fillRect(Math.round(x(bar)), 0, 1, h * 0.3);
    g.fillStyle = '#4a8';
    for (const cue of data.cues || []) g.fillRect(Math.round(x(cue)), h * 0.35, 1, h * 0.25);
    for (let i = 0; i < launches.length; i += 2) {
      g.fillStyle = '#47c';
      g.fillRect(Math.round(x(launches[i])), h * 0.75, 1, h * 0.25);
      g.fillStyle = '#e93';
      g.fillRect(Math.round(x(launches[i + 1])), h * 0.62, 1, h * 0.38);
    }
    g.fillStyle = '#fff';
    g.fillRect(Math.round(x(t)) - 1, 0, 2, h);
  };
  let last = null;  // show time of the frame drawn last
  let frameAsked = false;
  function redraw() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(frame);
  }
  function frame() {
    frameAsked = false;
    let t = now();
    if (clock.playing && t >= duration) {
      t = duration;
      pause();
    }
    playSounds(t);
    const dt = last === null || !clock.playing ? 0 : Math.max(0, t - last);
    draw(t, dt);
    last = t;
    clockText.textContent = clockTime(t);
    drawTimeline(t);
    if (clock.playing) redraw();
  }
  function play() {
    if (clock.playing) return;
    const resumed = audio && audio.state !== 'running' ? audio.resume().catch(() => {}) : Promise.resolve();
    let t = clock.show >= duration ? 0 : clock.show;
    clock.playing = true;
    anchor(t);
    heard = t;
    call('hokuva_skip_sounds_before', t);
    startMusic();
    playButton.innerHTML = '&#10074;&#10074;';
    // The audio clock takes over once the context runs.
    resumed.then(() => {
      if (clock.playing && !clock.audio && audio && audio.state === 'running') {
        anchor(now());
        startMusic();
      }
    });
    redraw();
  }
  function pause() {
    if (!clock.playing) return;
    clock.show = now();
    clock.playing = false;
    stopMusic();
    playButton.innerHTML = '&#9654;';
    redraw();
  }
  const seek = (t) => {
    t = Math.min(Math.max(t, 0), duration);
    anchor(t);
    heard = t;
    call('hokuva_skip_sounds_before', t);
    startMusic();
    redraw();
  };
  const setSpeed = (x) => {
    anchor(now());
    clock.speed = x;
    speedSelect.value = String(x);
    startMusic();
    redraw();
  };
  playButton.addEventListener('click', () => (clock.playing ? pause() : play()));
  speedSelect.addEventListener('change', () => setSpeed(Number(speedSelect.value)));
  seatSelect.addEventListener('change', () => chooseSeat(Number(seatSelect.value)));
  const fullscreen = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen?.();
  };
  document.getElementById('fullscreen').addEventListener('click', fullscreen);
  const timelineTime = (e) => {
    const r = timeline.getBoundingClientRect();
    return ((e.clientX - r.left) / Math.max(1, r.width)) * duration;
  };
  timeline.addEventListener('pointerdown', (e) => {
    capture(timeline, e.pointerId);
    seek(timelineTime(e));
  });
  timeline.addEventListener('pointermove', (e) => {
    if (timeline.hasPointerCapture(e.pointerId)) seek(timelineTime(e));
  });

  // Orbit with one finger or the left button, pan with two fingers or the
  // right/middle button, zoom with the wheel or a pinch.
  const pointers = new Map();
  const orbitPerPixel = 0.25;
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Capture keeps a drag that leaves the picture; a pointer the browser no
  // longer knows cannot be captured, and drags all the same.
  const capture = (element, id) => {
    try {
      element.setPointerCapture(id);
    } catch (e) { /* not an active pointer */ }
  };
  canvas.addEventListener('pointerdown', (e) => {
    capture(canvas, e.pointerId);
    pointers.set(e.pointerId, { x: e.clientX, y: e.clientY, button: e.button });
    canvas.focus();
  });
  const endPointer = (e) => pointers.delete(e.pointerId);
  canvas.addEventListener('pointerup', endPointer);
  canvas.addEventListener('pointercancel', endPointer);
  canvas.addEventListener('pointermove', (e) => {
    const p = pointers.get(e.pointerId);
    if (!p) return;
    const dx = e.clientX - p.x, dy = e.clientY - p.y;
    const h = Math.max(1, canvas.clientHeight);
    if (pointers.size >= 2) {
      const [a, b] = [...pointers.values()];
      const before = Math.hypot(a.x - b.x, a.y - b.y);
      p.x = e.clientX;
      p.y = e.clientY;
      const after = Math.hypot(a.x - b.x, a.y - b.y);
      moved = true;
      if (before > 0 && after > 0) call('hokuva_camera_dolly', before / after);
      call('hokuva_camera_pan', -dx / h / 2, dy / h / 2, size()[0] / size()[1]);
    } else {
      p.x = e.clientX;
      p.y = e.clientY;
      moved = true;
      if (p.button === 0) call('hokuva_camera_orbit', -dx * orbitPerPixel, dy * orbitPerPixel);
      else call('hokuva_camera_pan', -dx / h, dy / h, size()[0] / size()[1]);
    }
    redraw();
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    moved = true;
    call('hokuva_camera_dolly', Math.pow(1.1, Math.sign(e.deltaY)));
    redraw();
  }, { passive: false });
  window.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLSelectElement) return;
    const step = { ArrowLeft: [5, 0], ArrowRight: [-5, 0], ArrowUp: [0, 5], ArrowDown: [0, -5] }[e.key];
    const move = (f) => {
      moved = true;
      f();
    };
    if (e.key === ' ') clock.playing ? pause() : play();
    else if (step) move(() => call('hokuva_camera_orbit', step[0], step[1]));
    else if (e.key === '+' || e.key === '=') move(() => call('hokuva_camera_dolly', 1 / 1.1));
    else if (e.key === '-') move(() => call('hokuva_camera_dolly', 1.1));
    else if (e.key === 'Home') chooseSeat(seat);
    else if (e.key === 'f' || e.key === 'F') fullscreen();
    else if (e.key === ',') seek(now() - 1);
    else if (e.key === '.') seek(now() + 1);
    else return;
    e.preventDefault();
    redraw();
  });
  new ResizeObserver(() => redraw()).observe(canvas.parentElement);

  // #t=SECONDS opens paused there; &camera=audience or a seat's name picks the view.
  const hash = new URLSearchParams(location.hash.slice(1));
  const wanted = hash.get('camera');
  fitCanvas();
  const named = wanted === null ? -1 : seats.findIndex((s) => s.key === wanted || s.name === wanted);
  chooseSeat(named >= 0 ? named : firstSeat);
  if (hash.has('t') && Number.isFinite(Number(hash.get('t')))) seek(Number(hash.get('t')));
  else seek(0);

  window.hokuva = {
    ready: true,
    data: { title: data.title, duration, music_start: data.music ? data.music.start : null },
    points: (t) => Array.from(show.points(t)),
    bursts: (t) => Array.from(show.bursts(t)),
    time: now,
    playing: () => clock.playing,
    play, pause, seek, setSpeed,
    seat: chooseSeat,
    camera: () => {
      const v = view();
      return { eye: Array.from(v.eye), target: Array.from(v.target), fov: v.fov };
    },
    // The music's position now and the show clock's, both read off the
    // audio context's clock as the page keeps it; null without music playing.
    music: () => {
      if (!playing) return null;
      const at = audio.currentTime;
      return { position: playing.offset + Math.max(0, at - playing.at) * playing.rate,
               show: now() - data.music.start, rate: playing.rate, clock: clock.audio };
    },
    audioState: () => (audio ? audio.state : 'none'),
    // Every launch and burst sounding in [from, to] (t x y z each), and the sounds played so far.
    sounds: (from, to) => Array.from(show.sounds(from, to)),
    played: () => played.slice(),
    launches: () => Array.from(launches),
    // Draws the frame of show time t at once (paused) and says what it drew.
    drawAt: (t) => {
      pause();
      seek(t);
      draw(clock.show, 0);
      return lastDrawn;
    },
  };
})();
