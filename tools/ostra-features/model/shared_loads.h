// Loads shared between contexts that the document cannot tell apart.
//
// The loading walk meets a host's context only through condition matching,
// and each condition list's answer depends only on the list's text and the
// one context string of its kind (the platform for a platform list, and so
// on). So two contexts whose strings give the same answer for every
// condition list the documents hold, under the same option bits, get the
// same stored states and properties: one load serves them all. matrix and
// diff over a hundred contexts then cost a few loads, not a hundred, and
// the answers are still the library's own, from a real load and real
// queries. The answers for the lists come from the library's matching code
// too, on a manager that holds each context.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_MODEL_SHARED_LOADS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_MODEL_SHARED_LOADS_H_

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "config/document_shape.h"
#include "config/load_observer.h"
#include "model/document.h"

namespace ostra_features {

// The distinct texts of the condition attributes that a document's loading
// walk evaluates, by the list each attribute holds.
class ConditionTexts {
 public:
  // Adds the text of one condition attribute the walk evaluated.
  void Add(const ostra::ConditionOutcome& condition);
  // Adds every text of `other`.
  void Add(const ConditionTexts& other);

  // The texts of the lists of `kind`, sorted.
  const std::set<std::string>& Of(ostra::ConditionList kind) const {
    return texts_[static_cast<std::size_t>(kind)];
  }

 private:
  std::set<std::string> texts_[ostra::kConditionListCount];
};
// Found with one load that reports its config entries.
ConditionTexts ConditionTextsOf(const Document& document);
// Found in what a load already reported.
ConditionTexts ConditionTextsOf(const LoadRecords& records);

// One context for each kind of host that the condition lists of `texts`
// tell apart, for comparing answers where no hosts are declared: for each
// kind of list, one string of each class of strings that answer every list
// of its kind alike, and every combination of them, options 0 (the one
// option bit that means anything switches answers off whatever the
// document says). The strings are the lists' own tokens where one stands
// for its class, else made-up ones ("other", "win-other"). Empty when
// there would be more than `limit` contexts.
std::vector<HostContext> KindsOfHost(const ConditionTexts& texts, std::size_t limit);

// The contexts of one command, sorted into classes that share a load.
class SharedLoads {
 public:
  // Classes of `contexts` over the condition lists of every document in
  // `documents`; a class is named by its first context.
  SharedLoads(const std::vector<const Document*>& documents,
              const std::vector<HostContext>& contexts);
  // Classes of `contexts` over the condition lists of `texts`.
  SharedLoads(const ConditionTexts& texts, const std::vector<HostContext>& contexts);

  std::size_t classCount() const { return members_.size(); }
  // The class of contexts[i].
  std::size_t ClassOf(std::size_t context) const { return classOf_[context]; }
  // The indexes into contexts of the members of a class, ascending; the
  // first one is the context to load the class with.
  const std::vector<std::size_t>& Members(std::size_t cls) const { return members_[cls]; }

 private:
  void Sort(const ConditionTexts& texts, const std::vector<HostContext>& contexts);

  std::vector<std::size_t> classOf_;
  std::vector<std::vector<std::size_t>> members_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_MODEL_SHARED_LOADS_H_
