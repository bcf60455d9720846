// What `ostra-features refs` finds, from the documents and the host sources
// together: the paths hosts ask for that nothing declares, the features no
// source names, and the features whose answer never changes over the
// contexts a product ships.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_REFS_REFERENCES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_REFS_REFERENCES_H_

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "check/check_report.h"
#include "codegen/source_writers.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "refs/literal_scanner.h"

namespace ostra_features {

// The library's query functions whose path argument is a feature path: the
// C++ interface's, the C interface's and its wrapper's, and the Python and
// Node bindings' (is_enabled, isEnabled, set_enabled, setEnabled). The
// bindings' properties(), property() and explain() are left out: names so
// common would make other calls' literals read as paths; --function adds
// them.
const std::vector<std::string>& QueryFunctionNames();

struct RefsSettings {
  // The hosts the product ships; null when none are declared, and then no
  // feature is reported for answering alike everywhere.
  const DeclaredContexts* contexts = nullptr;
  std::vector<std::string> extraFunctions;  // --function
  std::vector<std::string> prefixes;        // --prefix: of the flat generated names
};

class ReferenceFinder {
 public:
  ReferenceFinder(const std::vector<const Document*>& documents, const RefsSettings& settings);
  ~ReferenceFinder();
  ReferenceFinder(const ReferenceFinder&) = delete;
  ReferenceFinder& operator=(const ReferenceFinder&) = delete;

  // Scans one host source file; `name` names it in findings. A file of no
  // language the scan reads is passed over.
  void ScanFile(const std::string& name, const std::string& text);

  // The findings: each document's (unused and always-alike features, at
  // their lines; the document's suppression comments applied), then each
  // source file's that has any (undeclared paths), in the order scanned.
  // `strict` reports suppressions that silenced nothing.
  std::vector<ReportedFile> Findings(bool strict) const;

 private:
  struct DeclaredFeature;
  void AddDocument(const Document& document, std::size_t index);
  void AddGeneratedNames(const std::string& path, std::size_t id);
  std::size_t PathId(const std::string& path);
  bool IsUsed(const std::string& path) const;
  std::vector<Finding> SameEverywhere(std::size_t document) const;

  std::vector<const Document*> documents_;
  RefsSettings settings_;
  std::deque<std::string> texts_;      // every text the tables view
  std::vector<std::string> declared_;  // paths the documents declare, for suggestions
  // The same, by the first component of each, where a suggestion is looked
  // for first: comparing with every path of a large document costs far
  // more than the scan.
  std::unordered_map<std::string, std::vector<std::string>> declaredByTop_;
  std::vector<std::string> Suggestions(const std::string& path) const;
  std::vector<unsigned char> mentioned_;                // by path id
  std::vector<std::vector<DeclaredFeature>> features_;  // by document
  ScanTables tables_;
  PathNamer namer_;
  std::vector<ReportedFile> sources_;
  // The paths named, with every ancestor, once the scans are done.
  mutable std::unique_ptr<std::unordered_set<std::string>> used_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_REFS_REFERENCES_H_
