// The web planner's worker: the page's script (site/planner-core.js) talks to the core through
// it. Prepended to vexa-core.js, so that the core's runtime, its file system and this script
// share one scope. The player's data live in /vexa/ (user.db, config.ini), kept in IndexedDB;
// the catalogue is fetched beside the script and written there at each start.
//
// Messages from the page:
//   {id, call: {op, ...}}  a request of the matching page; a search or 追加技能 is polled here
//                          until it ends, telling the page {id, progress} meanwhile
//   {id, cli: [args], input: {name, bytes}?, output: name?, readOnly?}
//                          a vexa-match command on the data, with a file in and out ('{data}'
//                          stands for the data folder, '{transfer}/NAME' for such a file, NAME
//                          being the page's own, never the player's); readOnly: nothing to keep
// Each answer is {id, answer | rc, out, file?, messages}, sent after the data are kept.
if (!Module['ENVIRONMENT_IS_PTHREAD']) {
  const dataDir = '/vexa/';
  const transferDir = '/transfer/';
  let printed = [];
  let said = [];
  Module['noInitialRun'] = true;
  Module['print'] = (line) => printed.push(line);
  Module['printErr'] = (line) => said.push(line);

  const catalogue = fetch('test.db').then((response) => {
    if (!response.ok) throw new Error('test.db: ' + response.status);
    return response.arrayBuffer();
  });
  const keep = (populate) => new Promise(
      (resolve, reject) => FS.syncfs(populate, (error) => (error ? reject(error) : resolve())));

  const call = (request) =>
      JSON.parse(Module.ccall('vexa_call', 'string', ['string'], [JSON.stringify(request)]));
  const takeSaid = () => {
    // The command-line tool leads its refusals with its name; the page shows the text alone.
    const lines =
        said.filter((line) => line.length > 0).map((line) => line.replace(/^vexa-match: /, ''));
    said = [];
    return lines;
  };

  let started;
  let firstKept = Promise.resolve();
  const ready = new Promise((resolve) => {
    started = resolve;
  });
  // When each step of the start ended (milliseconds since the epoch), for the page's benchmark.
  const startup = {began: Math.round(performance.timeOrigin)};
  const mark = (name) => {
    startup[name] = Math.round(performance.timeOrigin + performance.now());
  };
  Module['onRuntimeInitialized'] = async () => {
    try {
      mark('runtime');
      FS.mkdir(dataDir);
      FS.mkdir(transferDir);
      FS.mount(IDBFS, {}, dataDir);
      await keep(true);
      mark('stored data read');
      FS.writeFile(dataDir + 'test.db', new Uint8Array(await catalogue));
      mark('catalogue fetched');
      const opened = call({op: 'open', dataDir});
      mark('opened');
      if (!opened.open) throw new Error(takeSaid().join('\n') || 'the data could not be opened');
      // A new user.db is kept while the first requests are answered; a request that changes
      // the data waits for it.
      firstKept = keep(false);
      const catalogueJson = call({op: 'catalogue'});
      mark('catalogue listed');
      postMessage({ready: true, catalogue: catalogueJson, messages: takeSaid(), startup});
      started();
    } catch (error) {
      postMessage({failed: String(error && error.message ? error.message : error)});
    }
  };

  // A search or 追加技能 runs on the core's threads; this loop gives the event loop back
  // between polls, which is where those threads are made and where a stop request arrives.
  const pollUntilDone = (id, pollOp) => new Promise((resolve) => {
    let timer = null;
    const poll = () => {
      timer = null;
      const answer = call({op: pollOp});
      if (answer.running) {
        postMessage({id, progress: answer});
        timer = setTimeout(poll, 30);
      } else {
        Module['vexaWakePoll'] = null;
        resolve(answer);
      }
    };
    // Called as the job's thread ends (WakePoll): its answer goes without waiting for a turn.
    Module['vexaWakePoll'] = () => {
      if (timer === null) return;
      clearTimeout(timer);
      poll();
    };
    timer = setTimeout(poll, 0);
  });
  const polled = {search: 'searchPoll', extraSkills: 'extraPoll'};
  const readOnly = new Set([
    'catalogue', 'find', 'search', 'searchPoll', 'searchStop', 'extraSkills', 'extraPoll',
    'extraStop', 'sort', 'build', 'shareForm', 'shareCode'
  ]);

  const answerCall = async (id, request) => {
    if (!readOnly.has(request.op)) await firstKept;
    let answer = call(request);
    if (polled[request.op] && answer.running) answer = await pollUntilDone(id, polled[request.op]);
    if (!readOnly.has(request.op)) await keep(false);
    return {id, answer, messages: takeSaid()};
  };

  const answerCli = async (id, message) => {
    if (!message.readOnly) await firstKept;
    printed = [];
    const safe = (name) => /^[a-z0-9.-]+$/.test(name);
    if (message.input && !safe(message.input.name)) throw new Error('bad file name');
    if (message.output && !safe(message.output)) throw new Error('bad file name');
    if (message.input) FS.writeFile(transferDir + message.input.name, message.input.bytes);
    const args = message.cli.map(
        (arg) => (arg === '{data}' ? dataDir : arg.replace(/^\{transfer\}\//, transferDir)));
    const rc = Module.ccall('vexa_cli', 'number', ['string'], [JSON.stringify(args)]);
    const reply = {id, rc, out: printed.join('\n'), messages: takeSaid()};
    if (message.output && FS.analyzePath(transferDir + message.output).exists) {
      reply.file = FS.readFile(transferDir + message.output);
      FS.unlink(transferDir + message.output);
    }
    if (message.input) FS.unlink(transferDir + message.input.name);
    if (!message.readOnly) await keep(false);
    printed = [];
    return reply;
  };

  // Requests are answered one at a time, in order; a stop request goes past a running search.
  let queue = Promise.resolve();
  self.onmessage = (event) => {
    const message = event.data;
    if (message.call && (message.call.op === 'searchStop' || message.call.op === 'extraStop')) {
      ready.then(() => postMessage({id: message.id, answer: call(message.call), messages: []}));
      return;
    }
    queue = queue.then(() => ready)
                .then(
                    () =>
                        (message.call ? answerCall(message.id, message.call) :
                                        answerCli(message.id, message)))
                .then(
                    (reply) => postMessage(reply),
                    (error) => postMessage(
                        {id: message.id, answer: {error: String(error)}, messages: []}));
  };
}
