// The player's data, kept by the core in this browser: charms (护石), the fixed and excluded
// lists (固定排除设置), saved builds (收藏) with share codes, and the backup file (数据). Every
// change goes through vexa-match's own commands, with their checks and messages.

import {$, ask, copy, download, el, readFile, say, tableRows} from './planner-ui.js';

const kParts = {
  head: '头',
  body: '身',
  arm: '腕',
  waist: '腰',
  leg: '脚'
};

export class DataPanels {
  constructor(core, catalogue, onCharmChanged) {
    this.core = core;
    this.onCharmChanged = onCharmChanged;
    this.fillCharmForm(catalogue);
    $('#charm-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.addCharm();
    });
    $('#charm-cancel').addEventListener('click', () => this.stopEditing());
    $('#charms-export').addEventListener('click', () => this.exportCharms());
    $('#charms-import').addEventListener('change', () => this.importCharms());
    const rarity = $('#piece-lookup [name="rarity"]');
    for (let r = 8; r >= 1; --r) rarity.append(el('option', {value: r, text: `${r}星以下`}));
    $('#piece-lookup').addEventListener('submit', (event) => {
      event.preventDefault();
      this.lookUp();
    });
    for (const button of document.querySelectorAll('[data-clear]')) {
      button.addEventListener('click', () => this.clearList(button.dataset.clear));
    }
    $('#code-import').addEventListener('submit', (event) => {
      event.preventDefault();
      this.importCode();
    });
    $('#backup').addEventListener('click', () => this.backup());
    $('#restore').addEventListener('change', () => this.restore());
  }

  // Runs a command; says its messages (and its refusal on failure). The answer, or null.
  async run(args, files) {
    const reply = await this.core.cli(args, files);
    say(reply.messages);
    return reply.rc === 0 ? reply : null;
  }

  async json(args) {
    const reply = await this.run([...args, '--json', '--data-dir', '{data}'], {readOnly: true});
    return reply ? JSON.parse(reply.out || '[]') : [];
  }

  async refresh() {
    await Promise.all([
      this.showCharms(), this.showList('fixed'), this.showList('excluded'), this.showFavourites()
    ]);
  }

  fillCharmForm(catalogue) {
    const form = $('#charm-form');
    form.grade.replaceChildren(...catalogue.grades.map((name) => el('option', {text: name})));
    for (const select of [form.skill1, form.skill2]) {
      select.replaceChildren(
          el('option', {text: '无'}),
          ...catalogue.systems.map((system) => el('option', {text: system.name})));
    }
  }

  async showCharms() {
    const charms = await this.json(['charms', 'list']);
    const inUse = charms.find((charm) => charm.inUse);
    this.onCharmChanged(inUse ? `${inUse.name}：${describeCharm(inUse)}` : '');
    tableRows(
        $('#charms'),
        charms.map(
            (charm) =>
                el('tr', {class: charm.inUse ? 'selected' : undefined},
                   el('td', {text: charm.inUse ? '使用中' : ''}), el('td', {text: charm.name}),
                   el('td', {text: describeCharm(charm)}),
                   el('td', {}, el('button', {text: '修改', onclick: () => this.editCharm(charm)}),
                      el('button', {
                        text: '使用',
                        disabled: charm.inUse,
                        onclick: () => this.change(['charms', 'use', String(charm.id)])
                      }),
                      el('button', {
                        text: '删除',
                        onclick: () => this.change(['charms', 'remove', String(charm.id)])
                      })))));
  }

  async change(args) {
    await this.run([...args, '--data-dir', '{data}']);
    await this.refresh();
  }

  // Adds the form's charm, or, while one is being changed (修改), stores the form over it.
  async addCharm() {
    const form = $('#charm-form');
    const editing = this.editing;
    const args = editing ? ['charms', 'update', String(editing)] : ['charms', 'add'];
    args.push(`--grade=${form.grade.value}`, `--slots=${form.slots.value}`);
    if (form.name.value.trim()) args.push(`--name=${form.name.value.trim()}`);
    args.push(
        `--skill1=${form.skill1.value}`, `--points1=${Number(form.points1.value) || 0}`,
        `--skill2=${form.skill2.value}`, `--points2=${Number(form.points2.value) || 0}`);
    if (await this.run([...args, '--data-dir', '{data}'])) {
      say(editing ? '护石已修改' : '护石已添加');
      this.stopEditing();
    }
    await this.refresh();
  }

  // Puts `charm` into the form to be changed and stored again.
  editCharm(charm) {
    const form = $('#charm-form');
    form.name.value = charm.name;
    form.grade.value = charm.grade;
    form.slots.value = String(charm.slots);
    form.skill1.value = charm.skill1;
    form.points1.value = charm.points1;
    form.skill2.value = charm.skill2;
    form.points2.value = charm.points2;
    this.editing = charm.id;
    $('#charm-submit').textContent = '保存修改';
    $('#charm-cancel').hidden = false;
    form.scrollIntoView({block: 'nearest'});
  }

  stopEditing() {
    this.editing = null;
    $('#charm-submit').textContent = '添加护石';
    $('#charm-cancel').hidden = true;
  }

  async exportCharms() {
    const reply = await this.run(
        ['charms', 'export', '{transfer}/charms.csv', '--data-dir', '{data}'],
        {output: 'charms.csv', readOnly: true});
    if (reply && reply.file) download(reply.file, '护石.csv', 'text/csv');
  }

  async importCharms() {
    const bytes = await readFile($('#charms-import'));
    if (!bytes) return;
    const reply = await this.run(
        ['charms', 'import', '{transfer}/charms.csv', '--data-dir', '{data}'],
        {input: {name: 'charms.csv', bytes}});
    if (reply && reply.out) say(reply.out.split('\n'));
    await this.refresh();
  }

  async lookUp() {
    const form = $('#piece-lookup');
    const args = ['pieces', `--keyword=${form.keyword.value}`];
    if (form.part.value) args.push(`--part=${form.part.value}`);
    if (form.rarity.value) args.push(`--rarity=${form.rarity.value}`);
    const pieces = await this.json(args);
    if (pieces.length === 0) say('没有找到装备');
    tableRows(
        $('#pieces'),
        pieces.map(
            (piece) => el(
                'tr', {}, el('td', {text: kParts[piece.part]}), el('td', {text: piece.name}),
                el('td', {text: `${piece.rarity}星`}), el('td', {text: piece.skills}),
                el('td', {}, el('button', {
                     text: '固定',
                     onclick: () => this.change(['fixed', 'add', piece.part, String(piece.id)])
                   }),
                   el('button', {
                     text: '排除',
                     onclick: () => this.change(['excluded', 'add', piece.part, String(piece.id)])
                   })))));
  }

  async showList(list) {
    const pieces = await this.json([list, 'list']);
    tableRows(
        $(`#${list}`),
        pieces.map(
            (piece) =>
                el('tr', {}, el('td', {text: kParts[piece.part]}), el('td', {text: piece.name}),
                   el('td', {text: piece.skills}),
                   el('td', {}, el('button', {
                        text: '移除',
                        onclick: () => this.change([list, 'remove', piece.part, String(piece.id)])
                      })))));
  }

  async clearList(list) {
    if (!confirm(list === 'fixed' ? '清空固定列表？' : '清空排除列表？')) return;
    await this.change([list, 'clear']);
  }

  async showFavourites() {
    const builds = await this.json(['favourites', 'list']);
    tableRows(
        $('#favourites'),
        builds.map(
            (build) =>
                el('tr', {}, el('td', {text: build.name}),
                   el('td', {text: (build.pieces || []).join(' ')}),
                   el('td', {},
                      el('button', {text: '查看', onclick: () => this.showFavourite(build.id)}),
                      el('button', {text: '分享码', onclick: () => this.favouriteCode(build.id)}),
                      el('button', {text: '删除', onclick: () => this.removeFavourite(build)})))));
  }

  async showFavourite(id) {
    const shown = await this.json(['favourites', 'show', String(id)]);
    const totals = (shown.totals || []).map((row) => row.join('  ')).join('\n');
    $('#favourite-details').textContent =
        `${shown.description || ''}\n${shown.needs || ''}\n\n${totals}`.replace(/\r\n/g, '\n');
  }

  async favouriteCode(id) {
    const reply = await this.run(
        ['favourites', 'code', String(id), '--data-dir', '{data}'], {readOnly: true});
    if (reply) await copy(reply.out.trim(), '分享码');
  }

  async removeFavourite(build) {
    if (!confirm(`删除收藏“${build.name}”？`)) return;
    await this.change(['favourites', 'remove', String(build.id)]);
    $('#favourite-details').textContent = '';
  }

  // Imports a share code (also one a link carries); true when a build was saved.
  async importCode(code = $('#code-import').code.value) {
    const reply = await this.run(['favourites', 'import-code', '--data-dir', '{data}', '--', code]);
    if (reply) {
      say(['分享码已导入', ...reply.out.split('\n')]);
      $('#code-import').code.value = '';
    }
    await this.showFavourites();
    return !!reply;
  }

  // Saves the build a shared build's page links to (在配装器中打开); true when saved.
  async saveShared(query) {
    const request = {
      op: 'sharedBuild',
      pieces: (query.get('pieces') || '').split(',').map(Number),
      weaponSlots: Number(query.get('weapon-slots')),
      charm: query.get('charm') || '',
      decorations: query.get('decorations') || '',
      name: query.get('name') || ''
    };
    const {answer, messages} = await this.core.call(request);
    say(messages);
    if (answer.error !== undefined) {
      if (answer.error) say(answer.error);
      return false;
    }
    say(`分享的配装“${request.name}”已保存到收藏`);
    await this.showFavourites();
    return true;
  }

  async backup() {
    const reply = await this.run(
        ['backup', '{transfer}/backup.vexa', '--data-dir', '{data}'],
        {output: 'backup.vexa', readOnly: true});
    if (reply && reply.file)
      download(reply.file, `配装器备份-${new Date().toISOString().slice(0, 10)}.vexa`);
  }

  async restore() {
    const bytes = await readFile($('#restore'));
    if (!bytes) return;
    if (!confirm('用这个备份替换这个浏览器里的护石、列表和收藏？')) return;
    const reply = await this.run(
        ['restore', '{transfer}/backup.vexa', '--data-dir', '{data}'],
        {input: {name: 'backup.vexa', bytes}});
    if (reply) say(['已恢复', ...reply.out.split('\n')]);
    await this.refresh();
  }
}

function describeCharm(charm) {
  const skills = [[charm.skill1, charm.points1], [charm.skill2, charm.points2]]
                     .filter(([name, points]) => name && name !== '无' && points)
                     .map(([name, points]) => `${name}${points > 0 ? '+' : ''}${points}`);
  return `${charm.grade} ${charm.slots}孔 ${skills.join(' ')}`;
}
