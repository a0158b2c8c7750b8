// The page's side of the browser build: loads the module and the game's data, runs the WASI
// shim over two in-memory folders (/assets, read-only, and /data, kept in IndexedDB), draws
// the module's draw lists with WebGL2, plays its sounds with WebAudio and hands it the
// page's touches, mouse, keys, focus and back gestures. One module frame per display refresh while
// the page is seen; a hidden page runs none.
import { WASI, File, Directory, OpenFile, ConsoleStdout, PreopenDirectory } from "./wasi/index.js";
import { SavedFolder, claimFolder } from "./storage.js";

const canvas = document.getElementById("game");
const loading = document.getElementById("loading");
const fill = loading.querySelector(".fill");
const what = loading.querySelector(".what");
const started = performance.now();
// What the page knows of the run, for its tests: the milestones of the start (ms after the
// script began), the module's status, its output lines and any failure.
const state = { firstFrameMs: null, timings: {}, frames: 0, errors: [], log: [] };
const mark = (name) => { state.timings[name] = Math.round(performance.now() - started); };
window.stardrift = state;

function progress(fraction, text) {
  fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
  if (text) what.textContent = text;
}

// Fetches with progress; `share` of the bar from `from`.

// The options a page address may give (?arg=--level&arg=12): only those that choose what to
// play and can write no file. Anything else, a file name above all, is left out and said on
// the console, so that a link cannot turn the game against its own saves.
const kPageOptions = new Map([
  ["--level", /^[0-9]{1,4}$/],
  ["--seed", /^[0-9]{1,20}$/],
  ["--endless", null],
]);
function pageArguments(search) {
  const given = new URLSearchParams(search).getAll("arg");
  const out = [];
  for (let i = 0; i < given.length; ++i) {
    const option = given[i];
    if (!kPageOptions.has(option)) {
      console.warn(`page option ${JSON.stringify(option)} is not taken from the address`);
      continue;
    }
    const value = kPageOptions.get(option);
    if (value === null) {
      out.push(option);
    } else if (i + 1 < given.length && value.test(given[i + 1])) {
      out.push(option, given[++i]);
    } else {
      console.warn(`page option ${option} needs a number`);
    }
  }
  return out;
}

async function fetchBytes(url, from, share, label) {
  const res = await fetch(url);
  if (!res.ok) throw new Error(url + ": " + res.status);
  const total = Number(res.headers.get("Content-Length")) || 0;
  if (!res.body || !total) return new Uint8Array(await res.arrayBuffer());
  const reader = res.body.getReader();
  const out = new Uint8Array(total);
  let got = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (got + value.length > out.length) throw new Error(url + ": longer than announced");
    out.set(value, got);
    got += value.length;
    progress(from + share * (got / total), label);
  }
  return out.subarray(0, got);
}

// The asset pack: a 4-byte little-endian header length, a JSON list of [path, size], the bytes.
function unpack(bytes) {
  const n = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  const list = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + n)));
  const root = new Map();
  let at = 4 + n;
  for (const [path, size] of list) {
    const parts = path.split("/");
    const name = parts.pop();
    let dir = root;
    for (const p of parts) {
      if (!dir.has(p)) dir.set(p, new Directory(new Map()));
      dir = dir.get(p).contents;
    }
    dir.set(name, new File(bytes.subarray(at, at + size), { readonly: true }));
    at += size;
  }
  return root;
}

// --- WebGL2 ---------------------------------------------------------------------------------

const gl = canvas.getContext("webgl2", { alpha: false, antialias: false, premultipliedAlpha: false,
                                        preserveDrawingBuffer: true });
