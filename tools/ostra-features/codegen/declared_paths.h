// Every feature path that generated source names: those the documents
// declare, as the library's loading walk read them, and those of the
// built-in lists, arranged as the tree of their components, and the
// reasons some of them cannot be named.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_DECLARED_PATHS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_DECLARED_PATHS_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/document.h"
#include "ostra/feature_manager.h"

namespace ostra_features {

// Where a path or a problem comes from: a document and the line of its
// feature element, or a built-in list (`source` says which, line 0).
struct PathOrigin {
  std::string source;
  unsigned line = 0;
};

// What a host developer wants to see beside a path's name.
struct PathFacts {
  bool declared = false;     // a document declares it
  bool enabledMark = false;  // enabled="1": on unless a Disable rule matches
  bool switchable = false;   // the consulted kind of rule has entries
  ostra::FeaturePropertyList properties;
  bool alwaysOn = false;      // on the built-in always-on list
  bool suppressible = false;  // on the built-in list that option bit 0 switches off
};

// One path as written, and where it was first met.
struct PathEntry {
  std::string path;
  PathFacts facts;
  PathOrigin origin;
};

// A node of the tree: one component below its parent. A node may stand
// for no path ('Tools' when only 'Tools/Ruler' is declared), one, or
// several that differ only in their '/' characters ('A//B' and 'A/B').
struct PathNode {
  std::string component;
  std::vector<PathEntry> entries;
  std::map<std::string, std::unique_ptr<PathNode>> children;  // sorted by component
  PathOrigin origin;      // where the first path at or below this node was met
  std::size_t order = 0;  // when that was, over all inputs
};

// A reason the paths cannot all be named, at its place: as check reports
// a finding, with a rule id.
struct NamingProblem {
  PathOrigin origin;
  const char* rule = "";
  std::string path;
  std::string message;
};

namespace codegen_rules {
constexpr char kDocumentsDisagree[] = "documents-disagree";
constexpr char kNameCollision[] = "name-collision";
constexpr char kUnnamableComponent[] = "unnamable-component";
constexpr char kStaleFile[] = "stale-generated-file";
}  // namespace codegen_rules

class DeclaredPaths {
 public:
  // Adds what `document` declares, read by the library's own loading walk:
  // each path's first element fixes its state, as it does for a host. A
  // path another document declared already with other facts is a problem.
  void AddDocument(const Document& document);
  // Adds the paths of the library's two built-in lists.
  void AddBuiltInLists();

  const PathNode& root() const { return root_; }
  const std::vector<NamingProblem>& problems() const { return problems_; }
  // The inputs' names, in the order they were added.
  const std::vector<std::string>& sources() const { return sources_; }

 private:
  PathEntry* Add(const std::string& path, const PathOrigin& origin);
  PathNode root_;
  std::size_t added_ = 0;
  std::vector<NamingProblem> problems_;
  std::vector<std::string> sources_;
};

// Whether the walk consults any rule of `record`'s feature element: only
// then can a host's context switch it from its default.
bool HasConsultedRule(const LoadRecords& records, const ostra::FeatureLoadRecord& record);

// The facts as the comment at a name gives them: "on by default; a
// Disable rule can switch it off; properties: mode=fuzzy".
std::string DescribeFacts(const PathFacts& facts);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_DECLARED_PATHS_H_
