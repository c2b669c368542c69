// Small helpers the page's panels share: elements, the message area (the desktop's message
// boxes), a form dialog, downloads and the clipboard.

export const $ = (selector, root = document) => root.querySelector(selector);

export function el(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text')
      element.textContent = value;
    else if (name.startsWith('on'))
      element.addEventListener(name.slice(2), value);
    else if (value !== false && value !== undefined)
      element.setAttribute(name, value === true ? '' : value);
  }
  for (const child of children) element.append(child);
  return element;
}

// Shows what the core said (the texts of the desktop's message boxes), newest first; a click
// or a few seconds hide them.
let hideTimer = 0;
export function say(lines) {
  const list = (Array.isArray(lines) ? lines : [lines]).filter((line) => line);
  if (list.length === 0) return;
  const box = $('#messages');
  box.replaceChildren(...list.map((line) => el('p', {text: line})));
  box.hidden = false;
  clearTimeout(hideTimer);
  hideTimer = setTimeout(() => {
    box.hidden = true;
  }, 8000);
}

// A modal form: `fields` [{name, label, value?, maxlength?, multiline?}]; resolves to the values
// by name, or null when cancelled.
export function ask(title, fields, okText = '确定') {
  return new Promise((resolve) => {
    const inputs = fields.map((field) => {
      const input =
          el(field.multiline ? 'textarea' : 'input',
             {name: field.name, maxlength: field.maxlength, rows: field.multiline ? 3 : undefined});
      input.value = field.value || '';
      return el('label', {}, field.label, input);
    });
    const dialog =
        el('dialog', {class: 'ask'},
           el('form', {method: 'dialog'}, el('h3', {text: title}), ...inputs,
              el('div', {class: 'actions'},
                 el('button', {value: 'ok', class: 'primary', text: okText}),
                 el('button', {value: 'cancel', formnovalidate: true, text: '取消'}))));
    document.body.append(dialog);
    dialog.addEventListener('close', () => {
      const values = {};
      for (const field of fields) values[field.name] = $(`[name="${field.name}"]`, dialog).value;
      dialog.remove();
      resolve(dialog.returnValue === 'ok' ? values : null);
    });
    dialog.showModal();
  });
}

export function download(bytes, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  const link = el('a', {href: url, download: name});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export async function readFile(input) {
  const file = input.files[0];
  input.value = '';
  return file ? new Uint8Array(await file.arrayBuffer()) : null;
}

// Copies `text`; where the page may not write the clipboard, shows it to copy by hand.
export async function copy(text, what) {
  try {
    await navigator.clipboard.writeText(text);
    say(`${what}已复制`);
  } catch {
    await ask(`${what}（请手动复制）`, [{name: 'text', label: '', value: text, multiline: true}]);
  }
}

export function tableRows(table, rows) {
  table.tBodies[0].replaceChildren(...rows);
}
