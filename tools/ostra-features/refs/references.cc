#include "refs/references.h"

#include <algorithm>
#include <unordered_map>

#include "check/suppressions.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "codegen/declared_paths.h"
#include "codegen/generated_names.h"
#include "codegen/source_writers.h"
#include "model/shared_loads.h"
#include "state/builtin_feature_lists.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {

struct ReferenceFinder::DeclaredFeature {
  std::string path;
  // The element that fixes its state; its place is found only for a
  // finding, since the line map of a large document costs a good part of a
  // load and most features get none.
  const boost::property_tree::ptree* element = nullptr;
  PathFacts facts;
};

namespace {

bool IsAlwaysOnListed(const std::string& path) {
  for (std::size_t i = 0; i < ostra::kAlwaysOnFeaturePathCount; ++i) {
    if (ostra::kAlwaysOnFeaturePaths[i] != nullptr && path == ostra::kAlwaysOnFeaturePaths[i]) {
      return true;
    }
  }
  return false;
}

// The paths whose queries consult `path`'s state: the path and each of the
// paths it is below.
std::vector<std::string> PathAndAncestors(const std::string& path) {
  std::vector<std::string> paths{path};
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (slash != 0) paths.push_back(path.substr(0, slash));
  }
  return paths;
}

// The first component of `path`, as the walk names a top-level feature.
std::string TopOf(const std::string& path) {
  const std::vector<std::string> components = PathComponents(path);
  return components.empty() ? std::string() : components.front();
}

bool ComesFirst(const Finding& a, const Finding& b) {
  if (a.position.line != b.position.line) return a.position.line < b.position.line;
  return a.position.column < b.position.column;
}

// Why a feature answers `answer` in every context, from the library's
// explanation of it under one of them and what the document says of it.
std::string WhyAlike(bool answer, const ostra::FeatureDecision& decision, const PathFacts& facts) {
  using ostra::DecisionLayer;
  if (decision.layer == DecisionLayer::kAlwaysOn) {
    return "the library's built-in always-on list holds it";
  }
  if (decision.layer == DecisionLayer::kAncestorDisabled) {
    return "the feature it is below, " + Quoted(decision.decidingPath) + ", is stored off";
  }
  const char* kind = facts.enabledMark ? "Disable" : "Enable";
  const std::string mark = facts.enabledMark ? "enabled=\"1\"" : "no enabled=\"1\"";
  if (!facts.switchable) return mark + " and no " + std::string(kind) + " entry";
  if (answer == facts.enabledMark) {
    return mark + ", and none of its " + std::string(kind) + " entries matches any of them";
  }
  return mark + ", but its " + std::string(kind) + " entries match every one of them";
}

}  // namespace

const std::vector<std::string>& QueryFunctionNames() {
  static const std::vector<std::string> kNames = {
      // The C++ interface and the C interface's C++ wrapper.
      "IsFeatureEnabled", "GetFeatureProperties", "SetFeatureEnabled", "ExplainFeature",
      "TryExplainFeature", "TryGetFeatureProperties", "TrySetFeatureEnabled",
      // The C interface.
      "ostra_is_feature_enabled", "ostra_get_feature_properties", "ostra_set_feature_enabled",
      "ostra_explain_feature", "ostra_manager_is_feature_enabled",
      "ostra_manager_is_feature_enabled_n", "ostra_manager_get_feature_properties",
      "ostra_manager_get_feature_properties_n", "ostra_manager_get_feature_property",
      "ostra_manager_set_feature_enabled", "ostra_manager_set_feature_enabled_n",
      "ostra_manager_explain_feature", "ostra_manager_explain_feature_n",
      // The Python and Node bindings.
      "is_enabled", "set_enabled", "isEnabled", "setEnabled"};
  return kNames;
}

ReferenceFinder::ReferenceFinder(const std::vector<const Document*>& documents,
                                 const RefsSettings& settings)
    : documents_(documents), settings_(settings) {
  for (const std::string& name : QueryFunctionNames()) {
    tables_.queryFunctions.insert(texts_.emplace_back(name));
  }
  for (const std::string& name : settings_.extraFunctions) {
    tables_.queryFunctions.insert(texts_.emplace_back(name));
  }
  features_.resize(documents_.size());
  for (std::size_t i = 0; i < documents_.size(); ++i) AddDocument(*documents_[i], i);
  for (std::size_t i = 0; i < ostra::kAlwaysOnFeaturePathCount; ++i) {
    if (ostra::kAlwaysOnFeaturePaths[i] != nullptr) PathId(ostra::kAlwaysOnFeaturePaths[i]);
  }
  for (std::size_t i = 0; i < ostra::kSuppressibleFeaturePathCount; ++i) {
    if (ostra::kSuppressibleFeaturePaths[i] != nullptr) PathId(ostra::kSuppressibleFeaturePaths[i]);
  }
  tables_.Prepare();
}

