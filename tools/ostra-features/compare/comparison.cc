#include "compare/comparison.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "cli/text_output.h"
#include "config/load_observer.h"
#include "model/host_session.h"
#include "model/shared_loads.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

// The paths of `first`, then those only `second` declares, each once.
std::vector<std::string> PathsOfBoth(const std::vector<std::string>& first,
                                     const std::vector<std::string>& second) {
  std::vector<std::string> paths = first;
  std::unordered_set<std::string> seen(first.begin(), first.end());
  for (const std::string& path : second) {
    if (seen.insert(path).second) paths.push_back(path);
  }
  return paths;
}

// The contexts of every class in `classes`, ascending.
std::vector<std::size_t> ContextsOfClasses(const SharedLoads& loads,
                                           const std::vector<std::size_t>& classes) {
  std::vector<std::size_t> contexts;
  for (const std::size_t cls : classes) {
    const std::vector<std::size_t>& members = loads.Members(cls);
    contexts.insert(contexts.end(), members.begin(), members.end());
  }
  std::sort(contexts.begin(), contexts.end());
  return contexts;
}

// One way a path differs under one class of contexts.
struct ClassDifference {
  std::size_t cls;
  Outcome before;
  Outcome after;
};

// The differences of one path grouped into changes, the change in most
// contexts first.
void GroupChanges(const std::string& path, ChangeKind kind,
                  const std::vector<ClassDifference>& differences, const SharedLoads& loads,
                  std::vector<FeatureChange>& changes) {
  std::vector<FeatureChange> grouped;
  std::vector<std::vector<std::size_t>> classes;
  for (const ClassDifference& difference : differences) {
    std::size_t i = 0;
    while (i < grouped.size() &&
           (grouped[i].before != difference.before || grouped[i].after != difference.after)) {
      ++i;
    }
    if (i == grouped.size()) {
      grouped.push_back({path, kind, difference.before, difference.after, {}});
      classes.emplace_back();
    }
    classes[i].push_back(difference.cls);
  }
  for (std::size_t i = 0; i < grouped.size(); ++i) {
    grouped[i].contexts = ContextsOfClasses(loads, classes[i]);
  }
  std::stable_sort(grouped.begin(), grouped.end(),
                   [](const FeatureChange& a, const FeatureChange& b) {
                     if (a.contexts.size() != b.contexts.size())
                       return a.contexts.size() > b.contexts.size();
                     return a.contexts.front() < b.contexts.front();
                   });
  for (FeatureChange& change : grouped) changes.push_back(std::move(change));
}

// The properties that differ between `before` and `after`, named by
// name: "theme=light → theme=dark", "+size=3", "-size=2". A name given
// more than once pairs its k-th value on one side with its k-th on the
// other.
std::string PropertyDelta(const ostra::FeaturePropertyList& before,
                          const ostra::FeaturePropertyList& after) {
  const auto show = [](const ostra::FeaturePropertyList& list, std::size_t i) {
    return QuoteIfNeeded(list[i].first) + "=" + QuoteIfNeeded(list[i].second);
  };
  // For each entry of `list`, the entry of `other` with the same name and
  // the same count of that name before it, or other.size().
  const auto partners = [](const ostra::FeaturePropertyList& list,
                           const ostra::FeaturePropertyList& other) {
    std::map<std::string, std::vector<std::size_t>> ofName;
    for (std::size_t j = 0; j < other.size(); ++j) ofName[other[j].first].push_back(j);
    std::map<std::string, std::size_t> seen;
    std::vector<std::size_t> found(list.size(), other.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::size_t k = seen[list[i].first]++;
      const auto same = ofName.find(list[i].first);
      if (same != ofName.end() && k < same->second.size()) found[i] = same->second[k];
    }
    return found;
  };
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  const std::vector<std::size_t> forward = partners(before, after);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::size_t j = forward[i];
    if (j == after.size()) {
      add("-" + show(before, i));
    } else if (after[j].second != before[i].second) {
      add(show(before, i) + " → " + show(after, j));
    }
  }
  const std::vector<std::size_t> backward = partners(after, before);
  for (std::size_t j = 0; j < after.size(); ++j) {
    if (backward[j] == before.size()) add("+" + show(after, j));
  }
  // Same names and values in another order.
  return text.empty() ? FormatProperties(before) + " → " + FormatProperties(after) : text;
}

