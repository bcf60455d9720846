#include "compare/html_page.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <boost/property_tree/ptree.hpp>

#include "cli/text_output.h"
#include "compare/page_files.h"
#include "explain/explanation.h"
#include "model/host_session.h"
#include "model/shared_loads.h"
#include "state/decide_feature.h"
#include "state/feature_decision.h"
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
      const std::size_t piece = PieceId(std::string_view(text).substr(start, end - start));
      if (!key.empty()) key += ',';
      key += std::to_string(piece * 2 + (continues ? 1 : 0));
      continues = cutsLine;
      start = cutsLine ? end : end + 1;
    }
    return IdOf(key, texts_, textIds_);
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
  // The strings are kept where they do not move, and looked up by views
  // of them: a piece met again costs a look-up, not a copy.
  using Ids = std::unordered_map<std::string_view, std::size_t>;

  static std::size_t IdOf(std::string_view value, std::deque<std::string>& values, Ids& ids) {
    const auto found = ids.find(value);
    if (found != ids.end()) return found->second;
    values.emplace_back(value);
    ids.emplace(values.back(), values.size() - 1);
    return values.size() - 1;
  }

  // Many pieces recur in text after text ("its own rules give on", a
  // record's enabled attribute), so the pieces met last are looked up
  // first, in a table small enough to stay in the cache.
  std::size_t PieceId(std::string_view piece) {
    const auto found = recentPieces_.find(piece);
    if (found != recentPieces_.end()) return found->second;
    const std::size_t id = IdOf(piece, pieces_, pieceIds_);
    if (recentPieces_.size() >= kRecentPieces) recentPieces_.clear();
    recentPieces_.emplace(pieces_[id], id);
    return id;
  }

  static constexpr std::size_t kRecentPieces = 256;
  std::deque<std::string> pieces_;
  Ids pieceIds_;
  Ids recentPieces_;
  std::deque<std::string> texts_;
  Ids textIds_;
};

// What one cell shows: the answer, the explain text and the properties,
// the last two as numbers in the page's tables.
struct Cell {
  bool enabled = false;
  std::size_t text = 0;
  std::size_t properties = 0;
};

// `given` when it holds a load, else a recorded load of `document` made in
// `own`.
RecordedLoad& LoadWithRecords(const Document& document, RecordedLoad* given, RecordedLoad& own) {
  if (given != nullptr && given->manager != nullptr) return *given;
  own.manager = document.BuildManager(HostContext{}, &own.records);
  return own;
}

// The stored states of a load's records as the query rules read them: the
// first record of a path holds the state stored for it.
class RecordStates {
 public:
  explicit RecordStates(const LoadRecords& records) {
    for (const ostra::FeatureLoadRecord& record : records.records()) {
      if (record.stored) stored_.emplace(record.path, &record.state);
    }
  }
  const bool* Find(const ostra::HashedPath& key) const {
    const auto found = key.needsJoining ? stored_.find(key.ToString()) : stored_.find(key.text);
    return found == stored_.end() ? nullptr : found->second;
  }
  bool MayBeDisabled(const ostra::HashedPath&) const { return true; }

 private:
  std::unordered_map<std::string_view, const bool*> stored_;
};

// Explain's text of a path that an ancestor decides off names only the
// ancestor and how it was decided, so under one context every feature
// below the same ancestor has the same text, which is written once: the
// key of those cells' shared text, or empty where the text is the path's
// own. (A path the document does not declare also names the elements
// that would declare it, and is never shared.)
std::string SharedTextKey(const LoadRecords& records, const ostra::FeatureDecision& decision,
                          const ostra::FeaturePropertyList& properties, const std::string& path) {
  using ostra::DecisionLayer;
  const bool byAncestor =
      decision.layer == DecisionLayer::kAncestorSuppressed ||
      (decision.layer == DecisionLayer::kAncestorDisabled && !records.RecordsOf(path).empty());
  if (!byAncestor || !properties.empty()) return std::string();
  return std::to_string(static_cast<int>(decision.layer)) + ":" + decision.decidingPath;
}

