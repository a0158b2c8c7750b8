// Draws groups of the game's art in a web worker, in an instance of the module of its own:
// the page sends the compiled module, then asks for one group at a time and gets its pieces
// back as bytes (the module's sd_art_draw).
import { WASI, File, OpenFile, ConsoleStdout } from "./wasi/index.js";

let art = null;
onmessage = async ({ data }) => {
  if (data.module) {
    try {
      await start(data.module);
      postMessage({ ready: true });
    } catch (e) {
      postMessage({ failed: String(e) });
    }
    return;
  }
  if (art && data.group !== undefined) {
    const ptr = art.sd_art_draw(data.group);
    const bytes = ptr ? new Uint8Array(art.memory.buffer, ptr, art.sd_art_size()).slice() : null;
    postMessage({ group: data.group, bytes }, bytes ? [bytes.buffer] : []);
  }
};

async function start(module) {
  const wasi = new WASI(["stardrift"], [], [new OpenFile(new File([])), ConsoleStdout.lineBuffered(() => {}),
                                            ConsoleStdout.lineBuffered((l) => console.warn(l))], { debug: false });
  // Drawing art calls none of the page's functions; each is there only to satisfy the import.
  const env = new Proxy({}, { get: () => () => 0 });
  // The compiled module is made into a running one with its imports.
  const instance = new WebAssembly.Instance(module, { env, wasi_snapshot_preview1: wasi.wasiImport });
  wasi.initialize(instance);
  art = instance.exports;
}
