// The page's side of the core: one Web Worker (vexa-core.js) that answers requests in order.
// call(request) runs a request of the matching page; cli(args, files) runs a vexa-match command
// on the player's data ('{data}' stands for the data folder, '{transfer}/NAME' for a file
// handed in or out). Each answer carries the messages the core would show in a message box.

export class Core {
  constructor(onProgress) {
    this.pending = new Map();
    this.nextId = 1;
    this.onProgress = onProgress;
    this.ready = new Promise((resolve, reject) => {
      const early = self.vexaEarly;
      this.worker = early ? early.worker : new Worker('vexa-core.js');
      this.worker.onmessage = (event) => this.receive(event.data, resolve, reject);
      if (early)
        for (const message of early.messages) this.receive(message, resolve, reject);
      this.worker.onerror = (event) => reject(new Error(event.message || '核心载入失败'));
    });
  }

  receive(message, resolve, reject) {
    if (message.ready) return resolve(message);
    if (message.failed) return reject(new Error(message.failed));
    const waiting = this.pending.get(message.id);
    if (!waiting) return;
    if (message.progress) {
      if (this.onProgress) this.onProgress(message.progress);
      return;
    }
    this.pending.delete(message.id);
    waiting(message);
  }

  send(message, transfer = []) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(id, resolve);
      this.worker.postMessage({id, ...message}, transfer);
    });
  }

  // {answer, messages}
  call(request) {
    return this.send({call: request});
  }

  // {rc, out, messages, file?}; `input` {name, bytes} is written to {transfer}/name first, and
  // the file {transfer}/`output` is handed back. `readOnly`: the command changes no data.
  cli(args, {input, output, readOnly} = {}) {
    return this.send({cli: args, input, output, readOnly});
  }
}