// The cells of `paths` under every context for one document, from its one
// recorded load: for each class of contexts (SharedLoads) the records are
// answered as that class's load would have them, the query rules decide
// over their states under the class's context, and explain's own text is
// written for each context of the class.
class DocumentCells {
 public:
  DocumentCells(const Document& document, RecordedLoad& load,
                const std::vector<HostContext>& contexts, const std::vector<std::string>& paths,
                TextTable& texts, TextTable& properties)
      : cells_(paths.size(), std::vector<Cell>(contexts.size())) {
    static const boost::property_tree::ptree kNoFeatures;
    const SharedLoads loads(ConditionTextsOf(load.records), contexts);
    const RecordStates states(load.records);
    const std::vector<std::size_t> along = load.records.RecordsAlong(paths);
    const ostra::FeaturePropertyList kNone;
    // The text of a cell an ancestor decides, for each context, by the
    // deciding feature (SharedTextKey).
    std::vector<std::unordered_map<std::string, std::size_t>> sharedTexts(contexts.size());
    for (std::size_t cls = 0; cls < loads.classCount(); ++cls) {
      const std::vector<std::size_t>& members = loads.Members(cls);
      const HostContext& context = contexts[members.front()];
      // The query rules read the context's option bits and the built-in
      // lists, which a manager over no features holds.
      const ostra::FeatureManagerImpl matcher(kNoFeatures, context.platform, context.language,
                                              context.licensing, context.options);
      load.records.AnswerAs(matcher, along);
      for (std::size_t row = 0; row < paths.size(); ++row) {
        const std::string& path = paths[row];
        ostra::FeatureDecision decision;
        const ostra::FeaturePropertyList* list = &kNone;
        ostra::FeaturePropertyList noConfiguration;
        if (document.noConfiguration()) {
          decision = load.manager->ExplainFeature(path);
          load.manager->GetFeatureProperties(path, noConfiguration);
          list = &noConfiguration;
        } else {
          decision = matcher.ExplainWithStates(path, states);
          const auto& stored = load.manager->feature_properties();
          const auto found = stored.find(path);
          if (decision.enabled && found != stored.end()) list = &found->second;
        }
        const std::size_t shownProperties = properties.Add(FormatProperties(*list));
        const std::string shared = SharedTextKey(load.records, decision, *list, path);
        for (const std::size_t column : members) {
          const auto write = [&] {
            std::ostringstream text;
            WriteExplanation(document, contexts[column], load.records, decision, *list, path, text);
            return texts.Add(text.str());
          };
          std::size_t text = 0;
          if (shared.empty()) {
            text = write();
          } else {
            auto found = sharedTexts[column].find(shared);
            if (found == sharedTexts[column].end())
              found = sharedTexts[column].emplace(shared, write()).first;
            text = found->second;
          }
          cells_[row][column] = {decision.enabled, text, shownProperties};
        }
      }
    }
  }

  const Cell& at(std::size_t row, std::size_t column) const { return cells_[row][column]; }

 private:
  std::vector<std::vector<Cell>> cells_;
};

// A row's name, depth and parent (-1 for none), which the page's filter
// and fold follow.
void WriteRowOpening(const TreeRows& tree, std::size_t row, std::ostream& out) {
  out << (row == 0 ? "" : ",") << "{\"p\":" << JsonString(ShowName(tree.paths[row]))
      << ",\"d\":" << tree.depths[row] << ",\"u\":" << tree.parents[row];
}

// `json` as a script element can hold it: "</script>" cannot appear in
// it. Written out in runs, not copied: the data may hold long values.
void WriteScriptSafe(const std::string& json, std::ostream& out) {
  std::size_t start = 0;
  for (std::size_t at = json.find('<'); at != std::string::npos; at = json.find('<', start)) {
    out.write(json.data() + start, static_cast<std::streamsize>(at - start));
    out << "\\u003c";
    start = at + 1;
  }
  out.write(json.data() + start, static_cast<std::streamsize>(json.size() - start));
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
  // Each context's strings as its description names them, for the bands
  // over the grid's columns.
  out << "],\"strings\":[";
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    const HostContext& context = contexts[i];
    out << (i == 0 ? "[" : ",[") << JsonString(QuoteIfNeeded(context.platform)) << ","
        << JsonString(QuoteIfNeeded(context.language)) << ","
        << JsonString(QuoteIfNeeded(context.licensing)) << ","
        << JsonString(std::to_string(context.options)) << "]";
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
         "id=\"status\"></span></div>\n<details id=\"changes\" "
         "hidden><summary></summary><ul></ul></details>\n<div id=\"main\"><div "
         "id=\"gridbox\"><div "
         "id=\"grid\"><div class=\"head\"></div><div class=\"rows\"></div></div></div>\n<pre "
         "id=\"explanation\" hidden></pre></div>\n<script id=\"data\" "
         "type=\"application/json\">";
  WriteScriptSafe(data, out);
  out << "</script>\n<script>" << kPageScript << "</script>\n</body>\n</html>\n";
}

}  // namespace

