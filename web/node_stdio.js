// Run before the program under node.
//
// The compiled core is read from the file beside the script (node's fetch takes no file path).
//
// A write to a full pipe must wait, not fail. node leaves
// its standard streams' descriptors non-blocking, and the C library's writes go straight to the
// descriptors, so a reader slower than the program would lose the output past the pipe's
// buffer (64 KiB) while the program still ended with success.
if (typeof process === 'object' && require('worker_threads').isMainThread) {
  if (!Module['wasmBinary']) {
    const path = require('path');
    const name = path.basename(__filename).replace(/\.js$/, '.wasm');
    Module['wasmBinary'] = require('fs').readFileSync(path.join(__dirname, name));
  }
  for (const stream of [process.stdout, process.stderr]) {
    if (stream._handle && stream._handle.setBlocking) stream._handle.setBlocking(true);
  }
}