// A set of contexts as a union of products: for each of the three strings
// the values it takes, or none when the set takes every value there is.
struct ContextTerm {
  std::vector<std::string> values[3];
};

std::string HostContext::*const kStrings[] = {&HostContext::platform, &HostContext::language,
                                              &HostContext::licensing};
const char* const kStringNames[] = {"platform", "language", "licensing"};

// The strings of a context after the first `from`, as one key.
std::string RestKey(const HostContext& context, std::size_t from) {
  std::string key;
  for (std::size_t i = from; i < 3; ++i) key += context.*kStrings[i] + '\0';
  return key;
}

// Describes `subset` within `universe` (both indexes into `all`), from the
// string `level` on: values of that string whose contexts in the subset
// look alike (the same rest, out of the same rest) are named together.
void DescribeTerms(const std::vector<HostContext>& all, const std::vector<std::size_t>& subset,
                   const std::vector<std::size_t>& universe, std::size_t level,
                   const ContextTerm& prefix, std::vector<ContextTerm>& terms) {
  if (level == 3 || subset.size() == universe.size()) {
    terms.push_back(prefix);
    return;
  }
  std::vector<std::string> values;
  std::map<std::string, std::vector<std::size_t>> inUniverse;
  std::map<std::string, std::vector<std::size_t>> inSubset;
  for (const std::size_t i : universe) {
    std::vector<std::size_t>& members = inUniverse[all[i].*kStrings[level]];
    if (members.empty()) values.push_back(all[i].*kStrings[level]);
    members.push_back(i);
  }
  for (const std::size_t i : subset) inSubset[all[i].*kStrings[level]].push_back(i);
  // Values grouped by the shape of their part of the subset, first seen first.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const std::string& value : values) {
    const auto found = inSubset.find(value);
    if (found == inSubset.end()) continue;
    std::string shape;
    for (const std::size_t i : inUniverse[value]) shape += RestKey(all[i], level + 1) + '\1';
    shape += '\2';
    for (const std::size_t i : found->second) shape += RestKey(all[i], level + 1) + '\1';
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& candidate) { return candidate.first == shape; });
    if (group == groups.end()) group = groups.insert(groups.end(), {shape, {}});
    group->second.push_back(value);
  }
  for (const auto& group : groups) {
    ContextTerm term = prefix;
    if (group.second.size() != values.size()) term.values[level] = group.second;
    const std::string& first = group.second.front();
    DescribeTerms(all, inSubset[first], inUniverse[first], level + 1, term, terms);
  }
}

std::string ShowTerm(const ContextTerm& term) {
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) {
    if (term.values[i].empty()) continue;
    if (!text.empty()) text += ' ';
    text += std::string(kStringNames[i]) + "=";
    for (std::size_t j = 0; j < term.values[i].size(); ++j) {
      text += (j == 0 ? "" : ",") + QuoteIfNeeded(term.values[i][j]);
    }
  }
  return text;
}

}  // namespace

std::string ShowOutcome(const Outcome& outcome) {
  std::string text = OnOff(outcome.enabled);
  if (!outcome.properties.empty()) text += " " + FormatProperties(outcome.properties);
  return text;
}

namespace {

// What a host sees before and after: "still on" when nothing changes for
// it, else "off → on".
std::string ShowHostChange(const FeatureChange& change) {
  if (change.before == change.after) return "still " + ShowOutcome(change.after);
  return ShowOutcome(change.before) + " → " + ShowOutcome(change.after);
}

}  // namespace