void WriteMatrixPage(const Document& document, const Matrix& matrix,
                     const std::vector<std::size_t>& rows, std::ostream& out,
                     RecordedLoad* recorded) {
  std::vector<std::string> paths;
  for (const std::size_t row : rows) paths.push_back(matrix.paths[row]);
  const TreeRows tree = InTreeOrder(paths);
  TextTable texts;
  TextTable properties;
  RecordedLoad own;
  RecordedLoad& load = LoadWithRecords(document, recorded, own);
  const DocumentCells cells(document, load, matrix.contexts, tree.paths, texts, properties);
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

namespace {

// The renames of a report, by path: for each feature of a renamed subtree
// in NEW the path it had in OLD, the paths OLD had, and each renamed
// subtree's top in NEW with its rename.
struct RenamedPaths {
  std::unordered_map<std::string, std::string> oldPathOf;
  std::unordered_set<std::string> oldPaths;
  std::unordered_map<std::string, const SubtreeRename*> tops;
};

RenamedPaths IndexRenames(const std::vector<SubtreeRename>& renames) {
  RenamedPaths index;
  for (const SubtreeRename& rename : renames) {
    index.tops.emplace(rename.to, &rename);
    for (const std::string& rest : rename.under) {
      index.oldPathOf.emplace(rename.to + rest, rename.from + rest);
      index.oldPaths.insert(rename.from + rest);
    }
  }
  return index;
}

// The rows of the diff page: the changed features, but for the old side of
// a rename, and the declared features that enclose them, in tree order:
// OLD's declared order, each of NEW's own under its parent.
std::vector<std::string> DiffRows(const LoadRecords& before, const LoadRecords& after,
                                  const DiffReport& report, const RenamedPaths& renamed) {
  std::vector<std::string> paths;
  if (report.contexts.empty()) return paths;
  std::unordered_set<std::string> wanted;
  for (const FeatureChange& change : report.changes) {
    const std::string& path = change.path;
    if (renamed.oldPaths.count(path) != 0) continue;
    wanted.insert(path);
    for (std::size_t cut = path.find('/'); cut != std::string::npos;
         cut = path.find('/', cut + 1)) {
      wanted.insert(path.substr(0, cut));
    }
  }
  std::unordered_set<std::string> seen;
  for (const LoadRecords* records : {&before, &after}) {
    for (const std::string& path : records->DeclaredPaths()) {
      if (wanted.count(path) != 0 && seen.insert(path).second) paths.push_back(path);
    }
  }
  return paths;
}

// The lines diff prints, each with its row (-1 for none), but that a
// renamed subtree is one line at its top: [path, change, contexts, row].
void WriteChangeLines(const DiffReport& report, const RenamedPaths& renamed, const TreeRows& tree,
                      std::ostream& out) {
  std::unordered_map<std::string, std::size_t> rowOf;
  for (std::size_t row = 0; row < tree.paths.size(); ++row) rowOf.emplace(tree.paths[row], row);
  bool first = true;
  const auto line = [&](const std::string& path, const std::string& change,
                        const std::string& where) {
    const auto row = rowOf.find(path);
    out << (first ? "" : ",") << "[" << JsonString(ShowName(path)) << "," << JsonString(change)
        << "," << JsonString(where) << ","
        << (row == rowOf.end() ? std::string("-1") : std::to_string(row->second)) << "]";
    first = false;
  };
  std::vector<std::size_t> everyContext(report.contexts.size());
  for (std::size_t i = 0; i < everyContext.size(); ++i) everyContext[i] = i;
  for (std::size_t i = 0; i < report.changes.size(); ++i) {
    const FeatureChange& change = report.changes[i];
    if (renamed.oldPaths.count(change.path) != 0) continue;
    const auto top = renamed.tops.find(change.path);
    if (top != renamed.tops.end()) {
      if (i != 0 && report.changes[i - 1].path == change.path) continue;
      const std::size_t features = top->second->under.size();
      line(change.path,
           "renamed from " + ShowName(top->second->from) + " (" + std::to_string(features) +
               (features == 1 ? " feature" : " features") + "), answers unchanged",
           SummarizeContexts(report.contexts, everyContext));
    } else if (renamed.oldPathOf.count(change.path) == 0) {
      line(change.path, DescribeChange(change),
           SummarizeContexts(report.contexts, change.contexts));
    }
  }
}

}  // namespace

void WriteDiffPage(const Document& before, const Document& after, const DiffReport& report,
                   std::ostream& out, RecordedLoad* beforeRecorded, RecordedLoad* afterRecorded) {
  const std::vector<HostContext>& contexts = report.contexts;
  std::unordered_map<std::string, ChangeKind> kinds;
  for (const FeatureChange& change : report.changes) kinds[change.path] = change.kind;
  const std::vector<SubtreeRename> renames = FindRenames(report);
  const RenamedPaths renamed = IndexRenames(renames);
  RecordedLoad ownOld;
  RecordedLoad ownNew;
  RecordedLoad& oldLoad = LoadWithRecords(before, beforeRecorded, ownOld);
  RecordedLoad& newLoad = LoadWithRecords(after, afterRecorded, ownNew);
  const TreeRows tree = InTreeOrder(DiffRows(oldLoad.records, newLoad.records, report, renamed));
  // A renamed feature's old side is the feature it was.
  std::vector<std::string> oldPaths = tree.paths;
  for (std::string& path : oldPaths) {
    const auto was = renamed.oldPathOf.find(path);
    if (was != renamed.oldPathOf.end()) path = was->second;
  }
  TextTable texts;
  TextTable properties;
  const DocumentCells oldCells(before, oldLoad, contexts, oldPaths, texts, properties);
  const DocumentCells newCells(after, newLoad, contexts, tree.paths, texts, properties);
  std::ostringstream data;
  data << "{\"kind\":\"diff\",\"old\":" << JsonString(ShowName(before.source()))
       << ",\"new\":" << JsonString(ShowName(after.source())) << ",\"changes\":[";
  WriteChangeLines(report, renamed, tree, data);
  data << "],";
  WriteTables(contexts, texts, properties, data);
  for (std::size_t row = 0; row < tree.paths.size(); ++row) {
    std::vector<Cell> was;
    std::vector<Cell> now;
    // A cell is marked where a host sees a difference: a feature removed
    // while off stays off, and a rename changes no answer.
    std::string marks;
    for (std::size_t column = 0; column < contexts.size(); ++column) {
      was.push_back(oldCells.at(row, column));
      now.push_back(newCells.at(row, column));
      const bool differs = was.back().enabled != now.back().enabled ||
                           was.back().properties != now.back().properties;
      marks += differs ? '1' : '0';
    }
    WriteRowOpening(tree, row, data);
    data << ",\"o\":\"" << States(was) << "\",\"n\":\"" << States(now) << "\",\"c\":\"" << marks
         << "\"";
    const auto top = renamed.tops.find(tree.paths[row]);
    const auto kind = kinds.find(tree.paths[row]);
    if (top != renamed.tops.end()) {
      data << ",\"k\":\"renamed\",\"f\":" << JsonString(ShowName(top->second->from))
           << ",\"m\":" << top->second->under.size();
    } else if (renamed.oldPathOf.count(tree.paths[row]) != 0) {
      data << ",\"f\":" << JsonString(ShowName(oldPaths[row]));
    } else if (kind != kinds.end() && kind->second == ChangeKind::kAdded) {
      data << ",\"k\":\"added\"";
    } else if (kind != kinds.end() && kind->second == ChangeKind::kRemoved) {
      data << ",\"k\":\"removed\"";
    }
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
