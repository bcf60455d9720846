// The script of the matrix and diff pages (html_page.cc writes them, and
// their Content-Security-Policy allows this script by its digest). It
// draws the grid from the data element: cell colours come from the
// classes on, off and changed; a click opens the cell's explain text.
(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('data').textContent);
  const diff = data.kind === 'diff';
  const grid = document.getElementById('grid');
  const panel = document.getElementById('explanation');
  const status = document.getElementById('status');
  const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  const keys = diff ? [['changed', 'changed'], ['on', 'on, unchanged'], ['off', 'off, unchanged']]
                    : [['on', 'on'], ['off', 'off']];
  document.getElementById('legend').innerHTML =
      keys.map(([c, t]) => '<span class="key ' + c + '"></span>' + t).join('');
  let head = '<span class="name"></span>';
  data.contexts.forEach((c, i) => { head += '<span class="n" title="' + escape(c).replace(/"/g, '&quot;') + '">' + (i + 1) + '</span>'; });
  grid.firstElementChild.innerHTML = head;
  const cellClass = (row, j) => {
    if (diff && row.c[j] === '1') return 'changed';
    return (diff ? row.n[j] : row.s[j]) === '1' ? 'on' : 'off';
  };
  // Each row names its parent row (u, -1 for none), which comes before it.
  const hasChildren = data.rows.map(() => false);
  for (const row of data.rows) if (row.u >= 0) hasChildren[row.u] = true;
  // The name column, in em: indentation, the fold arrow, the name, room to
  // spare; long names are cut with an ellipsis (the filter finds them).
  let nameWidth = 6;
  // An added or removed row has its mark after the name as well.
  for (const row of data.rows) {
    const mark = row.k ? row.k.length + 3 : 0;
    nameWidth = Math.max(nameWidth, 1.2 * (row.d + 1) + 0.64 * (row.p.length + mark) + 1);
  }
  nameWidth = Math.min(nameWidth, 40);
  grid.style.setProperty('--name-width', nameWidth + 'em');
  grid.style.setProperty('--row-width', 'calc(' + nameWidth + 'em + ' + (12 * data.contexts.length + 12) + 'px)');
  let body = '';
  data.rows.forEach((row, i) => {
    body += '<div class="row' + (row.k ? ' ' + row.k : '') + '" data-i="' + i + '"><span class="name" style="padding-left:' +
        (row.d * 1.2) + 'em">' + (hasChildren[i] ? '<button aria-label="fold">\u25BE</button>' : '<span class="leaf"></span>') +
        '<span class="path">' + escape(row.p) + '</span></span>';
    for (let j = 0; j < data.contexts.length; ++j) body += '<span class="c ' + cellClass(row, j) + '"></span>';
    body += '</div>';
  });
  const rowsBox = grid.lastElementChild;
  rowsBox.innerHTML = body;
  const trs = Array.from(rowsBox.children);
  const folded = new Set();
  let query = '';
  const apply = () => {
    const shown = new Array(trs.length).fill(query === '');
    if (query !== '') {
      // A match shows, and so does every feature that encloses it.
      for (let i = 0; i < trs.length; ++i) {
        if (!data.rows[i].p.toLowerCase().includes(query)) continue;
        for (let j = i; j >= 0 && !shown[j]; j = data.rows[j].u) shown[j] = true;
      }
    } else {
      // A row shows unless a feature that encloses it is folded; parents
      // come first, so theirs is already known.
      const foldedAbove = new Array(trs.length).fill(false);
      for (let i = 0; i < trs.length; ++i) {
        const u = data.rows[i].u;
        foldedAbove[i] = u >= 0 && (folded.has(u) || foldedAbove[u]);
        shown[i] = !foldedAbove[i];
      }
    }
    trs.forEach((tr, i) => { tr.hidden = !shown[i]; });
  };
  document.getElementById('filter').addEventListener('input', (e) => { query = e.target.value.toLowerCase(); apply(); });
  // Pieces of text, each on a line of its own unless marked to continue one.
  const joined = (table, id) => table.texts[id].map((p, k) => (k === 0 || p % 2 ? '' : '\n') + table.lines[p >> 1]).join('');
  const text = (id) => joined(data, id);
  const onOff = (s) => (s === '1' ? 'on' : 'off');
  const explain = (row, j, states, texts) =>
      row.p + ': ' + onOff(states[j]) + '\ncontext: ' + data.contexts[j] + '\n' + text(texts[j]);
  const propsOf = (id) => joined(data.props, id);
  let selected = null;
  const open = (td) => {
    const i = Number(td.parentElement.dataset.i);
    const j = Array.prototype.indexOf.call(td.parentElement.children, td) - 1;
    const row = data.rows[i];
    if (selected) selected.classList.remove('sel');
    selected = td;
    // The keyboard goes on from the cell opened last.
    if (focusCell !== td) { focusCell.removeAttribute('tabindex'); focusCell = td; td.tabIndex = 0; }
    td.focus({ preventScroll: true });
    td.classList.add('sel');
    let shownText;
    if (diff) {
      shownText = 'OLD ' + data.old + '\n' + explain(row, j, row.o, row.eo) + '\nproperties a host gets (old): ' +
          (propsOf(row.qo[j]) || '(none)') + '\n\nNEW ' + data.new + '\n' + explain(row, j, row.n, row.en) +
          '\nproperties a host gets (new): ' + (propsOf(row.qn[j]) || '(none)');
    } else {
      shownText = explain(row, j, row.s, row.e) + '\nproperties a host gets: ' + (propsOf(row.q[j]) || '(none)');
    }
    panel.textContent = shownText;
    panel.hidden = false;
  };
  rowsBox.addEventListener('click', (e) => {
    const t = e.target;
    if (t.tagName === 'BUTTON') {
      const i = Number(t.closest('.row').dataset.i);
      if (folded.has(i)) { folded.delete(i); t.textContent = '\u25BE'; } else { folded.add(i); t.textContent = '\u25B8'; }
      apply();
    } else if (t.classList.contains('c')) {
      open(t);
    }
  });
  // The keyboard: the grid is one stop of the Tab order, at the selected
  // cell (at first the top left one); the arrows move between the cells
  // of shown rows and Enter or Space opens one.
  let focusCell = rowsBox.querySelector('.c');
  if (focusCell) focusCell.tabIndex = 0;
  const moveFocus = (td) => {
    if (!td) return;
    focusCell.removeAttribute('tabindex');
    focusCell = td;
    td.tabIndex = 0;
    td.focus();
  };
  const shownRow = (tr, step) => {
    let next = step > 0 ? tr.nextElementSibling : tr.previousElementSibling;
    while (next && next.hidden) next = step > 0 ? next.nextElementSibling : next.previousElementSibling;
    return next;
  };
  rowsBox.addEventListener('keydown', (e) => {
    const td = e.target;
    if (!td.classList || !td.classList.contains('c')) return;
    const tr = td.parentElement;
    const column = Array.prototype.indexOf.call(tr.children, td);
    const inRow = (row) => (row ? row.children[column] : null);
    const cellOf = {
      ArrowLeft: () => (td.previousElementSibling && td.previousElementSibling.classList.contains('c') ? td.previousElementSibling : null),
      ArrowRight: () => td.nextElementSibling,
      ArrowUp: () => inRow(shownRow(tr, -1)),
      ArrowDown: () => inRow(shownRow(tr, 1)),
    };
    if (e.key === 'Enter' || e.key === ' ') {
      open(td);
    } else if (cellOf[e.key]) {
      moveFocus(cellOf[e.key]());
    } else {
      return;
    }
    e.preventDefault();
  });
  rowsBox.addEventListener('mouseover', (e) => {
    const t = e.target;
    if (!t.classList.contains('c')) return;
    const row = data.rows[Number(t.parentElement.dataset.i)];
    const j = Array.prototype.indexOf.call(t.parentElement.children, t) - 1;
    status.textContent = row.p + ' \u00D7 context ' + (j + 1) + ' (' + data.contexts[j] + '): ' +
        (diff ? onOff(row.o[j]) + ' \u2192 ' + onOff(row.n[j]) : onOff(row.s[j]));
    status.title = status.textContent;
  });
  if (diff) {
    const changes = document.getElementById('changes');
    changes.innerHTML = data.changes.map(([p, c, where]) =>
        '<li><code>' + escape(p) + '</code> ' + escape(c) + ' <span class="where">' + escape(where) + '</span></li>').join('');
    changes.hidden = false;
  }
  const list = document.getElementById('contexts');
  list.innerHTML = data.contexts.map((c) => '<li>' + escape(c) + '</li>').join('');
  document.body.dataset.ready = 'true';
})();