if (!gl) {
  fail("This browser cannot show the game: it has no WebGL2.");
  throw new Error("no WebGL2");
}
function shader(type, src) {
  const s = gl.createShader(type);
  gl.shaderSource(s, src);
  gl.compileShader(s);
  if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
  return s;
}
const program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER, `#version 300 es
in vec2 a_pos; in vec4 a_color; in vec2 a_uv;
uniform vec2 u_view;
out vec4 v_color; out vec2 v_uv;
void main() {
  v_color = a_color; v_uv = a_uv;
  gl_Position = vec4(a_pos.x / u_view.x * 2.0 - 1.0, 1.0 - a_pos.y / u_view.y * 2.0, 0.0, 1.0);
}`));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER, `#version 300 es
precision mediump float;
in vec4 v_color; in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o;
void main() { o = texture(u_tex, v_uv) * v_color; }`));
gl.linkProgram(program);
if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
gl.useProgram(program);
const u_view = gl.getUniformLocation(program, "u_view");
gl.uniform1i(gl.getUniformLocation(program, "u_tex"), 0);
const vao = gl.createVertexArray();
gl.bindVertexArray(vao);
const vbo = gl.createBuffer(), ibo = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, vbo);
gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, ibo);
const attr = (name, size, type, norm, offset) => {
  const loc = gl.getAttribLocation(program, name);
  gl.enableVertexAttribArray(loc);
  gl.vertexAttribPointer(loc, size, type, norm, 20, offset);
};
attr("a_pos", 2, gl.FLOAT, false, 0);
attr("a_color", 4, gl.UNSIGNED_BYTE, true, 8);
attr("a_uv", 2, gl.FLOAT, false, 12);
gl.enable(gl.BLEND);
gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
const textures = new Map();
const white = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, white);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));

let mod = null;  // the module's exports
const mem = () => mod.memory.buffer;

function draw(vx, vy, vw, vh, bg, vptr, vcount, iptr, icount, cptr, ccount) {
  const H = canvas.height;
  gl.disable(gl.SCISSOR_TEST);
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.enable(gl.SCISSOR_TEST);
  gl.scissor(vx, H - vy - vh, vw, vh);
  gl.clearColor(((bg >>> 24) & 255) / 255, ((bg >>> 16) & 255) / 255, ((bg >>> 8) & 255) / 255, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  if (!ccount) return;
  gl.viewport(vx, H - vy - vh, vw, vh);
  gl.uniform2f(u_view, vw, vh);
  gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(mem(), vptr, vcount * 20), gl.STREAM_DRAW);
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint32Array(mem(), iptr, icount), gl.STREAM_DRAW);
  const cmds = new Int32Array(mem(), cptr, ccount * 8);
  for (let i = 0; i < ccount; i++) {
    const c = i * 8;
    const tex = cmds[c], additive = cmds[c + 1];
    gl.bindTexture(gl.TEXTURE_2D, (tex && textures.get(tex)) || white);
    if (additive) gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE, gl.ZERO, gl.ONE);
    else gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    if (cmds[c + 4] >= 0) {
      // The clip rectangle within the view, held to it.
      const x0 = Math.max(0, cmds[c + 2]), y0 = Math.max(0, cmds[c + 3]);
      const x1 = Math.min(vw, cmds[c + 2] + cmds[c + 4]), y1 = Math.min(vh, cmds[c + 3] + cmds[c + 5]);
      gl.scissor(vx + x0, H - vy - y1, Math.max(0, x1 - x0), Math.max(0, y1 - y0));
    } else {
      gl.scissor(vx, H - vy - vh, vw, vh);
    }
    gl.drawElements(gl.TRIANGLES, cmds[c + 7], gl.UNSIGNED_INT, cmds[c + 6] * 4);
  }
}

function textureUpload(id, w, h, ptr, smooth) {
  let t = textures.get(id);
  if (!t) { t = gl.createTexture(); textures.set(id, t); }
  gl.bindTexture(gl.TEXTURE_2D, t);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(mem(), ptr, w * h * 4));
  const f = smooth ? gl.LINEAR : gl.NEAREST;
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, f);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, f);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
}
function textureFree(id) {
  const t = textures.get(id);
  if (t) gl.deleteTexture(t);
  textures.delete(id);
}

// --- WebAudio -------------------------------------------------------------------------------
// The game mixes its own sound (the same mixer as the desktop's); the page asks for blocks of
// it and plays them back to back, a little ahead of the audio clock.

