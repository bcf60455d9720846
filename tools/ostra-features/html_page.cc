/*
 * Builds self-contained HTML pages that show feature states as a grid of rows by contexts, for one
 * document or for two compared. The paths are first put in tree order, then DocumentCells works
 * out each cell and files its texts in shared tables, which hand back numbers. The tables and rows
 * are written as JSON into a data element, and the page's script draws the grid from it. The cells
 * must be computed before the tables are written, because computing them fills the tables. Row
 * order, parent numbers and column positions have to agree between the C++ code and the script.
 */
#include "html_page.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "explanation.h"
#include "host_session.h"
#include "shared_loads.h"
#include "state/feature_manager_impl.h"
#include "text_output.h"

namespace ostra_features {
namespace {

// The explain texts of a page, stored once each. A text is a list of
// pieces, and a piece is stored once however many texts hold it: the texts
// of one feature differ from context to context in a few context values,
// so a line is cut after each "; " too, where one condition's result ends
// and the next begins. A piece is referred to by 2 * its number, plus 1
// when it continues the line of the piece before it.
class TextTable {
 public:
  // Splits a text into pieces and returns the number of the text. For "a; b" and "c" on two lines,
  // in an empty table, the pieces are "a; ", "b" and "c" with numbers 0, 1 and 2. They are
  // referred to as 0, 3 and 4, since "b" continues its line, and the key is "0,3,4". A final line
  // break adds no piece, so texts that differ only in that share a number.
  std::size_t Add(const std::string& text) {
    std::string key;
    std::size_t start = 0;
    bool continues = false;
    while (start < text.size()) {
      // find gives npos when no line break is left, and min turns that into the end of the text.
      const std::size_t lineEnd = std::min(text.find('\n', start), text.size());
      const std::size_t cut = text.find("; ", start);
      // A "; " that ends the line is not cut, as it would leave an empty piece to continue with.
      // One that lies on a later line fails the same test and is found again when that line is
      // reached.
      const bool cutsLine = cut != std::string::npos && cut + 2 < lineEnd;
      const std::size_t end = cutsLine ? cut + 2 : lineEnd;
      const std::string piece = text.substr(start, end - start);
      // emplace keeps the number of a piece already known; the size of pieces_ is used only for a
      // new one, which is then appended at just that index.
      const auto found = pieceIds_.emplace(piece, pieces_.size());
      if (found.second) pieces_.push_back(piece);
      key +=
          (key.empty() ? "" : ",") + std::to_string(found.first->second * 2 + (continues ? 1 : 0));
      continues = cutsLine;
      // After a cut the next piece starts right behind the "; ", which stays with the piece before
      // it. At a line end the line break itself is skipped, and the script puts it back when it
      // joins the pieces.
      start = cutsLine ? end : end + 1;
    }
    // Equal texts give equal keys, so the key alone identifies a text and the full text need not
    // be kept.
    const auto found = textIds_.emplace(key, texts_.size());
    if (found.second) texts_.push_back(key);
    return found.first->second;
  }

  // Writes two members without braces around them, so that the caller can place them in an object
  // of its own: the explain texts go into the page's top object, the properties into one named
  // props.
  void WriteJson(std::ostream& out) const {
    out << "\"lines\":[";
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      out << (i == 0 ? "" : ",") << JsonString(pieces_[i]);
    }
    out << "],\"texts\":[";
    // A key is already a comma-separated list of numbers, so brackets are enough to make it a JSON
    // array. An empty text becomes an empty array.
    for (std::size_t i = 0; i < texts_.size(); ++i)
      out << (i == 0 ? "[" : ",[") << texts_[i] << "]";
    out << "]";
  }

