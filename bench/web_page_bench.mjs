// The web planner as a player first meets it, served by vexa-share-server on this machine:
// how long from opening a search link (run=1) until the first result is on the page, with an
// empty browser cache and again with the cache filled, and how many bytes the page downloads
// (as sent: the gzip copies; a file the browser still holds is answered 304 and not counted).
//   node bench/web_page_bench.mjs NATIVE_BIN_DIR WEB_BUILD_DIR [RUNS]
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(path.resolve('web/package.json'));
const puppeteer = require('puppeteer-core');
const [nativeDir, webDir] = process.argv.slice(2, 4).map((dir) => path.resolve(dir));
const runs = Number(process.argv[4] || 5);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'planner-bench-'));
const port = await new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const {port: free} = probe.address();
    probe.close(() => resolve(free));
  });
});
const server = spawn(path.join(nativeDir, 'vexa-share-server'), ['--db', path.join(work, 'shares.db'),
  '--port', String(port), '--web-root', path.join(webDir, 'site')], {stdio: ['ignore', 'ignore', 'pipe']});
let log = '';
server.stderr.on('data', (chunk) => { log += chunk; });
while (!log.includes('listening')) await new Promise((resolve) => setTimeout(resolve, 50));

const link = `http://127.0.0.1:${port}/planner/?skill=${encodeURIComponent('攻击强化')}` +
  `&skill=${encodeURIComponent('会心强化')}&run=1`;

// What the service sent for the requests logged since `from`: each file of the site as sent
// (its gzip copy, which the browser takes), from the service's log.
function sentSince(from) {
  const files = [];
  for (const line of log.slice(from).split('\n')) {
    const match = / GET \/planner\/(\S*) 200 /.exec(line);
    if (!match) continue;
    const name = match[1].split('?')[0] || 'index.html';
    const file = path.join(webDir, 'site', name);
    const sent = fs.existsSync(`${file}.gz`) ? `${file}.gz` : file;
    files.push([name, fs.statSync(sent).size]);
  }
  return files;
}

async function openOnce(browser, label) {
  const logFrom = log.length;
  const page = await browser.newPage();
  const opened = performance.now();
  await page.goto(link);
  // The first result comes before the page has read the player's lists (body.ready).
  await page.waitForSelector('#results tbody tr', {timeout: 60000});
  const first = performance.now() - opened;
  await page.waitForSelector('body.ready', {timeout: 60000});
  const ready = performance.now() - opened;
  const startup = await page.evaluate(() => {
    const steps = {...window.vexaStartup};
    for (const mark of performance.getEntriesByType('mark')) steps[mark.name] = Math.round(mark.startTime);
    const nav = performance.getEntriesByType('navigation')[0];
    // Where the browser alone spends its time: the page's own scripts begin after domInteractive.
    for (const step of ['responseEnd', 'domInteractive']) steps[step] = Math.round(nav[step]);
    return steps;
  });
  await page.close();
  await new Promise((resolve) => setTimeout(resolve, 200));  // the log's last lines
  const sent = sentSince(logFrom);
  return {label, ready, first, startup, sent, bytes: sent.reduce((sum, [, size]) => sum + size, 0)};
}

const cold = [];
const warm = [];
for (let i = 0; i < runs; ++i) {
  // A fresh profile each time: nothing cached, no IndexedDB yet.
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
    userDataDir: profile, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage']});
  cold.push(await openOnce(browser, 'empty cache'));
  warm.push(await openOnce(browser, 'cache filled'));
  await browser.close();
}
server.kill();
fs.rmSync(work, {recursive: true, force: true});

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [name, list] of [['empty cache', cold], ['cache filled', warm]]) {
  console.log(`${name}: page ready ${median(list.map((r) => r.ready)).toFixed(0)} ms, first result ` +
    `${median(list.map((r) => r.first)).toFixed(0)} ms after opening (median of ${list.length}); ` +
    `downloaded ${(median(list.map((r) => r.bytes)) / 1024).toFixed(0)} KiB`);
}
console.log('steps of the first cold and warm runs (ms since the page began):');
console.log(`  ${JSON.stringify(cold[0].startup)}`);
console.log(`  ${JSON.stringify(warm[0].startup)}`);
console.log('files of the first cold run (as sent, bytes):');
for (const [name, size] of cold[0].sent) console.log(`  ${name} ${size}`);
