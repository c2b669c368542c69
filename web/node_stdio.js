// Run before the program under node: a write to a full pipe must wait, not fail. node leaves
// its standard streams' descriptors non-blocking, and the C library's writes go straight to the
// descriptors, so a reader slower than the program would lose the output past the pipe's
// buffer (64 KiB) while the program still ended with success.
if (typeof process === 'object' && require('worker_threads').isMainThread) {
  for (const stream of [process.stdout, process.stderr]) {
    if (stream._handle && stream._handle.setBlocking) stream._handle.setBlocking(true);
  }
}