 private:
  std::vector<std::string> pieces_;
  // Maps a piece to its index in pieces_; textIds_ does the same for keys and texts_. Each map and
  // its vector must grow together.
  std::unordered_map<std::string, std::size_t> pieceIds_;
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::size_t> textIds_;
};

// What one cell shows: the answer, the explain text and the properties,
// the last two as numbers in the page's tables.
struct Cell {
  bool enabled = false;
  std::size_t text = 0;
  std::size_t properties = 0;
};

// The cells of `paths` under every context for one document: one load
// with records per class of contexts, and explain's own text for each
// context of the class.
class DocumentCells {
 public:
  // Fills the grid class by class. The answer and the properties are worked out once per path and
  // shared by the whole class, but the explain text is written for each context, because it quotes
  // that context's own values. Both tables belong to the caller and may already hold entries of
  // another document.
  DocumentCells(const Document& document, const std::vector<HostContext>& contexts,
                const std::vector<std::string>& paths, TextTable& texts, TextTable& properties)
      : cells_(paths.size(), std::vector<Cell>(contexts.size())) {
    const SharedLoads loads({&document}, contexts);
    for (std::size_t cls = 0; cls < loads.classCount(); ++cls) {
      const std::vector<std::size_t>& members = loads.Members(cls);
      LoadRecords records;
      // The class's first context stands for all its members, as their condition lists answer
      // alike. The records are filled by this load and are read for every row below.
      const std::unique_ptr<ostra::FeatureManagerImpl> manager =
          document.BuildManager(contexts[members.front()], &records);
      for (std::size_t row = 0; row < paths.size(); ++row) {
        const std::string& path = paths[row];
        ostra::FeaturePropertyList list;
        manager->GetFeatureProperties(path, list);
        const std::size_t shownProperties = properties.Add(FormatProperties(list));
        const bool enabled = manager->IsFeatureEnabled(path);
        for (const std::size_t column : members) {
          // A fresh stream per cell, so that no text runs on into the next.
          std::ostringstream text;
          WriteExplanation(document, contexts[column], records, *manager, path, text);
          // Columns are context numbers and not positions in the class, so the cells land in the
          // order of the contexts whatever the order of the classes.
          cells_[row][column] = {enabled, texts.Add(text.str()), shownProperties};
        }
      }
    }
  }

  const Cell& at(std::size_t row, std::size_t column) const { return cells_[row][column]; }

