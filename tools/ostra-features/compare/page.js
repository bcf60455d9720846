// The script of the matrix and diff pages (html_page.cc writes them, and
// their Content-Security-Policy allows this script by its digest). It
// draws the grid from the data element: bands over the columns name each
// context's strings; a cell's class says its answer (on, off) or, in a
// diff, how it changes (turned-on, turned-off, props); a click opens the
// cell's explain text, and Escape closes it.
(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('data').textContent);
  const diff = data.kind === 'diff';
  const grid = document.getElementById('grid');
  const panel = document.getElementById('explanation');
  const status = document.getElementById('status');
  const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  // Each kind of cell has a colour and a sign, so that the sign tells
  // apart what the colour may not.
  const keys = diff
    ? [['turned-on', 'off \u2192 on'], ['turned-off', 'on \u2192 off'], ['props', 'properties change'],
      ['on', 'on, unchanged'], ['off', 'off, unchanged']]
    : [['on', 'on'], ['off', 'off']];
  document.getElementById('legend').innerHTML =
      keys.map(([c, t]) => '<span class="key ' + c + '"></span>' + t).join('');

  // The bands over the columns: one for each context string, each band as
  // wide as the run of columns that share its string and the strings of
  // the bands above; options only where the contexts differ in them.
  const bandNames = ['platform', 'language', 'licensing', 'options'];
  const strings = data.strings;
  const levels = [0, 1, 2];
  if (strings.some((s) => s[3] !== strings[0][3])) levels.push(3);
  const kCell = 12;  // px: a cell and the gap after it
  let head = '';
  levels.forEach((level, k) => {
    let spans = '';
    let tallest = 0;
    let start = 0;
    let shade = 0;
    for (let j = 1; j <= strings.length; ++j) {
      if (j < strings.length && levels.slice(0, k + 1).every((l) => strings[j][l] === strings[start][l])) continue;
      const label = strings[start][level];
      const width = kCell * (j - start) - 1;
      // A label that does not fit across its band runs down it.
      const upright = label.length * 7 > width;
      if (upright) tallest = Math.max(tallest, Math.min(label.length, 10));
      spans += '<span class="b' + (upright ? ' v' : '') + (shade ? ' alt' : '') + '" style="width:' + width + 'px" title="' +
          escape(bandNames[level] + '=' + label) + '">' + escape(label) + '</span>';
      shade ^= 1;
      start = j;
    }
    head += '<div class="band"' + (tallest ? ' style="height:' + (tallest * 7 + 10) + 'px"' : '') +
        '><span class="name">' + bandNames[level] + '</span>' + spans + '</div>';
  });
  grid.firstElementChild.innerHTML = head;

  const cellClass = (row, j) => {
    if (diff && row.c[j] === '1') {
      if (row.o[j] === row.n[j]) return 'props';
      return row.n[j] === '1' ? 'turned-on' : 'turned-off';
    }
    return (diff ? row.n[j] : row.s[j]) === '1' ? 'on' : 'off';
  };
  // Each row names its parent row (u, -1 for none), which comes before it.
  const rows = data.rows;
  const hasChildren = rows.map(() => false);
  for (const row of rows) if (row.u >= 0) hasChildren[row.u] = true;

  // In a diff, a feature follows its parent when all it changes is its
  // answer, where and as its parent's answer flips (it changes because the
  // parent does), or when it is added or removed with its parent.
  // Followers are grouped under the nearest feature they do not follow
  // (their top), and shown when asked for.
  const follows = rows.map((row) => {
    if (!diff || row.u < 0) return false;
    const parent = rows[row.u];
    if (row.k === 'added' || row.k === 'removed') return parent.k === row.k;
    if (row.k || !row.c.includes('1')) return false;
    for (let j = 0; j < row.c.length; ++j) {
      if (row.c[j] !== '1') continue;
      const flipsAlike = parent.c[j] === '1' && parent.o[j] !== parent.n[j] && row.o[j] === parent.o[j] &&
          row.n[j] === parent.n[j];
      if (!flipsAlike || row.qo[j] !== row.qn[j]) return false;
    }
    return true;
  });
  const topOf = rows.map((row, i) => i);
  const followers = rows.map(() => 0);
  rows.forEach((row, i) => {
    if (!follows[i]) return;
    topOf[i] = topOf[row.u];
    ++followers[topOf[i]];
  });
  const marks = rows.map((row, i) => {
    if (row.k === 'renamed') return '(renamed from ' + row.f + ', ' + row.m + (row.m === 1 ? ' feature)' : ' features)');
    return row.k ? '(' + row.k + ')' : '';
  });
  // "3 follow", or "3 removed with it" under a removed top.
  const withTop = (i) => (rows[i].k === 'added' || rows[i].k === 'removed' ? ' ' + rows[i].k + ' with it' : '');
  const followLabel = (i) => followers[i] + (withTop(i) || (followers[i] === 1 ? ' follows' : ' follow'));

  // The name column, in em: indentation, the fold arrow, the name, the
  // mark and room to spare; long names are cut with an ellipsis (the
  // filter finds them).
  let nameWidth = 6;
  rows.forEach((row, i) => {
    const extra = (marks[i] ? marks[i].length + 1 : 0) + (followers[i] ? followLabel(i).length + 4 : 0);
    nameWidth = Math.max(nameWidth, 1.2 * (row.d + 1) + 0.64 * (row.p.length + extra) + 1);
  });
  nameWidth = Math.min(nameWidth, 48);
  grid.style.setProperty('--name-width', nameWidth + 'em');
  grid.style.setProperty('--row-width', 'calc(' + nameWidth + 'em + ' + (kCell * data.contexts.length + 12) + 'px)');
  let body = '';
  rows.forEach((row, i) => {
    body += '<div class="row' + (row.k ? ' ' + row.k : '') + '" data-i="' + i + '"><span class="name" style="padding-left:' +
        (row.d * 1.2) + 'em">' + (hasChildren[i] ? '<button class="fold" aria-label="fold">\u25BE</button>' : '<span class="leaf"></span>') +
        '<span class="path">' + escape(row.p) + '</span>' + (marks[i] ? '<span class="mark">\u00A0' + escape(marks[i]) + '</span>' : '') +
        (followers[i] ? '<button class="follow" aria-expanded="false">\u00A0' + followLabel(i) + ' \u25B8</button>' : '') + '</span>';
    for (let j = 0; j < data.contexts.length; ++j) body += '<span class="c ' + cellClass(row, j) + '"></span>';
    body += '</div>';
  });
  const rowsBox = grid.lastElementChild;
  rowsBox.innerHTML = body;
  const trs = Array.from(rowsBox.children);
  const folded = new Set();
  const opened = new Set();  // tops whose followers show
  // A renamed subtree starts folded: nothing under it changes.
  rows.forEach((row, i) => {
    if (row.k === 'renamed' && hasChildren[i]) {
      folded.add(i);
      trs[i].querySelector('.fold').textContent = '\u25B8';
    }
  });

  // The list of changes, folded above the grid: a follower's lines go in
  // a folded list under the first line of its top.
  const changesBox = document.getElementById('changes');
  const lineItems = [];
  if (diff) {
    const list = changesBox.querySelector('ul');
    const firstLineOf = new Map();
    const subLists = new Map();
    for (const [p, change, where, r] of data.changes) {
      const li = document.createElement('li');
      li.innerHTML = '<code>' + escape(p) + '</code> ' + escape(change) + ' <span class="where">' + escape(where) + '</span>';
      li.dataset.p = p.toLowerCase();
      const top = r >= 0 ? topOf[r] : -1;
      if (r >= 0 && top !== r && firstLineOf.has(top)) {
        if (!subLists.has(top)) {
          const more = document.createElement('details');
          more.className = 'followers';
          const n = followers[top];
          more.innerHTML = '<summary>' + n + (n === 1 ? ' feature' : ' features') + ' under ' + escape(rows[top].p) +
              (withTop(top) ? (n === 1 ? ' is' : ' are') + withTop(top) : (n === 1 ? ' follows' : ' follow') + ' it') +
              '</summary><ul></ul>';
          firstLineOf.get(top).appendChild(more);
          subLists.set(top, more);
        }
        subLists.get(top).querySelector('ul').appendChild(li);
      } else {
        list.appendChild(li);
        if (r >= 0 && !firstLineOf.has(r)) firstLineOf.set(r, li);
      }
      lineItems.push(li);
    }
    changesBox.hidden = false;
  }
  const summary = changesBox.querySelector('summary');
  const showCount = (matching) => {
    const n = data.changes ? data.changes.length : 0;
    summary.textContent = 'Changes: ' + n + (n === 1 ? ' line' : ' lines') +
        (matching === null ? '' : ', ' + matching + ' matching the filter');
  };
  if (diff) showCount(null);

  let query = '';
  const apply = () => {
    const shown = new Array(trs.length).fill(query === '');
    if (query !== '') {
      // A match shows, and so does every feature that encloses it.
      for (let i = 0; i < trs.length; ++i) {
        if (!rows[i].p.toLowerCase().includes(query)) continue;
        for (let j = i; j >= 0 && !shown[j]; j = rows[j].u) shown[j] = true;
      }
    } else {
      // A row shows unless a feature that encloses it is folded, or it is
      // a follower whose top is closed; parents come first, so theirs is
      // already known.
      for (let i = 0; i < trs.length; ++i) {
        const u = rows[i].u;
        shown[i] = u < 0 || (shown[u] && !folded.has(u) && !(follows[i] && !opened.has(topOf[i])));
      }
    }
    trs.forEach((tr, i) => { tr.hidden = !shown[i]; });
    // The filter reaches the list of changes: a line shows when its
    // feature matches, and so does the line a matching follower's is under.
    let matching = 0;
    for (const li of lineItems) {
      const match = query === '' || li.dataset.p.includes(query);
      li.hidden = !match;
      matching += match ? 1 : 0;
    }
    for (const li of lineItems) {
      if (li.hidden || query === '') continue;
      for (let up = li.parentElement.closest('li'); up; up = up.parentElement.closest('li')) {
        up.hidden = false;
        up.querySelector('details').open = true;
      }
    }
    if (diff) showCount(query === '' ? null : matching);
  };
  document.getElementById('filter').addEventListener('input', (e) => { query = e.target.value.toLowerCase(); apply(); });

  // Pieces of text, each on a line of its own unless marked to continue one.
  const joined = (table, id) => table.texts[id].map((p, k) => (k === 0 || p % 2 ? '' : '\n') + table.lines[p >> 1]).join('');
  const text = (id) => joined(data, id);
  const onOff = (s) => (s === '1' ? 'on' : 'off');
  const explain = (name, j, states, texts) =>
    name + ': ' + onOff(states[j]) + '\ncontext: ' + data.contexts[j] + '\n' + text(texts[j]);
  const propsOf = (id) => joined(data.props, id);
  let selected = null;
  const open = (td) => {
    const i = Number(td.parentElement.dataset.i);
    const j = Array.prototype.indexOf.call(td.parentElement.children, td) - 1;
    const row = rows[i];
    if (selected) selected.classList.remove('sel');
    selected = td;
    // The keyboard goes on from the cell opened last.
    if (focusCell !== td) { focusCell.removeAttribute('tabindex'); focusCell = td; td.tabIndex = 0; }
    td.focus({ preventScroll: true });
    td.classList.add('sel');
    let shownText;
    if (diff) {
      // A renamed feature's old side is the feature it was (f).
      shownText = 'OLD ' + data.old + '\n' + explain(row.f || row.p, j, row.o, row.eo) + '\nproperties a host gets (old): ' +
          (propsOf(row.qo[j]) || '(none)') + '\n\nNEW ' + data.new + '\n' + explain(row.p, j, row.n, row.en) +
          '\nproperties a host gets (new): ' + (propsOf(row.qn[j]) || '(none)');
    } else {
      shownText = explain(row.p, j, row.s, row.e) + '\nproperties a host gets: ' + (propsOf(row.q[j]) || '(none)');
    }
    panel.textContent = shownText;
    panel.hidden = false;
  };
  const close = () => {
    panel.hidden = true;
    if (selected) selected.classList.remove('sel');
    selected = null;
  };
  rowsBox.addEventListener('click', (e) => {
    const t = e.target.closest('button, .c');
    if (!t) return;
    const i = Number(t.closest('.row').dataset.i);
    if (t.classList.contains('fold')) {
      if (folded.has(i)) { folded.delete(i); t.textContent = '\u25BE'; } else { folded.add(i); t.textContent = '\u25B8'; }
      apply();
    } else if (t.classList.contains('follow')) {
      const show = !opened.has(i);
      if (show) opened.add(i); else opened.delete(i);
      t.setAttribute('aria-expanded', String(show));
      t.textContent = '\u00A0' + followLabel(i) + (show ? ' \u25BE' : ' \u25B8');
      apply();
    } else {
      open(t);
    }
  });
  // Escape closes the explanation, wherever the focus is.
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !panel.hidden) close();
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
    const row = rows[Number(t.parentElement.dataset.i)];
    const j = Array.prototype.indexOf.call(t.parentElement.children, t) - 1;
    status.textContent = row.p + ' \u00D7 ' + data.contexts[j] + ': ' +
        (diff ? onOff(row.o[j]) + ' \u2192 ' + onOff(row.n[j]) : onOff(row.s[j]));
    status.title = status.textContent;
  });
  // Only a renamed subtree starts folded; otherwise every row shows as drawn.
  if (folded.size !== 0) apply();
  document.body.dataset.ready = 'true';
})();
