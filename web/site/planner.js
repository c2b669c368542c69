// The web planner's start: the core in its worker, the tabs, and what the address asks for: a
// search link's request, a share code to import (?code=BT1…), or a shared build's page's build
// (?shared=1&pieces=…, 在配装器中打开).

import {Core} from './planner-core.js';
import {DataPanels} from './planner-data.js';
import {MatchPanel} from './planner-match.js';
import {$, say} from './planner-ui.js';

function showTab(name) {
  for (const tab of document.querySelectorAll('[role="tab"]')) {
    tab.setAttribute('aria-selected', String(tab.dataset.tab === name));
  }
  for (const section of document.querySelectorAll('main > .tab')) {
    section.hidden = section.id !== `tab-${name}`;
  }
}

async function start() {
  for (const tab of document.querySelectorAll('[role="tab"]')) {
    tab.addEventListener('click', () => showTab(tab.dataset.tab));
  }
  $('#messages').addEventListener('click', () => {
    $('#messages').hidden = true;
  });
  if (!self.crossOriginIsolated) {
    $('#status').textContent = '这个页面需要由分享服务（或者同样设置了跨源隔离的服务器）提供。';
    return;
  }
  let match = null;
  const core = new Core((progress) => match && match.progress(progress));
  let ready;
  try {
    ready = await core.ready;
  } catch (error) {
    $('#status').textContent = `配装器载入失败：${error.message}`;
    return;
  }
  say(ready.messages);
  // The core's steps in the page's time (ms since the page began), for the page's benchmark.
  window.vexaStartup = {page: Math.round(performance.now())};
  for (const [step, when] of Object.entries(ready.startup || {})) {
    window.vexaStartup[step] = Math.round(when - performance.timeOrigin);
  }
  match = new MatchPanel(core, () => data.showFavourites());
  const data = new DataPanels(core, ready.catalogue, (charm) => match.showCharm(charm));

  // A linked search goes to the core first; the lists are read while it runs.
  const query = new URLSearchParams(location.search);
  const opensBuild = query.get('code') || query.get('shared') === '1';
  if (!opensBuild) match.openLink(query);
  await data.refresh();
  if (opensBuild) {
    showTab('favourites');
    const saved =
        query.get('code') ? await data.importCode(query.get('code')) : await data.saveShared(query);
    if (saved) history.replaceState(null, '', location.pathname);
  }
  $('#status').textContent = `技能 ${ready.catalogue.skills.length} 个，数据保存在这个浏览器里。`;
  document.body.classList.add('ready');
}

start();