 private:
  std::vector<std::vector<Cell>> cells_;
};

// The rows of a page as a tree: each row's parent is the nearest enclosing
// feature that is also a row (none for a top-level row), and every row
// comes after its parent and that parent's earlier children, so a subtree
// is one run of rows. A path can come late in `paths` (NEW's own features
// after OLD's, or a feature declared again further down a document); the
// page's filter and fold follow the parents, and the indentation only
// reads right when the rows run in this order.
struct TreeRows {
  // The three vectors run in parallel, one entry per row. A parent is an index into these vectors
  // and not into the list the tree was made from; -1 marks a top-level row.
  std::vector<std::string> paths;
  std::vector<std::ptrdiff_t> parents;
  std::vector<std::size_t> depths;
};

// Links each path to its nearest listed ancestor, then walks the trees depth first. For "a/b/c",
// "a", "x" the first path finds no row "a/b" but finds "a". The result is "a", "a/b/c", "x" with
// parents -1, 0, -1 and depths 0, 1, 0.
TreeRows InTreeOrder(const std::vector<std::string>& paths) {
  std::unordered_map<std::string, std::size_t> rowOf;
  // If a path is listed twice, emplace keeps the first row as the one that children are attached
  // to.
  for (std::size_t row = 0; row < paths.size(); ++row) rowOf.emplace(paths[row], row);
  std::vector<std::vector<std::size_t>> children(paths.size());
  std::vector<std::size_t> roots;
  for (std::size_t row = 0; row < paths.size(); ++row) {
    const std::string& path = paths[row];
    bool enclosed = false;
    // Tries ever shorter prefixes from the right and stops at the first that is a row. A slash at
    // position 0 ends the search, because the prefix before it is empty and cut - 1 would wrap
    // around.
    for (std::size_t cut = path.rfind('/'); cut != std::string::npos && cut != 0 && !enclosed;
         cut = path.rfind('/', cut - 1)) {
      const auto parent = rowOf.find(path.substr(0, cut));
      if (parent != rowOf.end()) {
        children[parent->second].push_back(row);
        enclosed = true;
      }
    }
    if (!enclosed) roots.push_back(row);
  }
  TreeRows tree;
  std::vector<std::size_t> placed(paths.size());
  // Depth first, without recursion: a deep tree must not run out of stack.
  std::vector<std::pair<std::size_t, std::ptrdiff_t>> pending;
  // The stack gives back the last entry first, so roots, and children further down, are pushed in
  // reverse to come out in their listed order.
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.emplace_back(*root, -1);
  while (!pending.empty()) {
    const std::size_t row = pending.back().first;
    const std::ptrdiff_t parent = pending.back().second;
    pending.pop_back();
    placed[row] = tree.paths.size();
    tree.paths.push_back(paths[row]);
    tree.parents.push_back(parent);
    // A parent is placed before its children are pushed, so its depth is already known here.
    tree.depths.push_back(parent < 0 ? 0 : tree.depths[static_cast<std::size_t>(parent)] + 1);
    // The children need the row's new position, since its number in the input list means nothing
    // to the page.
    const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(placed[row]);
    for (auto child = children[row].rbegin(); child != children[row].rend(); ++child) {
      pending.emplace_back(*child, here);
    }
  }
  return tree;
}

// A row's name, depth and parent (-1 for none), which the page's filter
// and fold follow.
void WriteRowOpening(const TreeRows& tree, std::size_t row, std::ostream& out) {
  // Leaves the row's object open: the caller adds its own members, each starting with a comma, and
  // then the closing brace.
  out << (row == 0 ? "" : ",") << "{\"p\":" << JsonString(ShowName(tree.paths[row]))
      << ",\"d\":" << tree.depths[row] << ",\"u\":" << tree.parents[row];
}

// JSON that a script element can hold: "</script>" cannot appear in it.
std::string ScriptSafe(const std::string& json) {
  std::string safe;
  safe.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  return safe;
}

// Goes through the text once, so the ampersand of an entity just written is not escaped a second
// time. WritePage uses it for the title, which goes into the markup directly and not through the
// JSON.
std::string HtmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Writes one number per column, taken from the member that is passed in. The leading comma means
// that it must follow another member of the same object.
void WriteCellList(const char* name, const std::vector<Cell>& cells, std::size_t Cell::*member,
                   std::ostream& out) {
  out << ",\"" << name << "\":[";
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i == 0 ? "" : ",") << cells[i].*member;
  out << "]";
}

// One character per context, which the script reads by column number: states on, off, on give
// "101".
std::string States(const std::vector<Cell>& cells) {
  std::string states;
  for (const Cell& cell : cells) states += cell.enabled ? '1' : '0';
  return states;
}

// What the matrix and diff pages share in their data: the contexts, the
// texts of the cells and of the properties, and the opening of the rows.
void WriteTables(const std::vector<HostContext>& contexts, const TextTable& texts,
                 const TextTable& properties, std::ostream& out) {
  out << "\"contexts\":[";
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    out << (i == 0 ? "" : ",") << JsonString(DescribeContext(contexts[i]));
  }
  out << "],";
  texts.WriteJson(out);
  out << ",\"props\":{";
  properties.WriteJson(out);
  out << "},\"rows\":[";
}

// Declared ahead because WritePage, which streams them, comes before their definitions.
extern const char kPageStyle[];
extern const char kPageScript[];