ReferenceFinder::~ReferenceFinder() = default;

// The paths as the library's loading walk reads them, each with the place
// of the element that fixes its state, as a host's load would.
void ReferenceFinder::AddDocument(const Document& document, std::size_t index) {
  LoadRecords records;
  const std::unique_ptr<ostra::FeatureManagerImpl> manager =
      document.BuildManager(HostContext{}, &records);
  for (const ostra::FeatureLoadRecord& record : records.records()) {
    if (!record.stored) continue;
    DeclaredFeature feature;
    feature.path = record.path;
    feature.element = record.element;
    feature.facts.declared = true;
    feature.facts.enabledMark = record.enabledMark;
    feature.facts.switchable = HasConsultedRule(records, record);
    if (tables_.paths.count(record.path) == 0) {
      declared_.push_back(record.path);
      declaredByTop_[TopOf(record.path)].push_back(record.path);
    }
    PathId(record.path);
    features_[index].push_back(std::move(feature));
  }
}

std::size_t ReferenceFinder::PathId(const std::string& path) {
  const auto found = tables_.paths.find(path);
  if (found != tables_.paths.end()) return found->second;
  const std::size_t id = mentioned_.size();
  tables_.paths.emplace(texts_.emplace_back(path), id);
  mentioned_.push_back(0);
  AddGeneratedNames(path, id);
  return id;
}

// The names codegen gives the path with id `id`, in C++ and in the flat
// languages, with each prefix they may be written with; a path whose
// components give no name has none.
void ReferenceFinder::AddGeneratedNames(const std::string& path, std::size_t id) {
  // "::Tools::kRuler": the part below any outer namespace.
  const GeneratedPathNames names = namer_.NamesOf(path);
  if (names.cpp.size() <= 2) return;  // a component gives no name
  tables_.cppNames.emplace(texts_.emplace_back(names.cpp.substr(2)), id);
  // The flat languages' names are one name behind their prefixes.
  const std::string& flat = names.flat;
  WriterSettings settings;
  settings.language = Language::kC;
  tables_.flatNames.emplace(texts_.emplace_back(flat), id);
  tables_.flatNames.emplace(texts_.emplace_back(NamePrefix(settings) + flat), id);
  for (const std::string& prefix : settings_.prefixes) {
    tables_.flatNames.emplace(texts_.emplace_back(prefix + flat), id);
  }
}

void ReferenceFinder::ScanFile(const std::string& name, const std::string& text) {
  const SourceLanguage language = LanguageOfFile(name);
  if (language == SourceLanguage::kNone) return;
  used_.reset();
  ScanResult result = ScanSource(text, language, tables_);
  for (const std::size_t id : result.mentioned) mentioned_[id] = 1;
  if (result.unknown.empty()) return;
  ReportedFile file;
  file.source = name;
  for (UnknownPath& unknown : result.unknown) {
    std::string message =
        "asked for here, but no configuration declares it and no built-in list holds it, so it "
        "reads off";
    const std::vector<std::string> nearest = Suggestions(unknown.path);
    for (std::size_t i = 0; i < nearest.size(); ++i) {
      message += (i == 0 ? "; did you mean " : " or ") + Quoted(nearest[i]);
    }
    if (!nearest.empty()) message += "?";
    file.findings.push_back(
        {unknown.position, rules::kUndeclaredPath, std::move(unknown.path), std::move(message)});
  }
  sources_.push_back(std::move(file));
}

// The declared paths nearest to `path`: among those under its own first
// component when any is near, else among all.
std::vector<std::string> ReferenceFinder::Suggestions(const std::string& path) const {
  const auto group = declaredByTop_.find(TopOf(path));
  if (group != declaredByTop_.end()) {
    std::vector<std::string> nearest = NearestDeclaredPaths(path, group->second);
    if (!nearest.empty()) return nearest;
  }
  return NearestDeclaredPaths(path, declared_);
}