const AudioCtx = window.AudioContext || window.webkitAudioContext;
const audio = AudioCtx ? new AudioCtx() : null;
const kBlockFrames = 2048, kAhead = 0.12;
let audioAt = 0;  // where the next block starts on the audio clock
// What the page has played: blocks, and over all of them the peak, the samples at full scale,
// and the sum of squares (for a level).
state.audio = { blocks: 0, frames: 0, peak: 0, full: 0, squares: 0 };
function pumpAudio() {
  if (!audio || audio.state !== "running" || !mod) return;
  const rate = mod.sd_audio_rate();
  if (audioAt < audio.currentTime) audioAt = audio.currentTime + 0.02;  // fell behind: start again
  while (audioAt < audio.currentTime + kAhead) {
    const ptr = mod.sd_audio_mix(kBlockFrames);
    if (!ptr) return;
    const mix = new Float32Array(mem(), ptr, kBlockFrames * 2);
    const buf = audio.createBuffer(2, kBlockFrames, rate);
    const l = buf.getChannelData(0), r = buf.getChannelData(1);
    const a = state.audio;
    for (let i = 0; i < kBlockFrames; i++) {
      l[i] = mix[2 * i];
      r[i] = mix[2 * i + 1];
      const m = Math.max(Math.abs(l[i]), Math.abs(r[i]));
      if (m > a.peak) a.peak = m;
      if (m >= 1) a.full++;
      a.squares += l[i] * l[i] + r[i] * r[i];
    }
    const src = audio.createBufferSource();
    src.buffer = buf;
    src.connect(audio.destination);
    src.start(audioAt);
    audioAt += kBlockFrames / rate;
    a.blocks++;
    a.frames += kBlockFrames;
  }
}
function unlockAudio() { if (audio && audio.state !== "running") audio.resume().catch(() => {}); }

// --- Input ----------------------------------------------------------------------------------

const scratch = () => new Uint8Array(mem(), mod.sd_scratch(), mod.sd_scratch_size());
function at(e) {
  const r = canvas.getBoundingClientRect();
  const sx = canvas.width / r.width, sy = canvas.height / r.height;
  return [(e.clientX - r.left) * sx, (e.clientY - r.top) * sy];
}
const mouseButton = { 0: 0, 1: 2, 2: 1 };
function wantFullscreen() {
  // On a phone the game fills the screen from the first touch (the browser allows it only then).
  if (document.fullscreenElement || !document.documentElement.requestFullscreen) return;
  if (!matchMedia("(pointer: coarse)").matches) return;
  document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
}
function installInput() {
  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    unlockAudio();
    canvas.focus();
    const [x, y] = at(e);
    if (e.pointerType === "mouse") {
      if (e.button in mouseButton) mod.sd_mouse(1, mouseButton[e.button], x, y);
    } else {
      wantFullscreen();
      mod.sd_touch(0, e.pointerId, x, y);
    }
    canvas.setPointerCapture?.(e.pointerId);
  });
  canvas.addEventListener("pointermove", (e) => {
    const [x, y] = at(e);
    if (e.pointerType === "mouse") mod.sd_mouse(0, 0, x, y);
    else mod.sd_touch(1, e.pointerId, x, y);
  });
  const up = (cancel) => (e) => {
    const [x, y] = at(e);
    if (e.pointerType === "mouse") {
      if (!cancel && e.button in mouseButton) mod.sd_mouse(2, mouseButton[e.button], x, y);
    } else {
      mod.sd_touch(cancel ? 3 : 2, e.pointerId, x, y);
    }
  };
  canvas.addEventListener("pointerup", up(false));
  canvas.addEventListener("pointercancel", up(true));
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    const lines = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY * 10 : e.deltaY / 100;
    mod.sd_wheel(-lines);
  }, { passive: false });
  const key = (down) => (e) => {
    if (down) unlockAudio();
    const code = new TextEncoder().encode(e.code || "");
    const buf = scratch();
    if (code.length > buf.length) return;
    buf.set(code);
    if (mod.sd_key(down ? 1 : 0, code.length)) e.preventDefault();
  };
  window.addEventListener("keydown", key(true));
  window.addEventListener("keyup", key(false));
  const focus = () => mod.sd_focus(document.visibilityState === "visible" && document.hasFocus() ? 1 : 0);
  window.addEventListener("focus", focus);
  window.addEventListener("blur", focus);
  document.addEventListener("visibilitychange", focus);
  // The phone's back gesture and the browser's back button arrive as a step back in the
  // page's history: one extra entry is kept for them to take.
  history.pushState({ stardrift: true }, "");
  window.addEventListener("popstate", () => {
    mod.sd_back();
    history.pushState({ stardrift: true }, "");
  });
}

// --- Size -----------------------------------------------------------------------------------

function fitCanvas() {
  const dpr = window.devicePixelRatio || 1;
  const r = canvas.getBoundingClientRect();
  const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  if (mod) mod.sd_canvas(w, h);
}

// --- Start ----------------------------------------------------------------------------------

function cString(ptr) {
  const bytes = new Uint8Array(mem(), ptr);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}
