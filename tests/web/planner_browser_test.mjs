// The web planner in headless Chromium, served by vexa-share-server, checked against the
// native vexa-match on the same catalogue:
//   node tests/web/planner_browser_test.mjs NATIVE_BIN_DIR WEB_BUILD_DIR
// NATIVE_BIN_DIR holds vexa-match, vexa-share-server and test.db; WEB_BUILD_DIR holds site/.
// Pictures at 360 and 1280 px go to WEB_BUILD_DIR/screenshots/.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(path.resolve('web/package.json'));
const puppeteer = require('puppeteer-core');

const [nativeDir, webDir] = process.argv.slice(2).map((dir) => path.resolve(dir));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'planner-browser-'));
const shots = path.join(webDir, 'screenshots');
fs.mkdirSync(shots, {recursive: true});
const dataDir = path.join(work, 'native');
fs.mkdirSync(dataDir);
fs.copyFileSync(path.join(nativeDir, 'test.db'), path.join(dataDir, 'test.db'));

const native = (...args) => execFileSync(path.join(nativeDir, 'vexa-match'),
  [...args, '--data-dir', dataDir], {encoding: 'utf8'});
const nativeJson = (...args) => JSON.parse(native(...args, '--json'));

const freePort = () => new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

let failures = 0;
let sharedPage = '';
async function check(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`FAIL ${name}\n${error.stack}`);
  }
}

const port = await freePort();
const root = `http://127.0.0.1:${port}`;
const server = spawn(path.join(nativeDir, 'vexa-share-server'), ['--db', path.join(work, 'shares.db'),
  '--port', String(port), '--web-root', path.join(webDir, 'site')], {stdio: ['ignore', 'ignore', 'pipe']});
let serverLog = '';
server.stderr.on('data', (chunk) => { serverLog += chunk; });
for (let tries = 0; !serverLog.includes('listening'); ++tries) {
  assert.ok(tries < 100, `the share service did not start: ${serverLog}`);
  await new Promise((resolve) => setTimeout(resolve, 50));
}

const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage']});
const page = await browser.newPage();
await page.setViewport({width: 1280, height: 900});
const dialogs = [];
page.on('dialog', async (dialog) => { dialogs.push(dialog.message()); await dialog.accept(); });
page.on('pageerror', (error) => { failures += 1; console.log(`FAIL page error: ${error.message}`); });

const text = (selector) => page.$eval(selector, (element) => element.textContent);
const messages = () => page.$eval('#messages', (box) => (box.hidden ? '' : box.textContent));
const waitReady = () => page.waitForSelector('body.ready', {timeout: 30000});
const waitCaption = () => page.waitForFunction(() => {
  const caption = document.querySelector('#caption').textContent;
  return /^(搜索结果|最高防御)：/.test(caption) && !caption.includes('搜索中') &&
    document.querySelector('#stop').disabled;
}, {timeout: 60000});
const rowCount = () => page.$$eval('#results tbody tr', (rows) => rows.length);

// Two skills picked by typing their keywords; Enter takes the finder's first, as on the desktop.
const keywords = ['nl', 'gj'];
const skills = keywords.map((typed) => native('skills', '--find', typed).split('\n')[1].split(/\s{2,}/)[0]);

await check('the page loads from the share service and its core starts', async () => {
  const opened = Date.now();
  await page.goto(`${root}/planner/`);
  await waitReady();
  console.log(`     core ready ${Date.now() - opened} ms after opening the page`);
  assert.match(await text('#status'), /技能 \d+ 个/);
});

await check('skills picked by typing; the search lists what vexa-match lists', async () => {
  for (const [i, typed] of keywords.entries()) {
    await page.click(`#skill-${i + 1}`);
    await page.type(`#skill-${i + 1}`, typed);
    await page.waitForSelector(`#skill-${i + 1} + .finder:not([hidden]) li`);
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval(`#skill-${i + 1}`, (input) => input.value), skills[i]);
  }
  await page.click('#search');
  await waitCaption();
  const expected = nativeJson('search', ...skills.flatMap((skill) => ['--skill', skill]), '--details');
  assert.equal(await rowCount(), Math.min(expected.results.length, 500));
  assert.equal(await text('#caption'), `搜索结果：${Math.min(expected.results.length, 500)}`);
  await page.click('#results tbody tr');
  await page.waitForSelector('#details:not([hidden])');
  await page.waitForFunction(() => document.querySelector('#description').textContent.length > 0);
  assert.equal(await text('#description'), expected.results[0].details.description.replace(/\r\n/g, '\n'));
  await page.screenshot({path: path.join(shots, 'planner-1280.png'), fullPage: false});
});

await check('a saved build is there after a reload', async () => {
  await page.click('#save-build');
  await page.waitForSelector('dialog.ask');
  await page.type('dialog.ask [name="name"]', '浏览器里的配装');
  await page.click('dialog.ask button[value="ok"]');
  await page.waitForFunction(() => document.querySelector('#messages').textContent.includes('收藏成功'));
  await page.reload();
  await waitReady();
  await page.click('[data-tab="favourites"]');
  assert.match(await text('#favourites'), /浏览器里的配装/);
});

