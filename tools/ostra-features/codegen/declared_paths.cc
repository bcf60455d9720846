/*
 * Gathers feature paths from documents and the library's built-in lists into one tree keyed by
 * path component, and puts the facts about each path into words. AddDocument and AddBuiltInLists
 * both go through Add, which finds or makes a path's entry, and then fill in its facts. RunCodegen
 * adds the documents before the lists, so a path found in both keeps a document as its origin.
 * Documents that disagree do not stop the gathering: the first declaration stands and the later
 * one is recorded as a problem.
 */
#include "codegen/declared_paths.h"

#include "cli/text_output.h"
#include "codegen/generated_names.h"
#include "state/builtin_feature_lists.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

// The built-in list marks are left out: facts fresh from a document never carry them, so comparing
// them would make a listed path look like a disagreement.
bool SameDeclaration(const PathFacts& a, const PathFacts& b) {
  return a.enabledMark == b.enabledMark && a.switchable == b.switchable &&
         a.properties == b.properties;
}

std::string Where(const PathOrigin& origin) {
  return ShowName(origin.source) +
         (origin.line == 0 ? std::string() : ":" + std::to_string(origin.line));
}

}  // namespace

bool HasConsultedRule(const LoadRecords& records, const ostra::FeatureLoadRecord& record) {
  for (const ostra::ConfigEntryRecord* entry : records.EntriesOf(record.element)) {
    if (entry->consulted) return true;
  }
  return false;
}

// Makes the missing nodes on the way down and returns the entry spelled exactly like `path`: 'A/B'
// and 'A//B' share a node but get an entry each. The pointer leads into the node's vector, so use
// it before another Add can grow that vector.
PathEntry* DeclaredPaths::Add(const std::string& path, const PathOrigin& origin) {
  const std::size_t order = added_++;
  PathNode* node = &root_;
  for (const std::string& component : PathComponents(path)) {
    std::unique_ptr<PathNode>& child = node->children[component];
    if (child == nullptr) {
      child = std::make_unique<PathNode>();
      child->component = component;
      // Set only when the node is made: if 'Tools/Ruler' comes first, a later 'Tools' gets an
      // entry with its own origin, but its node keeps the origin and order of 'Tools/Ruler'.
      child->origin = origin;
      child->order = order;
    }
    node = child.get();
  }
  if (node == &root_) return nullptr;  // a path of '/' alone names nothing
  for (PathEntry& entry : node->entries) {
    if (entry.path == path) return &entry;
  }
  node->entries.push_back({path, {}, origin});
  return &node->entries.back();
}

void DeclaredPaths::AddDocument(const Document& document) {
  sources_.push_back(document.source());
  LoadRecords records;
  const std::unique_ptr<ostra::FeatureManagerImpl> manager =
      document.BuildManager(HostContext{}, &records);
  const ostra::FeatureManagerImpl::PropertyMap& properties = manager->feature_properties();
  for (const ostra::FeatureLoadRecord& record : records.records()) {
    if (!record.stored) continue;  // the first element of a path fixes its state
    PathFacts facts;
    facts.declared = true;
    facts.enabledMark = record.enabledMark;
    facts.switchable = HasConsultedRule(records, record);
    const auto listed = properties.find(record.path);
    if (listed != properties.end()) facts.properties = listed->second;
    const PathOrigin origin{document.source(), document.LineOf(record.element)};
    PathEntry* entry = Add(record.path, origin);
    if (entry == nullptr) continue;
    // No document has declared this entry yet, so its facts are replaced whole, except the list
    // marks, which must survive in case the lists were added first.
    if (!entry->facts.declared) {
      const bool alwaysOn = entry->facts.alwaysOn;
      const bool suppressible = entry->facts.suppressible;
      entry->facts = facts;
      entry->facts.alwaysOn = alwaysOn;
      entry->facts.suppressible = suppressible;
      continue;
    }
    // The entry's facts stay as they were, so a third document is compared with the first
    // declaration, not the second.
    if (!SameDeclaration(entry->facts, facts)) {
      problems_.push_back({origin, codegen_rules::kDocumentsDisagree, record.path,
                           "declared here as " + DescribeFacts(facts) + ", but " +
                               Where(entry->origin) + " declares it " +
                               DescribeFacts(entry->facts)});
    }
  }
}

void DeclaredPaths::AddBuiltInLists() {
  const PathOrigin alwaysOn{"the built-in always-on list", 0};
  for (std::size_t i = 0; i < ostra::kAlwaysOnFeaturePathCount; ++i) {
    // A std::string must not be built from a null pointer, so an empty slot is skipped before the
    // call to Add.
    if (ostra::kAlwaysOnFeaturePaths[i] == nullptr) continue;
    PathEntry* entry = Add(ostra::kAlwaysOnFeaturePaths[i], alwaysOn);
    if (entry != nullptr) entry->facts.alwaysOn = true;
  }
  const PathOrigin suppressible{"the built-in list of suppressible paths", 0};
  for (std::size_t i = 0; i < ostra::kSuppressibleFeaturePathCount; ++i) {
    if (ostra::kSuppressibleFeaturePaths[i] == nullptr) continue;
    PathEntry* entry = Add(ostra::kSuppressibleFeaturePaths[i], suppressible);
    if (entry != nullptr) entry->facts.suppressible = true;
  }
}

// Example: an always-on path declared with enabledMark and switchable false and no properties
// gives "always on (built-in list), whatever the declaration says; declared off by default; no
// rule switches it; no properties".
std::string DescribeFacts(const PathFacts& facts) {
  std::vector<std::string> parts;
  if (facts.alwaysOn) {
    parts.push_back(facts.declared ? "always on (built-in list), whatever the declaration says"
                                   : "always on (built-in list)");
  }
  if (facts.declared) {
    std::string state = facts.alwaysOn ? "declared " : "";
    if (facts.enabledMark) {
      state += facts.switchable ? "on by default; a Disable rule can switch it off"
                                : "on by default; no rule switches it";
    } else {
      state += facts.switchable ? "off by default; an Enable rule can switch it on"
                                : "off by default; no rule switches it";
    }
    parts.push_back(state);
  }
  if (facts.suppressible) {
    parts.push_back("off with the paths below it while option bit 0 is set (built-in list)");
  }
  if (!facts.properties.empty()) {
    parts.push_back("properties: " + FormatProperties(facts.properties));
  } else if (facts.declared) {
    parts.push_back("no properties");
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace ostra_features