state.status = () => (mod ? JSON.parse(cString(mod.sd_status())) : {});

function fail(text) {
  loading.classList.add("failed");
  loading.style.display = "flex";
  what.textContent = text;
  state.errors.push(text);
}

// Draws the art's groups in web workers, each with an instance of the module, and hands each
// group's pieces to the game's instance. Any failure leaves the groups not handed over to be
// drawn on this thread.
async function drawArtInWorkers(module) {
  const groups = mod.sd_art_groups();
  // Three at most: each holds a copy of the module's memory (phones have little to spare).
  const count = Math.min(Math.max((navigator.hardwareConcurrency || 1) - 1, 0), 3, groups);
  if (count < 1 || new URLSearchParams(location.search).has("no-workers")) return;
  // The last groups (the interface and the menu) are the largest: they go out first to the
  // workers, while this thread draws from the front.
  let next = groups - 1, front = 0, handed = 0;
  const workers = [];
  try {
    const here = (async () => {
      while (front <= next) {
        mod.sd_load_group(front++);
        handed++;
        progress(0.6 + 0.4 * handed / groups, "Drawing the art…");
        await new Promise((r) => setTimeout(r, 0));  // the workers' groups come in meanwhile
      }
    })();
    await new Promise((resolve) => {
      let finished = 0;
      const done = new Set();
      const finish = (w) => {
        if (done.has(w)) return;
        done.add(w);
        w.terminate();
        if (++finished === count) resolve();
      };
      for (let i = 0; i < count; i++) {
        const w = new Worker(new URL("art-worker.js", import.meta.url), { type: "module" });
        workers.push(w);
        const ask = () => (next >= front ? w.postMessage({ group: next-- }) : finish(w));
        w.onerror = w.onmessageerror = () => finish(w);
        // A worker that goes quiet (or never starts) is given up; its group is drawn here.
        let quiet = setTimeout(() => finish(w), 10000);
        w.onmessage = ({ data }) => {
          clearTimeout(quiet);
          quiet = setTimeout(() => finish(w), 10000);
          if (data.failed) {
            console.warn("stardrift: warning: an art worker did not start: " + data.failed);
            clearTimeout(quiet);
            return finish(w);
          }
          if (data.bytes) {
            const ptr = mod.sd_art_buffer(data.bytes.length);
            if (ptr) {
              new Uint8Array(mem(), ptr, data.bytes.length).set(data.bytes);
              handed += mod.sd_art_put(data.group);
            }
            progress(0.6 + 0.4 * handed / groups, "Drawing the art…");
          }
          ask();
        };
        w.postMessage({ module });
      }
    });
    await here;
  } catch (e) {
    console.warn("stardrift: warning: the art is drawn without workers: " + e);
    for (const w of workers) w.terminate();
  }
  state.artWorkers = { workers: count, groups, handed };
}

// The player left the game (its LEAVE button): a calm page in place of the game, with a way back.
// It is no error: nothing goes to state.errors, and the saves are already written.
function leave() {
  state.left = true;
  canvas.style.display = "none";
  loading.style.display = "none";
  const page = document.createElement("div");
  page.id = "leave";
  page.innerHTML = '<div class="title">STARDRIFT</div>' +
    '<div class="line">Thanks for playing.</div>' +
    '<div class="note"></div>' +
    '<button type="button" id="play-again">Play again</button>';
  page.querySelector(".note").textContent = state.saving === false
    ? "This tab did not save: another tab holds your progress."
    : "Your progress is saved in this browser.";
  page.querySelector("#play-again").addEventListener("click", () => location.reload());
  document.body.appendChild(page);
  page.querySelector("#play-again").focus();
}

// Another tab of the game saves: this one plays on what it read and says so, once, on the page.
function notSaved() {
  console.warn("stardrift: warning: another tab is playing Stardrift: progress in this tab is not saved");
  const note = document.createElement("div");
  note.id = "not-saved";
  note.textContent = "Another tab is playing Stardrift: progress in this tab is not saved.";
  note.style.cssText = "position:fixed;left:0;right:0;top:0;padding:6px 10px;text-align:center;pointer-events:none;" +
    "font:14px/1.3 'DejaVu Sans',sans-serif;color:#fde68a;background:rgba(0,0,0,.6);z-index:2";
  document.body.appendChild(note);
}

