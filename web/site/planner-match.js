// 配装匹配: the request (pickers and options), 搜索 / 最高防御 / 追加技能 / 停止搜索, the results
// table and the selected build's plans, totals and description, and the search link.

import {Pickers} from './planner-pickers.js';
import {$, ask, copy, el, say, tableRows} from './planner-ui.js';

const kSortable = new Set([7, 8, 9, 10, 11, 12]);  // the defence and the five resistances
const kHighestRarity = 8;

export class MatchPanel {
  constructor(core, onSaved) {
    this.core = core;
    this.onSaved = onSaved;
    this.pickers = new Pickers($('#pickers'), core);
    this.selected = -1;
    this.running = null;
    const rarity = $('#rarity');
    for (let r = kHighestRarity; r >= 1; --r) {
      rarity.append(el('option', {value: r, text: r === kHighestRarity ? '8星（全）' : `${r}星`}));
    }
    $('#search').addEventListener('click', () => this.search('order'));
    $('#strongest').addEventListener('click', () => this.search('defence'));
    $('#extra-skills').addEventListener('click', () => this.extraSkills());
    $('#stop').addEventListener('click', () => this.stop());
    $('#reset').addEventListener('click', () => this.reset());
    $('#use-charm')
        .addEventListener('change', () => $('#charm-choice').disabled = !$('#use-charm').checked);
    $('#plans').addEventListener('change', () => this.showBuild($('#plans').selectedIndex));
    $('#save-build').addEventListener('click', () => this.save());
    $('#copy-build').addEventListener('click', () => copy(this.build.copyText, '配装'));
    $('#copy-code').addEventListener('click', () => this.copyCode());
    $('#share').addEventListener('click', () => this.share());
    $('#search-link').addEventListener('click', (event) => {
      event.preventDefault();
      copy(this.link(), '搜索链接');
    });
  }

  // The request as vexa-match's options; 追加技能 keeps to the charm in use.
  args(everyCharm = true) {
    const args = [];
    for (const skill of this.pickers.skills()) args.push('--skill', skill);
    args.push('--weapon-slots', $('#weapon-slots').value, '--rarity', $('#rarity').value);
    if ($('#gunner').checked) args.push('--gunner');
    if ($('#female').checked) args.push('--female');
    if (!$('#use-charm').checked) args.push('--no-charm');
    else if (everyCharm && $('#charm-choice').value === 'all')
      args.push('--charm', 'all');
    if (!$('#exclude-arena').checked) args.push('--allow-arena');
    if ($('#no-decorations').checked) args.push('--no-decorations');
    return args;
  }

  // The address that opens the page with this request (and runs it).
  link(rank = this.lastRank || 'order') {
    const query = new URLSearchParams();
    for (const skill of this.pickers.skills()) query.append('skill', skill);
    query.set('weapon-slots', $('#weapon-slots').value);
    query.set('rarity', $('#rarity').value);
    if ($('#gunner').checked) query.set('gunner', '1');
    if ($('#female').checked) query.set('female', '1');
    if (!$('#use-charm').checked) query.set('no-charm', '1');
    else if ($('#charm-choice').value === 'all')
      query.set('charm', 'all');
    if (!$('#exclude-arena').checked) query.set('allow-arena', '1');
    if ($('#no-decorations').checked) query.set('no-decorations', '1');
    if (rank === 'defence') query.set('rank', 'defence');
    query.set('run', '1');
    return `${location.origin}${location.pathname}?${query}`;
  }

  // Takes a search link's request; runs it when it says run=1.
  openLink(query) {
    const skills = query.getAll('skill');
    if (skills.length === 0) return;
    this.pickers.set(skills);
    const slots = query.get('weapon-slots');
    if (slots !== null && [...$('#weapon-slots').options].some((o) => o.value === slots)) {
      $('#weapon-slots').value = slots;
    }
    const rarity = query.get('rarity');
    if (rarity !== null && Number(rarity) >= 1 && Number(rarity) <= kHighestRarity) {
      $('#rarity').value = String(Number(rarity));
    }
    const on = (name) => query.get(name) === '1';
    if (on('gunner')) $('#gunner').checked = true;
    if (on('female')) $('#female').checked = true;
    $('#use-charm').checked = !on('no-charm');
    $('#charm-choice').disabled = !$('#use-charm').checked;
    $('#charm-choice').value = query.get('charm') === 'all' ? 'all' : 'in-use';
    $('#exclude-arena').checked = !on('allow-arena');
    $('#no-decorations').checked = on('no-decorations');
    if (on('run')) this.search(query.get('rank') === 'defence' ? 'defence' : 'order');
  }