Matrix AnswerAll(const Document& document, const std::vector<HostContext>& contexts) {
  Matrix matrix;
  matrix.contexts = contexts;
  ClassAnswers answers(document);
  const SharedLoads loads(answers.texts(), contexts);
  answers.Answer(loads.Representatives(contexts));
  matrix.paths = answers.declaredPaths();
  matrix.answers.assign(matrix.paths.size(), std::vector<bool>(contexts.size()));
  for (std::size_t row = 0; row < matrix.paths.size(); ++row) {
    for (std::size_t column = 0; column < contexts.size(); ++column) {
      matrix.answers[row][column] = answers.IsEnabled(row, loads.ClassOf(column));
    }
  }
  return matrix;
}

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
    tree.order.push_back(row);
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

std::string NameUnderParent(const TreeRows& tree, std::size_t row) {
  const std::ptrdiff_t parent = tree.parents[row];
  if (parent < 0) return tree.paths[row];
  return tree.paths[row].substr(tree.paths[static_cast<std::size_t>(parent)].size() + 1);
}

std::size_t DiffReport::ChangedFeatures() const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    count += i == 0 || changes[i].path != changes[i - 1].path ? 1 : 0;
  }
  return count;
}

namespace {

// What a host gets for declaredPaths()[path] under a class: the stored
// properties only where the path reads enabled. (A path the document does
// not declare has no properties.)
Outcome OutcomeOf(const ClassAnswers& answers, std::size_t path, std::size_t cls) {
  const bool enabled = answers.IsEnabled(path, cls);
  return {enabled, enabled ? answers.StoredProperties(path) : ostra::FeaturePropertyList()};
}

}  // namespace

DiffReport CompareDocuments(const Document& before, const Document& after,
                            const std::vector<HostContext>& contexts) {
  DiffReport report;
  report.contexts = contexts;
  ClassAnswers old(before);
  ClassAnswers updated(after);
  ConditionTexts texts = old.texts();
  texts.Add(updated.texts());
  const SharedLoads loads(texts, contexts);
  const std::vector<HostContext> representatives = loads.Representatives(contexts);
  old.Answer(representatives);
  updated.Answer(representatives);

  const std::vector<std::string> paths = PathsOfBoth(old.declaredPaths(), updated.declaredPaths());
  std::unordered_map<std::string, std::size_t> rowBefore;
  std::unordered_map<std::string, std::size_t> rowAfter;
  for (std::size_t i = 0; i < old.declaredPaths().size(); ++i) {
    rowBefore.emplace(old.declaredPaths()[i], i);
  }
  for (std::size_t i = 0; i < updated.declaredPaths().size(); ++i) {
    rowAfter.emplace(updated.declaredPaths()[i], i);
  }
  for (const std::string& path : paths) {
    const auto was = rowBefore.find(path);
    const auto now = rowAfter.find(path);
    std::vector<ClassDifference> differences;
    if (was != rowBefore.end() && now != rowAfter.end()) {
      const bool sameLists =
          old.StoredProperties(was->second) == updated.StoredProperties(now->second);
      for (std::size_t cls = 0; cls < loads.classCount(); ++cls) {
        const bool on = old.IsEnabled(was->second, cls);
        if (on == updated.IsEnabled(now->second, cls) && (sameLists || !on)) continue;
        differences.push_back(
            {cls, OutcomeOf(old, was->second, cls), OutcomeOf(updated, now->second, cls)});
      }
    } else {
      for (std::size_t cls = 0; cls < loads.classCount(); ++cls) {
        Outcome was = rowBefore.count(path) != 0 ? OutcomeOf(old, rowBefore[path], cls)
                                                 : Outcome{old.IsEnabledAt(path, cls), {}};
        Outcome now = rowAfter.count(path) != 0 ? OutcomeOf(updated, rowAfter[path], cls)
                                                : Outcome{updated.IsEnabledAt(path, cls), {}};
        differences.push_back({cls, std::move(was), std::move(now)});
      }
    }
    if (differences.empty()) continue;
    const ChangeKind kind = was == rowBefore.end()  ? ChangeKind::kAdded
                            : now == rowAfter.end() ? ChangeKind::kRemoved
                                                    : ChangeKind::kChanged;
    GroupChanges(path, kind, differences, loads, report.changes);
  }
  return report;
}