// Writes the whole page around the data. The policy blocks every load and allows only inline style
// and script, so whatever the page needs has to be in it. The page script comes last, as it looks
// up the data element and the empty containers as soon as it runs. Inside the grid the head must
// come first and the rows last, since the script finds them by position.
void WritePage(const std::string& title, const std::string& data, std::ostream& out) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
         "<title>"
      << HtmlEscaped(title) << "</title>\n<style>" << kPageStyle
      << "</style>\n</head>\n<body>\n<h1>" << HtmlEscaped(title)
      << "</h1>\n<div id=\"bar\"><input id=\"filter\" type=\"search\" placeholder=\"Filter "
         "features\" aria-label=\"Filter features\"> <span id=\"legend\"></span> <span "
         "id=\"status\"></span></div>\n<ul id=\"changes\" hidden></ul>\n<div id=\"main\"><div "
         "id=\"gridbox\"><div "
         "id=\"grid\"><div class=\"head\"></div><div class=\"rows\"></div></div></div>\n<pre "
         "id=\"explanation\" hidden></pre></div>\n<h2>Contexts</h2>\n<ol "
         "id=\"contexts\"></ol>\n<script id=\"data\" type=\"application/json\">"
      << ScriptSafe(data) << "</script>\n<script>" << kPageScript
      << "</script>\n</body>\n</html>\n";
}

// The script sets --name-width and --row-width once it has measured the rows. The sizes depend on
// each other: a cell of 11px with a margin of 1px makes the 12px that the head numbers and the
// script's row width count on, and 15px plus 1px makes the 16px assumed for a row out of sight.
const char kPageStyle[] = R"css(
/* The filter and the fold hide rows by the hidden attribute, which a
   display rule of the element's own would otherwise override. */
[hidden] { display: none !important; }
body { font: 14px system-ui, sans-serif; margin: 1em; color: #202124; }
h1 { font-size: 1.2em; margin: 0 0 .5em; } h2 { font-size: 1em; }
/* One line whatever the hovered cell's context: a status that wrapped
   would push the grid down under the pointer. */
#bar { position: sticky; top: 0; background: #fff; padding: .3em 0; z-index: 2; display: flex; align-items: center; white-space: nowrap; }
#filter, #legend { flex: none; } #filter { width: 20em; }
#status { flex: 1; min-width: 0; overflow: hidden; text-overflow: ellipsis; color: #555; margin-left: 1em; }
.key { display: inline-block; width: 1em; height: 1em; vertical-align: middle; margin: 0 .2em 0 .8em; }
#main { display: flex; align-items: flex-start; gap: 1em; }
#gridbox { overflow: auto; max-height: 80vh; }
#grid { display: inline-block; }
/* Rows out of sight are neither laid out nor painted: a page of a
   thousand rows by a hundred contexts opens as fast as a small one. */
.row, .head { display: flex; white-space: nowrap; }
.row { content-visibility: auto; contain-intrinsic-size: auto var(--row-width) auto 16px; }
/* A long name is cut with an ellipsis; the fold arrow and the added or
   removed mark after it always show. */
.name { flex: none; display: flex; box-sizing: border-box; width: var(--name-width); overflow: hidden; padding-right: .6em; line-height: 16px; font-size: 13px; }
.name > * { flex: none; } .name .path { flex: 0 1 auto; min-width: 0; overflow: hidden; text-overflow: ellipsis; }
.name button { border: 0; background: none; width: 1.2em; padding: 0; cursor: pointer; font-size: 11px; }
.name .leaf { display: inline-block; width: 1.2em; }
.head .n { flex: none; width: 12px; font-size: 9px; color: #555; writing-mode: vertical-rl; height: 2.6em; text-align: right; }
.c { flex: none; width: 11px; height: 15px; margin: 0 1px 1px 0; cursor: pointer; }
.c.on, .key.on { background-color: rgb(46, 125, 50); }
.c.off, .key.off { background-color: rgb(224, 224, 224); }
.c.changed, .key.changed { background-color: rgb(255, 143, 0); }
.c.sel { outline: 2px solid #1a73e8; } .c:focus-visible:not(.sel) { outline: 2px dashed #1a73e8; }
.row.added .name::after { content: "\00a0(added)"; flex: none; color: rgb(46, 125, 50); }
.row.removed .name::after { content: "\00a0(removed)"; flex: none; color: rgb(198, 40, 40); }
#explanation { flex: 1; min-width: 30em; max-height: 80vh; overflow: auto; background: #f8f9fa; border: 1px solid #ddd; padding: .6em; margin: 0; white-space: pre-wrap; }
#contexts { font-family: monospace; font-size: 12px; }
#changes { margin: .2em 0 .6em; padding-left: 1.2em; } #changes .where { color: #555; }
)css";

// Draws the grid from the data element. Cell colours come from the
// classes on, off and changed; a click opens the cell's explain text.
const char kPageScript[] = R"js(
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
)js";

}  // namespace