await check('share codes travel from the page to vexa-match and back', async () => {
  const code = await page.evaluate(async () => {
    const rows = document.querySelectorAll('#favourites tbody tr');
    return rows.length;
  });
  assert.equal(code, 1);
  // The page's code, imported by the native tool, which then gives its own code back.
  const pageCode = await page.evaluate(() => new Promise((resolve) => {
    const worker = new Worker('vexa-core.js');
    worker.onmessage = (event) => {
      if (event.data.ready) worker.postMessage({id: 1, cli: ['favourites', 'code', '1', '--data-dir', '{data}']});
      if (event.data.id === 1) { resolve(event.data.out.trim()); worker.terminate(); }
    };
  }));
  assert.match(pageCode, /^BT1/);
  native('favourites', 'import-code', pageCode);
  const nativeCode = native('favourites', 'code', '1').trim();
  assert.equal(nativeCode, pageCode);
  await page.goto(`${root}/planner/?code=${encodeURIComponent(nativeCode)}`);
  await waitReady();
  await page.waitForFunction(() => document.querySelectorAll('#favourites tbody tr').length === 2);
  assert.match(await messages(), /分享码已导入/);
});

await check('a damaged share code is refused and saves nothing', async () => {
  await page.$eval('#messages', (box) => { box.hidden = true; });
  await page.type('#code-import [name="code"]', 'BT1AAAAbroken');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('#messages').hidden, {timeout: 10000});
  assert.match(await messages(), /分享码不完整/);
  assert.equal(await page.$$eval('#favourites tbody tr', (rows) => rows.length), 2);
});

await check('a damaged backup and a damaged charm file change nothing', async () => {
  await page.click('[data-tab="data"]');
  const badBackup = path.join(work, 'damaged.vexa');
  fs.writeFileSync(badBackup, 'SQLite format 3\0 but not really a database');
  await page.$eval('#messages', (box) => { box.hidden = true; });
  const restore = await page.$('#restore');
  await restore.uploadFile(badBackup);
  await page.waitForFunction(() => !document.querySelector('#messages').hidden);
  const said = await messages();
  assert.doesNotMatch(said, /已恢复/);
  assert.match(said, /备份/);
  await page.click('[data-tab="charms"]');
  const badCharms = path.join(work, 'charms.csv');
  fs.writeFileSync(badCharms, 'name,grade,slots\n我的,不存在的护石,9\n');
  await page.$eval('#messages', (box) => { box.hidden = true; });
  await (await page.$('#charms-import')).uploadFile(badCharms);
  await page.waitForFunction(() => !document.querySelector('#messages').hidden);
  assert.equal(await page.$$eval('#charms tbody tr', (rows) => rows.length), 0);
  await page.click('[data-tab="favourites"]');
  assert.equal(await page.$$eval('#favourites tbody tr', (rows) => rows.length), 2);
});

await check('分享 posts to the service the page came from', async () => {
  await page.goto(`${root}/planner/?${skills.map((s) => `skill=${encodeURIComponent(s)}`).join('&')}&run=1`);
  await waitReady();
  await waitCaption();
  await page.click('#results tbody tr');
  await page.waitForSelector('#details:not([hidden])');
  await page.click('#share');
  await page.waitForSelector('dialog.ask');
  await page.type('dialog.ask [name="author"]', '网页玩家');
  await page.type('dialog.ask [name="remark"]', '从浏览器分享');
  await page.click('dialog.ask button[value="ok"]');
  await page.waitForFunction(() => document.querySelector('#messages a'));
  const address = await page.$eval('#messages a', (link) => link.href);
  assert.match(address, /index\.php\?r=peizhuang\/view&id=\d+/);
  const shared = await (await fetch(address)).text();
  assert.match(shared, /网页玩家/);
  sharedPage = address;
});

await check('在配装器中打开 on a shared build page saves that build in the planner', async () => {
  await page.goto(sharedPage);
  await Promise.all([page.waitForNavigation(), page.click('a[href*="/planner/?shared=1"]')]);
  await waitReady();
  await page.waitForFunction(() => document.querySelector('#favourites').textContent.includes('从浏览器分享'));
  // The build saved is the build shared, the first result of the search that was also saved
  // first: the same pieces.
  const pieces = await page.$$eval('#favourites tbody tr', (rows) =>
    rows.map((row) => row.cells[1].textContent).filter((text) => text.length > 0));
  assert.ok(pieces.length >= 3);
  assert.equal(pieces[pieces.length - 1], pieces[0]);
});