namespace {

// The subtrees of the features `report` adds or removes (`kind`): each
// top with the paths after it of the features under it, in the report's
// order, and each feature's outcome in every context on the side that
// declares it. The tops are the paths of that kind with no enclosing path
// of that kind, or, with `everyFeature`, every path of that kind (a
// subtree moved under a new parent is added with that parent).
struct ChangedSubtrees {
  std::vector<std::string> tops;
  std::vector<std::vector<std::string>> under;
  std::unordered_map<std::string, std::vector<const Outcome*>> outcomes;
};

ChangedSubtrees SubtreesOfKind(const DiffReport& report, ChangeKind kind, bool everyFeature) {
  ChangedSubtrees subtrees;
  std::vector<std::string> paths;
  for (const FeatureChange& change : report.changes) {
    if (change.kind != kind) continue;
    std::vector<const Outcome*>& outcomes = subtrees.outcomes[change.path];
    if (outcomes.empty()) {
      outcomes.resize(report.contexts.size());
      paths.push_back(change.path);
    }
    for (const std::size_t context : change.contexts) {
      outcomes[context] = kind == ChangeKind::kAdded ? &change.after : &change.before;
    }
  }
  std::unordered_map<std::string, std::size_t> topOf;
  const auto addUnder = [&](const std::string& top, const std::string& path) {
    const auto found = topOf.emplace(top, subtrees.tops.size());
    if (found.second) {
      subtrees.tops.push_back(top);
      subtrees.under.emplace_back();
    }
    subtrees.under[found.first->second].push_back(path.substr(top.size()));
  };
  for (const std::string& path : paths) {
    bool enclosed = false;
    for (std::size_t cut = path.find('/', 1); cut != std::string::npos;
         cut = path.find('/', cut + 1)) {
      if (subtrees.outcomes.count(path.substr(0, cut)) == 0) continue;
      if (everyFeature || !enclosed) addUnder(path.substr(0, cut), path);
      enclosed = true;
    }
    if (everyFeature || !enclosed) addUnder(path, path);
  }
  return subtrees;
}

// What a subtree answers, as one key: each feature's path after the top
// and its outcome in every context; empty when a context is missing.
std::string SubtreeKey(const ChangedSubtrees& subtrees, std::size_t top) {
  std::vector<std::string> under = subtrees.under[top];
  std::sort(under.begin(), under.end());
  std::string key;
  for (const std::string& rest : under) {
    key += rest + '\0';
    for (const Outcome* outcome : subtrees.outcomes.at(subtrees.tops[top] + rest)) {
      if (outcome == nullptr) return "";
      key += outcome->enabled ? '1' : '0';
      for (const auto& property : outcome->properties) {
        key += property.first + '\0' + property.second + '\0';
      }
      key += '\1';
    }
  }
  return key;
}

std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

std::string LastNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::vector<SubtreeRename> FindRenames(const DiffReport& report) {
  const ChangedSubtrees removed = SubtreesOfKind(report, ChangeKind::kRemoved, false);
  const ChangedSubtrees added = SubtreesOfKind(report, ChangeKind::kAdded, true);
  // Only an added subtree as large as a removed one can match it.
  std::unordered_set<std::size_t> sizes;
  for (const std::vector<std::string>& under : removed.under) sizes.insert(under.size());
  std::unordered_map<std::string, std::vector<std::size_t>> addedByKey;
  for (std::size_t top = added.tops.size(); top-- > 0;) {
    if (sizes.count(added.under[top].size()) == 0) continue;
    const std::string key = SubtreeKey(added, top);
    if (!key.empty()) addedByKey[key].push_back(top);
  }
  std::vector<SubtreeRename> renames;
  for (std::size_t top = 0; top < removed.tops.size(); ++top) {
    const auto candidates = addedByKey.find(SubtreeKey(removed, top));
    if (candidates == addedByKey.end()) continue;
    std::vector<std::size_t>& left = candidates->second;
    const std::string& from = removed.tops[top];
    // Unmatched candidates are kept from the back, so the first added
    // subtree that fits is taken.
    for (auto candidate = left.rbegin(); candidate != left.rend(); ++candidate) {
      const std::string& to = added.tops[*candidate];
      const bool single = removed.under[top].size() == 1;
      if (single && ParentOf(from) != ParentOf(to) && LastNameOf(from) != LastNameOf(to)) continue;
      renames.push_back({from, to, added.under[*candidate]});
      left.erase(std::next(candidate).base());
      break;
    }
  }
  return renames;
}

std::string DescribeChange(const FeatureChange& change) {
  switch (change.kind) {
    case ChangeKind::kAdded:
      // Read as "was off, now this" unless the host had the path on before
      // it was declared (an always-on path, a document with no
      // configuration, which reads every path on).
      if (change.before.enabled) return "added, " + ShowHostChange(change);
      return "added, " + ShowOutcome(change.after);
    case ChangeKind::kRemoved:
      // Read as "was this, now off" unless the host still has it on.
      if (change.after.enabled) return "removed, " + ShowHostChange(change);
      return "removed, was " + ShowOutcome(change.before);
    case ChangeKind::kChanged:
      break;
  }
  if (change.before.enabled != change.after.enabled) {
    return ShowOutcome(change.before) + " → " + ShowOutcome(change.after);
  }
  return std::string(OnOff(change.after.enabled)) + ", " +
         PropertyDelta(change.before.properties, change.after.properties);
}

std::string SummarizeContexts(const std::vector<HostContext>& all,
                              const std::vector<std::size_t>& subset) {
  if (subset.size() == all.size()) {
    return all.size() == 1 ? "in the one context"
                           : "in all " + std::to_string(all.size()) + " contexts";
  }
  std::vector<std::size_t> universe(all.size());
  for (std::size_t i = 0; i < universe.size(); ++i) universe[i] = i;
  std::vector<ContextTerm> terms;
  DescribeTerms(all, subset, universe, 0, ContextTerm{}, terms);
  constexpr std::size_t kShownTerms = 3;
  std::string text =
      "in " + std::to_string(subset.size()) + " of " + std::to_string(all.size()) + " contexts: ";
  for (std::size_t i = 0; i < terms.size() && i < kShownTerms; ++i) {
    text += (i == 0 ? "" : "; ") + ShowTerm(terms[i]);
  }
  if (terms.size() > kShownTerms) {
    text += "; and " + std::to_string(terms.size() - kShownTerms) + " more";
  }
  return text;
}

namespace {

class FirstElements : public ostra::LoadObserver {
 public:
  explicit FirstElements(std::unordered_map<std::string, const boost::property_tree::ptree*>& found)
      : found_(found) {}
  void OnFeature(const ostra::FeatureLoadRecord& record) override {
    found_.emplace(record.path, record.element);
  }
  bool HearsDetail() const override { return false; }

 private:
  std::unordered_map<std::string, const boost::property_tree::ptree*>& found_;
};

}  // namespace

FeatureLines::FeatureLines(const Document& document) : document_(document) {
  FirstElements observer(elements_);
  if (!document.noConfiguration()) document.BuildManager(HostContext{}, &observer);
}

unsigned FeatureLines::Find(const std::string& path) const {
  const auto found = elements_.find(path);
  return found == elements_.end() ? 0 : document_.LineOf(found->second);
}

}  // namespace ostra_features
