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
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/arguments.h"
#include "config/document_shape.h"
#include "config/load_observer.h"
#include "model/document.h"
#include "ostra/feature_manager.h"

namespace ostra {
class FeatureManagerImpl;
}  // namespace ostra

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
// (ClassAnswers answers for every class from one load.)
class SharedLoads {
 public:
  // Classes of `contexts` over the condition lists of every document in
  // `documents`; a class is named by its first context.
  SharedLoads(const std::vector<const Document*>& documents,
              const std::vector<HostContext>& contexts);
  // Classes of `contexts` over the condition lists of `texts`.
  SharedLoads(const ConditionTexts& texts, const std::vector<HostContext>& contexts);

  // One context of each class of every combination of `platforms`,
  // `languages` and `licensings` (none empty) under no option bits, in the
  // order of each class's first combination (platform varying slowest),
  // found without making the combinations: a class is one class of the
  // values of each kind. Throws UsageError when there are more than
  // kMostClasses.
  static std::vector<HostContext> ProductRepresentatives(
      const ConditionTexts& texts, const std::vector<std::string>& platforms,
      const std::vector<std::string>& languages, const std::vector<std::string>& licensings);
  static constexpr std::size_t kMostClasses = 10000;

  // The first context of each class, in class order.
  std::vector<HostContext> Representatives(const std::vector<HostContext>& contexts) const;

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

// The answers of one document under every class of contexts, from one
// load instead of one per class. The load reports every feature element
// with its config entries, and all of that but the entries' results is the
// same under any context. Each entry's conditions are then answered for
// each class by the library's entry test, from the answers of its list
// test, which is asked once for each condition text and each context
// string of its kind, not once for each combination of strings; the
// walk's rules for a feature element's state and the library's query
// rules (FeatureManagerImpl::IsEnabledWithStates) then give each class's
// stored states and answers. A path's query is asked for one class and
// its answer shared with every class whose states for the paths the query
// looked at, and whose option bits, are the same, so a query runs once or
// a few times per path, not once per class.
class ClassAnswers {
 public:
  // Loads `document` once, with reports; `alsoHearing`, when given, hears
  // the same load's reports (a caller that keeps them for explanations).
  explicit ClassAnswers(const Document& document, ostra::LoadObserver* alsoHearing = nullptr);
  ~ClassAnswers();
  ClassAnswers(const ClassAnswers&) = delete;
  ClassAnswers& operator=(const ClassAnswers&) = delete;

  // The condition texts of the entries the walk consults.
  const ConditionTexts& texts() const;
  // Works out the answers of each class; `representatives` holds one
  // context of each, in class order.
  void Answer(const std::vector<HostContext>& representatives);

  // The paths the document declares, in document order.
  const std::vector<std::string>& declaredPaths() const { return paths_; }
  // The Feature element that declares each of declaredPaths(), the first
  // one the walk reached.
  const std::vector<const boost::property_tree::ptree*>& declaredElements() const {
    return elements_;
  }
  std::size_t classCount() const { return classes_; }
  // Whether declaredPaths()[path] reads enabled under class `cls`.
  bool IsEnabled(std::size_t path, std::size_t cls) const {
    return enabled_[path * classes_ + cls] != 0;
  }
  // Whether any `path` reads enabled under class `cls`: the query rules
  // over that class's states.
  bool IsEnabledAt(const std::string& path, std::size_t cls) const;
  // The manager of the one load, under no context.
  const std::shared_ptr<const ostra::FeatureManagerImpl>& manager() const { return loaded_; }
  // The properties a host gets for declaredPaths()[path] where it reads
  // enabled (elsewhere none).
  const ostra::FeaturePropertyList& StoredProperties(std::size_t path) const;

 private:
  class Walk;
  void Query(const std::vector<HostContext>& representatives);

  std::size_t classes_ = 0;
  std::vector<std::string> paths_;
  std::vector<const boost::property_tree::ptree*> elements_;
  std::unordered_map<std::string_view, std::size_t> pathIndex_;
  // [path * classes_ + cls]: the stored state, and the answer.
  std::unique_ptr<bool[]> states_;
  std::vector<unsigned char> enabled_;
  std::unique_ptr<Walk> walk_;
  std::shared_ptr<const ostra::FeatureManagerImpl> loaded_;
  std::vector<std::unique_ptr<ostra::FeatureManagerImpl>> matchers_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_MODEL_SHARED_LOADS_H_