await check('a search link runs its request with its options', async () => {
  const query = `${skills.map((s) => `skill=${encodeURIComponent(s)}`).join('&')}&weapon-slots=2&rarity=6&gunner=1&female=1&no-charm=1&allow-arena=1&rank=defence&run=1`;
  await page.goto(`${root}/planner/?${query}`);
  await waitReady();
  await waitCaption();
  const expected = nativeJson('search', ...skills.flatMap((s) => ['--skill', s]), '--weapon-slots', '2',
    '--rarity', '6', '--gunner', '--female', '--no-charm', '--allow-arena', '--rank', 'defence');
  assert.equal(await rowCount(), expected.results.length);
  assert.equal(await page.$eval('#weapon-slots', (s) => s.value), '2');
  assert.equal(await page.$eval('#gunner', (c) => c.checked), true);
});

await check('a search that finds nothing says why, as vexa-match --explain does', async () => {
  const none = ['攻击极限强化', '会心极限强化', '体力极限强化', '达人极限强化'];
  await page.goto(`${root}/planner/?${none.map((s) => `skill=${encodeURIComponent(s)}`).join('&')}&run=1`);
  await waitReady();
  await waitCaption();
  assert.equal(await rowCount(), 0);
  const expected = nativeJson('search', ...none.flatMap((s) => ['--skill', s]), '--explain');
  assert.equal(await page.$eval('#explanation', (box) => (box.hidden ? '' : box.textContent)),
    expected.explanation.replace(/\r\n/g, '\n'));
});

await check('a charm is added with the form and changed with 修改', async () => {
  await page.click('[data-tab="charms"]');
  await page.type('#charm-form [name="name"]', '网页护石');
  await page.select('#charm-form [name="slots"]', '2');
  await page.click('#charm-submit');
  await page.waitForFunction(() => document.querySelector('#charms').textContent.includes('网页护石'));
  await page.click('#charms tbody tr button');  // 修改 of the first charm
  assert.equal(await page.$eval('#charm-form [name="slots"]', (s) => s.value), '2');
  await page.$eval('#charm-form [name="name"]', (input) => { input.value = '改过的护石'; });
  await page.click('#charm-submit');
  await page.waitForFunction(() => document.querySelector('#charms').textContent.includes('改过的护石'));
  assert.equal(await page.$$eval('#charms tbody tr', (rows) => rows.length), 1);
  assert.match(await text('#charms'), /2孔/);
  assert.equal(await text('#charm-submit'), '添加护石');
  await page.click('[data-tab="match"]');
});

await check('全部护石 lists each build with its charm, as vexa-match --charm all does', async () => {
  // The same two charms in the page and in the native tool's folder.
  const grade = await page.$eval('#charm-form [name="grade"]', (s) => s.value);
  native('charms', 'add', '--grade', grade, '--name', '改过的护石', '--slots', '2');
  await page.click('[data-tab="charms"]');
  await page.type('#charm-form [name="name"]', '第二个');
  await page.select('#charm-form [name="slots"]', '3');
  await page.click('#charm-submit');
  await page.waitForFunction(() => document.querySelector('#charms').textContent.includes('第二个'));
  native('charms', 'add', '--grade', grade, '--name', '第二个', '--slots', '3');
  const query = `${skills.map((s) => `skill=${encodeURIComponent(s)}`).join('&')}&weapon-slots=1&charm=all&run=1`;
  await page.goto(`${root}/planner/?${query}`);
  await waitReady();
  await waitCaption();
  assert.equal(await page.$eval('#charm-choice', (s) => s.value), 'all');
  const expected = nativeJson('search', ...skills.flatMap((s) => ['--skill', s]), '--weapon-slots', '1',
    '--charm', 'all');
  const shown = await page.$$eval('#results tbody tr', (rows) => rows.map((row) => row.cells[6].textContent));
  assert.deepEqual(shown, expected.results.map((result) => result.charm));
  assert.equal(new Set(shown).size, 2);
});

await check('停止搜索 ends 追加技能 at once', async () => {
  await page.click('#extra-skills');
  await page.waitForFunction(() => document.querySelector('#progress').textContent.includes('已检查'),
    {timeout: 20000}).catch(() => {});
  await page.click('#stop').catch(() => {});
  await page.waitForFunction(() => !document.querySelector('#extra').hidden, {timeout: 20000});
  assert.equal(await page.$eval('#search', (b) => b.disabled), false);
});

await check('on a phone (360 px) the page is one column and fits', async () => {
  await page.setViewport({width: 360, height: 740, isMobile: true, hasTouch: true});
  await page.goto(`${root}/planner/?${skills.map((s) => `skill=${encodeURIComponent(s)}`).join('&')}&run=1`);
  await waitReady();
  await waitCaption();
  // Against the screen: a phone's browser widens its viewport to a page that does not fit.
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - screen.width);
  assert.ok(overflow <= 0, `the page is ${overflow} px wider than the screen`);
  await page.tap('#results tbody tr');
  await page.waitForSelector('#details:not([hidden])');
  await page.screenshot({path: path.join(shots, 'planner-360.png'), fullPage: true});
});

await browser.close();
server.kill();
fs.rmSync(work, {recursive: true, force: true});
if (dialogs.length) console.log(`     dialogs answered: ${dialogs.join(' | ')}`);
console.log(failures === 0 ? 'all passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