// Writes the page for one document. The rows are indexes into matrix.paths and select what is
// shown. Only paths and contexts are taken from the matrix; the states are worked out anew,
// together with their reasons.
void WriteMatrixPage(const Document& document, const Matrix& matrix,
                     const std::vector<std::size_t>& rows, std::ostream& out) {
  std::vector<std::string> paths;
  for (const std::size_t row : rows) paths.push_back(matrix.paths[row]);
  // From here on a row number means a position in the tree, so the cells are computed from
  // tree.paths and not from the paths as selected.
  const TreeRows tree = InTreeOrder(paths);
  TextTable texts;
  TextTable properties;
  const DocumentCells cells(document, matrix.contexts, tree.paths, texts, properties);
  std::ostringstream data;
  data << "{\"kind\":\"matrix\",";
  // Follows the construction of the cells, which has filled both tables.
  WriteTables(matrix.contexts, texts, properties, data);
  for (std::size_t row = 0; row < tree.paths.size(); ++row) {
    std::vector<Cell> line;
    for (std::size_t column = 0; column < matrix.contexts.size(); ++column) {
      line.push_back(cells.at(row, column));
    }
    WriteRowOpening(tree, row, data);
    // The script reads s as the states, e as the explain texts and q as the properties, all by
    // column number.
    data << ",\"s\":\"" << States(line) << "\"";
    WriteCellList("e", line, &Cell::text, data);
    WriteCellList("q", line, &Cell::properties, data);
    data << "}";
  }
  // Closes the rows array that WriteTables opened and the object begun above.
  data << "]}";
  WritePage("ostra-features matrix: " + ShowName(document.source()), data.str(), out);
}

