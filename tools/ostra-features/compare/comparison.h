// What matrix and diff compute, shared by their terminal, Markdown, CSV,
// JSON and HTML forms: the answers of every context, and the changes
// between two documents grouped by feature.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_COMPARISON_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_COMPARISON_H_

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/arguments.h"
#include "model/document.h"
#include "ostra/feature_manager.h"

namespace ostra {
class FeatureManagerImpl;
}  // namespace ostra

namespace ostra_features {

// The answers of every context, one row per declared path.
struct Matrix {
  std::vector<HostContext> contexts;
  std::vector<std::string> paths;
  std::vector<std::vector<bool>> answers;  // [path][context]
};

// A document's load with the walk's reports (what explain reads), for the
// HTML pages: AnswerAll and CompareDocuments fill one when given, from the
// load they answer with, so that a page needs no load of its own.
struct RecordedLoad {
  LoadRecords records;
  std::shared_ptr<const ostra::FeatureManagerImpl> manager;
};

// The library's answers for every declared path of `document` under each
// of `contexts`, from one load (ClassAnswers); `recorded`, when given, gets
// that load's reports.
Matrix AnswerAll(const Document& document, const std::vector<HostContext>& contexts,
                 RecordedLoad* recorded = nullptr);

// Rows of features as a tree: each row's parent is the nearest enclosing
// feature that is also a row (none for a top-level row), and every row
// comes after its parent and that parent's earlier children, so a subtree
// is one run of rows. A path can come late in a list (NEW's own features
// after OLD's, or a feature declared again further down a document); an
// indented tree only reads right when the rows run in this order, and the
// HTML page's filter and fold follow the parents.
struct TreeRows {
  std::vector<std::size_t> order;  // each row's index in the list ordered
  std::vector<std::string> paths;
  std::vector<std::ptrdiff_t> parents;
  std::vector<std::size_t> depths;
};

// `paths` (each once) as a tree.
TreeRows InTreeOrder(const std::vector<std::string>& paths);

// The name a tree row shows under its parent row: the part of its path
// after the parent's, or the whole path for a top-level row.
std::string NameUnderParent(const TreeRows& tree, std::size_t row);

// A feature's answer and properties under one context.
struct Outcome {
  bool enabled = false;
  ostra::FeaturePropertyList properties;
  bool operator==(const Outcome& other) const {
    return enabled == other.enabled && properties == other.properties;
  }
  bool operator!=(const Outcome& other) const { return !(*this == other); }
};

// "on theme=dark" or "off".
std::string ShowOutcome(const Outcome& outcome);

enum class ChangeKind { kChanged, kAdded, kRemoved };

// One way a feature changes, and the contexts it changes so in. A feature
// that NEW declares and OLD does not is added, the other way round removed,
// whatever the answers; otherwise it is changed where an answer or a
// property differs.
struct FeatureChange {
  std::string path;
  ChangeKind kind = ChangeKind::kChanged;
  Outcome before;
  Outcome after;
  std::vector<std::size_t> contexts;  // indexes into DiffReport::contexts, ascending
};

class FeatureLines;

struct DiffReport {
  std::vector<HostContext> contexts;
  // Where each document declares its features, found in the loads that
  // answered.
  std::shared_ptr<const FeatureLines> beforeLines;
  std::shared_ptr<const FeatureLines> afterLines;
  // Features in the order OLD declares them, then those only NEW declares;
  // the changes of one feature together, the one in most contexts first.
  std::vector<FeatureChange> changes;
  std::size_t ChangedFeatures() const;
};

// What differs between `before` and `after` under each of `contexts`, from
// one load of each document per class of contexts.
// `beforeRecorded` and `afterRecorded`, when given, get the reports of the
// loads.
DiffReport CompareDocuments(const Document& before, const Document& after,
                            const std::vector<HostContext>& contexts,
                            RecordedLoad* beforeRecorded = nullptr,
                            RecordedLoad* afterRecorded = nullptr);

// A subtree OLD declares under one path and NEW under another: a removed
// subtree of a report and an added one with the same features under their
// tops, each answering in NEW as its namesake answered in OLD in every
// context. A single feature counts when it keeps its name or its parent:
// two unrelated features that are both off everywhere are no rename.
struct SubtreeRename {
  std::string from;                // the top of the removed subtree
  std::string to;                  // the top of the added one
  std::vector<std::string> under;  // each feature's path after the top, "" for the top itself
};

// The renames among the removed and added features of `report`, in the
// order of the removed tops' paths, each removed subtree paired with the first added one
// in path order that matches it. The search keeps a hash of each feature's
// outcomes, and compares two subtrees in full only when their hashes agree.
std::vector<SubtreeRename> FindRenames(const DiffReport& report);

// The change in words: "on → off", "on, theme=light → theme=dark",
// "added, on size=3", "removed, was off".
std::string DescribeChange(const FeatureChange& change);

// The contexts `subset` (indexes into `all`, ascending) in few words:
// "in all 8 contexts", or "in 2 of 8 contexts: platform=win64
// language=de_DE; ...", naming only the strings that narrow the set down.
std::string SummarizeContexts(const std::vector<HostContext>& all,
                              const std::vector<std::size_t>& subset);

// The line of the first Feature element of each path a document declares,
// as the loading walk reached them.
class FeatureLines {
 public:
  // From a load that reported each declared path's first element.
  FeatureLines(const Document& document, const std::vector<std::string>& paths,
               const std::vector<const boost::property_tree::ptree*>& elements);
  // 0 when the document does not declare `path`.
  unsigned Find(const std::string& path) const;

 private:
  const Document& document_;
  std::unordered_map<std::string, const boost::property_tree::ptree*> elements_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_COMPARISON_H_
