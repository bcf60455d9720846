#include "compare/html_page.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "cli/text_output.h"
#include "compare/page_files.h"
#include "explain/explanation.h"
#include "model/host_session.h"
#include "model/shared_loads.h"
#include "state/feature_manager_impl.h"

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
  std::size_t Add(const std::string& text) {
    std::string key;
    std::size_t start = 0;
    bool continues = false;
    while (start < text.size()) {
      const std::size_t lineEnd = std::min(text.find('\n', start), text.size());
      const std::size_t cut = text.find("; ", start);
      const bool cutsLine = cut != std::string::npos && cut + 2 < lineEnd;
      const std::size_t end = cutsLine ? cut + 2 : lineEnd;
      const std::string piece = text.substr(start, end - start);
      const auto found = pieceIds_.emplace(piece, pieces_.size());
      if (found.second) pieces_.push_back(piece);
      key +=
          (key.empty() ? "" : ",") + std::to_string(found.first->second * 2 + (continues ? 1 : 0));
      continues = cutsLine;
      start = cutsLine ? end : end + 1;
    }
    const auto found = textIds_.emplace(key, texts_.size());
    if (found.second) texts_.push_back(key);
    return found.first->second;
  }

  void WriteJson(std::ostream& out) const {
    out << "\"lines\":[";
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      out << (i == 0 ? "" : ",") << JsonString(pieces_[i]);
    }
    out << "],\"texts\":[";
    for (std::size_t i = 0; i < texts_.size(); ++i)
      out << (i == 0 ? "[" : ",[") << texts_[i] << "]";
    out << "]";
  }

 private:
  std::vector<std::string> pieces_;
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
  DocumentCells(const Document& document, const std::vector<HostContext>& contexts,
                const std::vector<std::string>& paths, TextTable& texts, TextTable& properties)
      : cells_(paths.size(), std::vector<Cell>(contexts.size())) {
    const SharedLoads loads({&document}, contexts);
    for (std::size_t cls = 0; cls < loads.classCount(); ++cls) {
      const std::vector<std::size_t>& members = loads.Members(cls);
      LoadRecords records;
      const std::unique_ptr<ostra::FeatureManagerImpl> manager =
          document.BuildManager(contexts[members.front()], &records);
      for (std::size_t row = 0; row < paths.size(); ++row) {
        const std::string& path = paths[row];
        ostra::FeaturePropertyList list;
        manager->GetFeatureProperties(path, list);
        const std::size_t shownProperties = properties.Add(FormatProperties(list));
        const bool enabled = manager->IsFeatureEnabled(path);
        for (const std::size_t column : members) {
          std::ostringstream text;
          WriteExplanation(document, contexts[column], records, *manager, path, text);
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
  std::vector<std::string> paths;
  std::vector<std::ptrdiff_t> parents;
  std::vector<std::size_t> depths;
};

TreeRows InTreeOrder(const std::vector<std::string>& paths) {
  std::unordered_map<std::string, std::size_t> rowOf;
  for (std::size_t row = 0; row < paths.size(); ++row) rowOf.emplace(paths[row], row);
  std::vector<std::vector<std::size_t>> children(paths.size());
  std::vector<std::size_t> roots;
  for (std::size_t row = 0; row < paths.size(); ++row) {
    const std::string& path = paths[row];
    bool enclosed = false;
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
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.emplace_back(*root, -1);
  while (!pending.empty()) {
    const std::size_t row = pending.back().first;
    const std::ptrdiff_t parent = pending.back().second;
    pending.pop_back();
    placed[row] = tree.paths.size();
    tree.paths.push_back(paths[row]);
    tree.parents.push_back(parent);
    tree.depths.push_back(parent < 0 ? 0 : tree.depths[static_cast<std::size_t>(parent)] + 1);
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

void WriteCellList(const char* name, const std::vector<Cell>& cells, std::size_t Cell::*member,
                   std::ostream& out) {
  out << ",\"" << name << "\":[";
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i == 0 ? "" : ",") << cells[i].*member;
  out << "]";
}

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

void WritePage(const std::string& title, const std::string& data, std::ostream& out) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src '"
      << kPageScriptDigest << "'\">\n<title>" << HtmlEscaped(title) << "</title>\n<style>"
      << kPageStyle << "</style>\n</head>\n<body>\n<h1>" << HtmlEscaped(title)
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

}  // namespace

void WriteMatrixPage(const Document& document, const Matrix& matrix,
                     const std::vector<std::size_t>& rows, std::ostream& out) {
  std::vector<std::string> paths;
  for (const std::size_t row : rows) paths.push_back(matrix.paths[row]);
  const TreeRows tree = InTreeOrder(paths);
  TextTable texts;
  TextTable properties;
  const DocumentCells cells(document, matrix.contexts, tree.paths, texts, properties);
  std::ostringstream data;
  data << "{\"kind\":\"matrix\",";
  WriteTables(matrix.contexts, texts, properties, data);
  for (std::size_t row = 0; row < tree.paths.size(); ++row) {
    std::vector<Cell> line;
    for (std::size_t column = 0; column < matrix.contexts.size(); ++column) {
      line.push_back(cells.at(row, column));
    }
    WriteRowOpening(tree, row, data);
    data << ",\"s\":\"" << States(line) << "\"";
    WriteCellList("e", line, &Cell::text, data);
    WriteCellList("q", line, &Cell::properties, data);
    data << "}";
  }
  data << "]}";
  WritePage("ostra-features matrix: " + ShowName(document.source()), data.str(), out);
}

void WriteDiffPage(const Document& before, const Document& after, const DiffReport& report,
                   std::ostream& out) {
  const std::vector<HostContext>& contexts = report.contexts;
  // The changed features and the declared features that enclose them, in
  // tree order: OLD's declared order, each of NEW's own under its parent.
  std::unordered_map<std::string, std::vector<bool>> changed;
  std::unordered_map<std::string, ChangeKind> kinds;
  for (const FeatureChange& change : report.changes) {
    std::vector<bool>& mask = changed[change.path];
    mask.resize(contexts.size());
    for (const std::size_t context : change.contexts) mask[context] = true;
    kinds[change.path] = change.kind;
  }
  std::vector<std::string> paths;
  if (!contexts.empty()) {
    const HostSession old(before, contexts.front());
    const HostSession updated(after, contexts.front());
    std::unordered_set<std::string> wanted;
    for (const auto& entry : changed) {
      const std::string& path = entry.first;
      wanted.insert(path);
      for (std::size_t cut = path.find('/'); cut != std::string::npos;
           cut = path.find('/', cut + 1)) {
        wanted.insert(path.substr(0, cut));
      }
    }
    std::unordered_set<std::string> seen;
    for (const std::vector<std::string>* declared :
         {&old.declaredPaths(), &updated.declaredPaths()}) {
      for (const std::string& path : *declared) {
        if (wanted.count(path) != 0 && seen.insert(path).second) paths.push_back(path);
      }
    }
  }
  const TreeRows tree = InTreeOrder(paths);
  TextTable texts;
  TextTable properties;
  const DocumentCells oldCells(before, contexts, tree.paths, texts, properties);
  const DocumentCells newCells(after, contexts, tree.paths, texts, properties);
  std::ostringstream data;
  data << "{\"kind\":\"diff\",\"old\":" << JsonString(ShowName(before.source()))
       << ",\"new\":" << JsonString(ShowName(after.source())) << ",\"changes\":[";
  // The lines diff prints, above the grid.
  for (std::size_t i = 0; i < report.changes.size(); ++i) {
    const FeatureChange& change = report.changes[i];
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
    const auto mask = changed.find(tree.paths[row]);
    for (std::size_t column = 0; column < contexts.size(); ++column) {
      was.push_back(oldCells.at(row, column));
      now.push_back(newCells.at(row, column));
      marks += mask != changed.end() && mask->second[column] ? '1' : '0';
    }
    WriteRowOpening(tree, row, data);
    data << ",\"o\":\"" << States(was) << "\",\"n\":\"" << States(now) << "\",\"c\":\"" << marks
         << "\"";
    const auto kind = kinds.find(tree.paths[row]);
    if (kind != kinds.end() && kind->second == ChangeKind::kAdded) data << ",\"k\":\"added\"";
    if (kind != kinds.end() && kind->second == ChangeKind::kRemoved) data << ",\"k\":\"removed\"";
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