// Writes the page for two documents. It turns the report into a mask of changed contexts per path,
// picks the rows, computes the cells of both documents for the same rows and lists the changes
// above the grid. Enclosing features are rows as well, so that a changed feature is shown in its
// place.
void WriteDiffPage(const Document& before, const Document& after, const DiffReport& report,
                   std::ostream& out) {
  const std::vector<HostContext>& contexts = report.contexts;
  // The changed features and the declared features that enclose them, in
  // tree order: OLD's declared order, each of NEW's own under its parent.
  std::unordered_map<std::string, std::vector<bool>> changed;
  std::unordered_map<std::string, ChangeKind> kinds;
  for (const FeatureChange& change : report.changes) {
    std::vector<bool>& mask = changed[change.path];
    // New entries start as false. If the report holds several changes for one path, their contexts
    // add up in one mask, while the kind kept is that of the last change.
    mask.resize(contexts.size());
    for (const std::size_t context : change.contexts) mask[context] = true;
    kinds[change.path] = change.kind;
  }
  std::vector<std::string> paths;
  // Without contexts there is no first one to load with, so no rows are chosen.
  if (!contexts.empty()) {
    const HostSession old(before, contexts.front());
    const HostSession updated(after, contexts.front());
    std::unordered_set<std::string> wanted;
    for (const auto& entry : changed) {
      const std::string& path = entry.first;
      wanted.insert(path);
      // Adds every prefix that ends before a slash: "a/b/c" also brings in "a" and "a/b". Prefixes
      // that are not declared drop out below, where only declared paths become rows.
      for (std::size_t cut = path.find('/'); cut != std::string::npos;
           cut = path.find('/', cut + 1)) {
        wanted.insert(path.substr(0, cut));
      }
    }
    std::unordered_set<std::string> seen;
    for (const std::vector<std::string>* declared :
         {&old.declaredPaths(), &updated.declaredPaths()}) {
      for (const std::string& path : *declared) {
        // The test of wanted comes first, so seen holds chosen rows only, and a path that both
        // documents declare becomes one row at its first position.
        if (wanted.count(path) != 0 && seen.insert(path).second) paths.push_back(path);
      }
    }
  }
  const TreeRows tree = InTreeOrder(paths);
  TextTable texts;
  TextTable properties;
  // Both documents fill the same two tables, so a text that did not change is stored once, and the
  // old and new numbers of a row can be looked up in one place. The shared tree.paths keeps the
  // rows of both aligned.
  const DocumentCells oldCells(before, contexts, tree.paths, texts, properties);
  const DocumentCells newCells(after, contexts, tree.paths, texts, properties);
  std::ostringstream data;
  data << "{\"kind\":\"diff\",\"old\":" << JsonString(ShowName(before.source()))
       << ",\"new\":" << JsonString(ShowName(after.source())) << ",\"changes\":[";
  // The lines diff prints, above the grid.
  for (std::size_t i = 0; i < report.changes.size(); ++i) {
    const FeatureChange& change = report.changes[i];
    // Each change is a triple of path, description and contexts, which the script takes apart by
    // position.
    data << (i == 0 ? "" : ",") << "[" << JsonString(ShowName(change.path)) << ","
         << JsonString(DescribeChange(change)) << ","
         << JsonString(SummarizeContexts(contexts, change.contexts)) << "]";
  }
  data << "],";
  WriteTables(contexts, texts, properties, data);
  for (std::size_t row = 0; row < tree.paths.size(); ++row) {
    std::vector<Cell> was;
    std::vector<Cell> now;
    std::string marks;
    // A row that is here only because it encloses a changed feature has no mask, and its marks are
    // all 0.
    const auto mask = changed.find(tree.paths[row]);
    for (std::size_t column = 0; column < contexts.size(); ++column) {
      was.push_back(oldCells.at(row, column));
      now.push_back(newCells.at(row, column));
      // The mask has one entry per context, so the column number is a valid index once the row is
      // known to have one.
      marks += mask != changed.end() && mask->second[column] ? '1' : '0';
    }
    WriteRowOpening(tree, row, data);
    // o and n hold the old and new states, c the marks. The script colours a cell by c first and
    // by the new state only where nothing changed.
    data << ",\"o\":\"" << States(was) << "\",\"n\":\"" << States(now) << "\",\"c\":\"" << marks
         << "\"";
    const auto kind = kinds.find(tree.paths[row]);
    // The k member is written for added and removed features alone. The script uses its value as a
    // class of the row, and the style prints the matching mark after the name.
    if (kind != kinds.end() && kind->second == ChangeKind::kAdded) data << ",\"k\":\"added\"";
    if (kind != kinds.end() && kind->second == ChangeKind::kRemoved) data << ",\"k\":\"removed\"";
    // The text and property numbers come in pairs, old and new, because an opened cell shows both
    // explanations one below the other.
    WriteCellList("eo", was, &Cell::text, data);
    WriteCellList("en", now, &Cell::text, data);
    WriteCellList("qo", was, &Cell::properties, data);
    WriteCellList("qn", now, &Cell::properties, data);
    data << "}";
  }
  data << "]}";
  WritePage(
      "ostra-features diff: " + ShowName(before.source()) + " \u2192 " + ShowName(after.source()),
      data.str(), out);
}

}  // namespace ostra_features