  reset() {
    this.pickers.set([]);
    $('#weapon-slots').value = '0';
    $('#rarity').value = String(kHighestRarity);
    for (const id of ['#use-charm', '#exclude-arena']) $(id).checked = true;
    $('#charm-choice').value = 'in-use';
    $('#charm-choice').disabled = false;
    for (const id of ['#no-decorations']) $(id).checked = false;
    document.querySelector('input[name="occupation"][value="blade"]').checked = true;
    document.querySelector('input[name="sex"][value="male"]').checked = true;
  }

  setRunning(what) {
    this.running = what;
    for (const id of ['#search', '#strongest', '#extra-skills', '#reset']) $(id).disabled = !!what;
    $('#stop').disabled = !what;
    this.pickers.enable(!what);
    if (!what) $('#progress').textContent = '';
  }

  progress(answer) {
    if (this.running === 'extra')
      $('#progress').textContent = `已检查 ${answer.done}/${answer.total}`;
    else
      $('#progress').textContent = `已检查 ${answer.examined}`;
  }

  async search(rank) {
    if (this.running) return;
    this.lastRank = rank;
    this.setRunning('search');
    $('#caption').textContent = '搜索结果：搜索中……';
    $('#extra').hidden = true;
    $('#explanation').hidden = true;
    this.showRows({rows: [], headers: this.headers || []});
    performance.mark('search asked');
    const {answer, messages} =
        await this.core.call({op: 'search', args: [...this.args(), '--rank', rank]});
    performance.mark('search answered');
    this.setRunning(null);
    say(messages);
    if (answer.error !== undefined) {
      $('#caption').textContent = '搜索结果：';
      if (answer.error) say(answer.error);
      return;
    }
    this.showAnswer(answer);
    history.replaceState(
        null, '', this.link(rank).replace(/([?&])run=1(&|$)/, '$1').replace(/[?&]$/, ''));
  }

  stop() {
    if (this.running === 'search') this.core.call({op: 'searchStop'});
    if (this.running === 'extra') this.core.call({op: 'extraStop'});
  }

  showAnswer(answer) {
    this.answer = answer;
    this.headers = answer.headers;
    $('#caption').textContent = answer.caption;
    $('#explanation').hidden = !answer.explanation;
    $('#explanation').textContent = (answer.explanation || '').replace(/\r\n/g, '\n');
    this.showRows(answer);
  }

  showRows(answer) {
    const head = $('#results').tHead;
    head.replaceChildren(
        el('tr', {},
           ...(answer.headers || [])
               .map(
                   (text, column) =>
                       el('th', {
                         class: kSortable.has(column) ? 'sortable' : undefined,
                         'aria-sort': answer.sortColumn === column ?
                             (answer.sortDescending ? 'descending' : 'ascending') :
                             undefined,
                         onclick: kSortable.has(column) ? () => this.sort(column) : undefined,
                       },
                          text))));
    this.selected = -1;
    $('#details').hidden = true;
    tableRows(
        $('#results'),
        answer.rows.map(
            (row, index) =>
                el('tr', {
                  tabindex: 0,
                  onclick: () => this.select(index),
                  onkeydown: (event) => {
                    if (event.key === 'Enter') this.select(index);
                  },
                },
                   el('td', {text: row.weaponSlots}),
                   ...row.pieces.map((name) => el('td', {text: name})),
                   el('td', {text: row.charm || answer.charm}), el('td', {text: row.defence}),
                   ...row.resistances.map((value) => el('td', {text: value})))));
  }