async function main() {
  progress(0.02, "Loading…");
  const [wasmBytes, pack, saved] = await Promise.all([
    fetchBytes("stardrift.wasm", 0.0, 0.45, "Loading the game…"),
    fetchBytes("assets.pack", 0.45, 0.15, null),
    claimFolder().then((saving) => SavedFolder.open("data", globalThis.indexedDB, saving)),
  ]);
  state.saved = saved;
  state.saving = saved.saving;
  if (!saved.saving) notSaved();
  mark("fetched");
  progress(0.6, "Starting…");
  const out = (sink) => ConsoleStdout.lineBuffered((line) => { state.log.push(line); sink(line); });
  const fds = [
    new OpenFile(new File([])),
    out((l) => console.log(l)),
    out((l) => (l.startsWith("stardrift: warning:") || l.startsWith("stardrift: error:") ? console.warn(l) : console.log(l))),
    new PreopenDirectory("/assets", unpack(pack)),
    new PreopenDirectory("/data", saved.dir.contents),
    new PreopenDirectory("/tmp", new Map()),  // scratch folders (the attract mode's), never kept
  ];
  const args = ["stardrift", "--assets", "/assets", "--data-dir", "/data", ...pageArguments(location.search)];
  const wasi = new WASI(args, [], fds, { debug: false });
  saved.watch(wasi.wasiImport);
  const env = {
    sd_texture_upload: textureUpload, sd_texture_free: textureFree, sd_draw: draw,
    sd_open_url: (ptr, len) => {
      const url = new TextDecoder().decode(new Uint8Array(mem(), ptr, len));
      return window.open(url, "_blank", "noopener") ? 1 : 0;
    },
    // Phones vibrate; a desktop browser has no vibrate, or one that does nothing.
    sd_vibrate: (ms) => { if (typeof navigator.vibrate === "function") navigator.vibrate(ms); },
  };
  const module = await WebAssembly.compile(wasmBytes);
  const instance = await WebAssembly.instantiate(module, { env, wasi_snapshot_preview1: wasi.wasiImport });
  mod = instance.exports;
  wasi.initialize(instance);
  mark("compiled");
  fitCanvas();
  const code = mod.sd_start(canvas.width, canvas.height);
  mark("started");
  await drawArtInWorkers(module);
  // What is left of the art (all of it without workers) is drawn here a group at a time, the
  // bar moving between groups.
  const nextPaint = () => new Promise((r) => requestAnimationFrame(() => r()));
  let drawn = 0, since = performance.now();
  while (drawn < 1000) {
    drawn = mod.sd_load_step();
    if (performance.now() - since > 50) {
      progress(0.6 + 0.4 * drawn / 1000, "Drawing the art…");
      await nextPaint();
      since = performance.now();
    }
  }
  mark("art_drawn");
  if (code !== 0) return fail("The game could not start (exit code " + code + "): " + state.log.slice(-3).join(" "));
  installInput();
  window.addEventListener("resize", fitCanvas);
  new ResizeObserver(fitCanvas).observe(canvas);
  // One module frame per display refresh while the page is seen. A hidden page draws nothing and
  // runs no frames: its loop stops, after one more frame run at once so that the game hears it
  // lost its focus (a level pauses), and starts again when the page is seen, its first frame
  // 1/60 s long (no jump over the time away; the module clamps any frame to 0.1 s as well).
  let last = null, pending = 0, over = false;
  const schedule = () => { pending = requestAnimationFrame(frame); };
  const frame = (t) => {
    pending = 0;
    const dt = last === null ? 1 / 60 : (t - last) / 1000;
    last = t;
    let running;
    try {
      running = mod.sd_frame(dt);
    } catch (e) {
      over = true;
      return fail("The game stopped: " + e);
    }
    state.frames++;
    pumpAudio();
    if (state.firstFrameMs === null) {
      state.firstFrameMs = performance.now() - started;
      mark("first_frame");
      loading.style.display = "none";
    }
    if (!running) {
      over = true;
      leave();
    } else if (document.visibilityState !== "hidden") {
      schedule();
    }
  };
  document.addEventListener("visibilitychange", () => {
    if (over) return;
    if (document.visibilityState === "hidden") {
      if (pending) cancelAnimationFrame(pending);
      pending = 0;
      frame(performance.now());
      last = null;
      state.stopped = (state.stopped || 0) + 1;
    } else if (!pending) {
      last = null;
      schedule();
    }
  });
  schedule();
}

main().catch((e) => fail("The game could not load: " + (e && e.message ? e.message : e)));