bool ReferenceFinder::IsUsed(const std::string& path) const {
  if (!used_) {
    used_ = std::make_unique<std::unordered_set<std::string>>();
    for (const auto& entry : tables_.paths) {
      if (mentioned_[entry.second] == 0) continue;
      for (std::string& consulted : PathAndAncestors(std::string(entry.first))) {
        used_->insert(std::move(consulted));
      }
    }
  }
  return used_->count(path) != 0;
}

// The features of a document that read the same in every declared context:
// the answers of each class of contexts from one load, as matrix has them.
// Of features that are off everywhere, only those not below another such
// one: the ones inside it are off because it is.
std::vector<Finding> ReferenceFinder::SameEverywhere(std::size_t index) const {
  if (settings_.contexts == nullptr) return {};
  const Document& document = *documents_[index];
  const DeclaredContexts& declared = *settings_.contexts;
  const std::vector<std::string> empty{""};
  const auto orEmpty =
      [&](const std::vector<std::string>& list) -> const std::vector<std::string>& {
    return list.empty() ? empty : list;
  };
  ClassAnswers answers(document);
  const std::vector<HostContext> representatives = SharedLoads::ProductRepresentatives(
      answers.texts(), orEmpty(declared.platforms), orEmpty(declared.languages),
      orEmpty(declared.licensings));
  answers.Answer(representatives);
  const std::size_t contexts = orEmpty(declared.platforms).size() *
                               orEmpty(declared.languages).size() *
                               orEmpty(declared.licensings).size();
  std::unordered_map<std::string, std::size_t> rowOf;
  const std::vector<std::string>& paths = answers.declaredPaths();
  for (std::size_t row = 0; row < paths.size(); ++row) rowOf.emplace(paths[row], row);
  const auto alike = [&](std::size_t row, bool& answer) {
    answer = answers.IsEnabled(row, 0);
    for (std::size_t cls = 1; cls < answers.classCount(); ++cls) {
      if (answers.IsEnabled(row, cls) != answer) return false;
    }
    return true;
  };
  const auto offEverywhere = [&](const std::string& path) {
    const auto row = rowOf.find(path);
    bool answer = false;
    return row != rowOf.end() && alike(row->second, answer) && !answer;
  };
  std::unique_ptr<ostra::FeatureManagerImpl> explainer;
  std::vector<Finding> findings;
  for (const DeclaredFeature& feature : features_[index]) {
    const auto row = rowOf.find(feature.path);
    bool answer = false;
    if (row == rowOf.end() || !alike(row->second, answer)) continue;
    const std::vector<std::string> above = PathAndAncestors(feature.path);
    if (!answer && std::any_of(above.begin() + 1, above.end(), offEverywhere)) continue;
    if (!explainer) explainer = document.BuildManager(representatives.front());
    const ostra::FeatureDecision decision = explainer->ExplainFeature(feature.path);
    PathFacts facts = feature.facts;
    facts.alwaysOn = IsAlwaysOnListed(feature.path);
    findings.push_back({document.lines().PositionOf(feature.element), rules::kSameEverywhere,
                        feature.path,
                        std::string(answer ? "on" : "off") + " in all " + std::to_string(contexts) +
                            (contexts == 1 ? " context" : " contexts") + " of the contexts file (" +
                            WhyAlike(answer, decision, facts) + "): a candidate for removal"});
  }
  return findings;
}

std::vector<ReportedFile> ReferenceFinder::Findings(bool strict) const {
  std::vector<ReportedFile> files;
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    ReportedFile file;
    file.source = documents_[i]->source();
    for (const DeclaredFeature& feature : features_[i]) {
      if (IsUsed(feature.path)) continue;
      file.findings.push_back(
          {documents_[i]->lines().PositionOf(feature.element), rules::kUnusedFeature, feature.path,
           "declared here, but no host source names it, by a literal or a generated name"});
    }
    const std::vector<Finding> alike = SameEverywhere(i);
    file.findings.insert(file.findings.end(), alike.begin(), alike.end());
    ApplySuppressions(documents_[i]->text(), strict, file.findings, "refs");
    std::stable_sort(file.findings.begin(), file.findings.end(), ComesFirst);
    files.push_back(std::move(file));
  }
  files.insert(files.end(), sources_.begin(), sources_.end());
  return files;
}

}  // namespace ostra_features