  async sort(column) {
    if (this.running) return;
    const {answer} = await this.core.call({op: 'sort', column});
    if (!answer.error) this.showAnswer(answer);
  }

  async select(index) {
    const rows = $('#results').tBodies[0].rows;
    for (const row of rows) row.classList.toggle('selected', row.rowIndex - 1 === index);
    this.selected = index;
    await this.showBuild(0);
  }

  async showBuild(plan) {
    this.plan = Math.max(plan, 0);
    const {answer, messages} =
        await this.core.call({op: 'build', index: this.selected, plan: this.plan});
    say(messages);
    if (answer.error) return say(answer.error);
    this.build = answer;
    const plans = $('#plans');
    plans.replaceChildren(...answer.plans.map(
        (row) => el('option', {text: `${row.text}   闲置孔 ${row.freeSlots}`})));
    if (answer.plans.length === 0) plans.append(el('option', {text: '（无需装饰品）'}));
    plans.selectedIndex = this.plan;
    tableRows(
        $('#totals'),
        answer.totals.map((cells) => el('tr', {}, ...cells.map((text) => el('td', {text})))));
    $('#description').textContent = answer.description.replace(/\r\n/g, '\n');
    $('#details').hidden = false;
    // In one column the details are below the table: bring them into view.
    if (matchMedia('(max-width: 899px)').matches) $('#details').scrollIntoView({block: 'nearest'});
  }

  async save() {
    const values = await ask(
        '收藏配装',
        [
          {name: 'name', label: '名称', maxlength: 50},
          {name: 'remark', label: '备注', multiline: true}
        ],
        '收藏');
    if (!values) return;
    const {answer, messages} =
        await this.core.call({op: 'save', index: this.selected, plan: this.plan, ...values});
    say(messages);
    if (answer.error) return say(answer.error);
    say('收藏成功');
    this.onSaved();
  }

  async copyCode() {
    const {answer} = await this.core.call({op: 'shareCode', index: this.selected, plan: this.plan});
    if (answer.error) return say(answer.error);
    await copy(answer.code, '分享码');
  }

  async share() {
    const values = await ask(
        '分享配装',
        [
          {name: 'author', label: '作者', maxlength: 20},
          {name: 'remark', label: '备注', multiline: true}
        ],
        '分享');
    if (!values) return;
    if (!values.author.trim() || !values.remark.trim()) return say('作者和备注都要填写');
    const {answer} =
        await this.core.call({op: 'shareForm', index: this.selected, plan: this.plan, ...values});
    if (answer.error) return say(answer.error);
    let text;
    try {
      const response = await fetch('/talq/vexashare.php', {
        method: 'POST',
        body: answer.form,
        headers: {'Content-Type': 'application/x-www-form-urlencoded'}
      });
      text = (await response.text()).trim();
    } catch {
      return say('分享失败：连不上分享服务');
    }
    if (text === '-2') return say('分享太频繁了，请稍后再试');
    if (!/^https?:\/\//.test(text)) return say('分享失败');
    const box = $('#messages');
    box.replaceChildren(
        el('p', {}, '分享成功：', el('a', {href: text, target: '_blank', rel: 'noopener', text})));
    box.hidden = false;
  }

  async extraSkills() {
    if (this.running) return;
    this.setRunning('extra');
    $('#extra').hidden = true;
    const {answer, messages} = await this.core.call({op: 'extraSkills', args: this.args(false)});
    this.setRunning(null);
    say(messages);
    if (answer.error !== undefined) return answer.error && say(answer.error);
    $('#extra-caption').textContent = answer.caption;
    $('#extra-list')
        .replaceChildren(
            ...(answer.extra || [])
                .map((skill) => el('li', {}, el('button', {
                                     class: 'link',
                                     text: `${skill.skill} ${skill.points}`,
                                     onclick: () => {
                                       if (!this.pickers.add(skill.skill))
                                         say('六个技能栏都已选了技能，请先清空一个再追加');
                                     }
                                   }))));
    $('#extra').hidden = false;
  }

  showCharm(text) {
    $('#charm-in-use').textContent = text ? `（${text}）` : '（没有使用中的护石）';
  }
}
