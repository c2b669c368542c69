// The six skill pickers with the finder: typing pinyin initials or Chinese lists the skills the
// core's finder gives, best first; Enter takes the highlighted one (the first at the start), a
// tap or click takes any. A picked skill shows its name; clearing the box empties the picker.

import {el} from './planner-ui.js';

export const kPickers = 6;

export class Pickers {
  constructor(root, core) {
    this.core = core;
    this.picked = new Array(kPickers).fill('');
    this.boxes = [];
    for (let i = 0; i < kPickers; ++i) this.boxes.push(this.makePicker(root, i));
  }

  makePicker(root, index) {
    const input = el('input', {
      type: 'search',
      placeholder: '选择需要的技能',
      autocomplete: 'off',
      'aria-label': `技能${index + 1}`,
      id: `skill-${index + 1}`
    });
    const list = el('ul', {class: 'finder', role: 'listbox', hidden: true});
    const box = {input, list, found: [], active: 0, asked: 0};
    input.addEventListener('input', () => this.find(index));
    input.addEventListener('focus', () => {
      if (input.value && !this.picked[index]) this.find(index);
    });
    input.addEventListener('blur', () => setTimeout(() => this.closeList(index), 150));
    input.addEventListener('keydown', (event) => this.key(index, event));
    root.append(el('div', {class: 'picker'}, input, list));
    return box;
  }

  async find(index) {
    const box = this.boxes[index];
    this.picked[index] = '';
    const text = box.input.value.trim();
    const asked = ++box.asked;
    if (!text) return this.closeList(index);
    const {answer} = await this.core.call({op: 'find', text});
    if (asked !== box.asked) return;  // a later keystroke asked again
    box.found = answer.skills || [];
    box.active = 0;
    this.showList(index);
  }

  showList(index) {
    const box = this.boxes[index];
    box.list.replaceChildren(...box.found.slice(0, 30).map(
        (skill, i) =>
            el('li', {
              role: 'option',
              'aria-selected': i === box.active,
              onpointerdown: (event) => {
                event.preventDefault();
                this.pick(index, skill.name);
              },
            },
               el('b', {text: skill.name}), ` ${skill.system} ${skill.points}`)));
    if (box.found.length === 0) box.list.append(el('li', {class: 'none', text: '没有这个技能'}));
    box.list.hidden = false;
  }

  closeList(index) {
    this.boxes[index].list.hidden = true;
  }

  key(index, event) {
    const box = this.boxes[index];
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      if (box.list.hidden || box.found.length === 0) return;
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      box.active = (box.active + step + box.found.length) % Math.min(box.found.length, 30);
      this.showList(index);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (!box.list.hidden && box.found.length > 0) this.pick(index, box.found[box.active].name);
    } else if (event.key === 'Escape') {
      this.closeList(index);
    }
  }

  pick(index, name) {
    const box = this.boxes[index];
    this.picked[index] = name;
    box.input.value = name;
    this.closeList(index);
    const next = this.boxes[index + 1];
    if (next && !this.picked[index + 1]) next.input.focus();
  }

  // The picked skills in picker order; text typed but not picked goes as typed (a full name or
  // a keyword naming one skill is taken, anything else is refused with the reason).
  skills() {
    return this.boxes.map((box, i) => this.picked[i] || box.input.value.trim())
        .filter((name) => name);
  }

  set(names) {
    for (let i = 0; i < kPickers; ++i) {
      this.picked[i] = names[i] || '';
      this.boxes[i].input.value = this.picked[i];
    }
  }

  // Puts `name` into the first empty picker; false when all six are taken.
  add(name) {
    const free = this.picked.indexOf('');
    if (free < 0) return false;
    this.picked[free] = name;
    this.boxes[free].input.value = name;
    return true;
  }

  enable(on) {
    for (const box of this.boxes) box.input.disabled = !on;
  }
}
