#include "compare/comparison.h"

#include <algorithm>
#include <cstdint>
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

Matrix AnswerAll(const Document& document, const std::vector<HostContext>& contexts,
                 RecordedLoad* recorded) {
  Matrix matrix;
  matrix.contexts = contexts;
  ClassAnswers answers(document, recorded != nullptr ? &recorded->records : nullptr);
  if (recorded != nullptr) recorded->manager = answers.manager();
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
                            const std::vector<HostContext>& contexts, RecordedLoad* beforeRecorded,
                            RecordedLoad* afterRecorded) {
  DiffReport report;
  report.contexts = contexts;
  ClassAnswers old(before, beforeRecorded != nullptr ? &beforeRecorded->records : nullptr);
  ClassAnswers updated(after, afterRecorded != nullptr ? &afterRecorded->records : nullptr);
  if (beforeRecorded != nullptr) beforeRecorded->manager = old.manager();
  if (afterRecorded != nullptr) afterRecorded->manager = updated.manager();
  ConditionTexts texts = old.texts();
  texts.Add(updated.texts());
  const SharedLoads loads(texts, contexts);
  const std::vector<HostContext> representatives = loads.Representatives(contexts);
  old.Answer(representatives);
  updated.Answer(representatives);
  report.beforeLines =
      std::make_shared<FeatureLines>(before, old.declaredPaths(), old.declaredElements());
  report.afterLines =
      std::make_shared<FeatureLines>(after, updated.declaredPaths(), updated.declaredElements());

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

// The features a report adds or removes (one kind), each with its changes,
// sorted by path: a subtree is then one run of paths. Only a hash of each
// feature's outcomes is kept, so a search over many features holds little
// more than the report.
class ChangedFeatures {
 public:
  ChangedFeatures(const DiffReport& report, ChangeKind kind)
      : kind_(kind), contextCount_(report.contexts.size()) {
    std::unordered_map<std::string, std::size_t> indexOf;
    for (const FeatureChange& change : report.changes) {
      if (change.kind != kind) continue;
      const auto found = indexOf.emplace(change.path, features_.size());
      if (found.second) features_.push_back({change.path, {}, 0, false});
      features_[found.first->second].changes.push_back(&change);
    }
    std::sort(features_.begin(), features_.end(),
              [](const Feature& a, const Feature& b) { return a.path < b.path; });
    std::vector<const Outcome*> outcomes;
    for (Feature& feature : features_) {
      feature.complete = OutcomesOf(feature, outcomes);
      if (feature.complete) feature.hash = HashOutcomes(outcomes);
    }
  }

  std::size_t size() const { return features_.size(); }
  const std::string& path(std::size_t i) const { return features_[i].path; }

  // The index of `path`, or size().
  std::size_t Find(const std::string& path) const {
    const auto found = std::lower_bound(
        features_.begin(), features_.end(), path,
        [](const Feature& feature, const std::string& p) { return feature.path < p; });
    return found != features_.end() && found->path == path
               ? static_cast<std::size_t>(found - features_.begin())
               : features_.size();
  }

  // The features of the subtree at `top`: the top, then those under it in
  // path order (one run of the sorted paths, though not always next to the
  // top: "A b" sorts between "A" and "A/x").
  std::vector<std::size_t> Subtree(std::size_t top) const {
    const std::string prefix = features_[top].path + "/";
    std::vector<std::size_t> members{top};
    const auto first = std::lower_bound(
        features_.begin(), features_.end(), prefix,
        [](const Feature& feature, const std::string& p) { return feature.path < p; });
    for (auto i = first; i != features_.end() && i->path.compare(0, prefix.size(), prefix) == 0;
         ++i) {
      members.push_back(static_cast<std::size_t>(i - features_.begin()));
    }
    return members;
  }

  // Whether no feature of this kind encloses `path`.
  bool IsTop(const std::string& path) const {
    for (std::size_t cut = path.find('/', 1); cut != std::string::npos;
         cut = path.find('/', cut + 1)) {
      if (Find(path.substr(0, cut)) != features_.size()) return false;
    }
    return true;
  }

  // A hash of what a subtree answers, from each feature's path under the
  // top and its outcomes; 0 when a context is missing.
  std::uint64_t SubtreeHash(const std::vector<std::size_t>& members) const {
    const std::size_t topLength = features_[members.front()].path.size();
    std::uint64_t hash = Fnv(std::to_string(members.size()));
    for (const std::size_t i : members) {
      if (!features_[i].complete) return 0;
      hash = Mixed(Fnv(features_[i].path.substr(topLength), hash) ^ features_[i].hash);
    }
    return hash == 0 ? 1 : hash;
  }

  // Whether two subtrees (this one's `members`, `other`'s `theirs`) hold
  // the same paths under their tops, answering alike in every context.
  bool SameSubtree(const std::vector<std::size_t>& members, const ChangedFeatures& other,
                   const std::vector<std::size_t>& theirs) const {
    if (members.size() != theirs.size()) return false;
    const std::size_t topLength = features_[members.front()].path.size();
    const std::size_t otherTopLength = other.features_[theirs.front()].path.size();
    std::vector<const Outcome*> mine;
    std::vector<const Outcome*> others;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const Feature& a = features_[members[k]];
      const Feature& b = other.features_[theirs[k]];
      if (a.path.compare(topLength, std::string::npos, b.path, otherTopLength) != 0) return false;
      if (!OutcomesOf(a, mine) || !other.OutcomesOf(b, others)) return false;
      for (std::size_t c = 0; c < mine.size(); ++c) {
        if (*mine[c] != *others[c]) return false;
      }
    }
    return true;
  }

 private:
  struct Feature {
    std::string path;
    std::vector<const FeatureChange*> changes;
    std::uint64_t hash;
    bool complete;  // an outcome in every context
  };

  // The outcome in each context on the side that declares the feature.
  bool OutcomesOf(const Feature& feature, std::vector<const Outcome*>& outcomes) const {
    outcomes.assign(contextCount_, nullptr);
    for (const FeatureChange* change : feature.changes) {
      for (const std::size_t context : change->contexts) {
        outcomes[context] = kind_ == ChangeKind::kAdded ? &change->after : &change->before;
      }
    }
    return std::find(outcomes.begin(), outcomes.end(), nullptr) == outcomes.end();
  }

  static std::uint64_t Fnv(const std::string& text, std::uint64_t hash = 14695981039346656037ull) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
  }

  static std::uint64_t Mixed(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
  }

  static std::uint64_t HashOutcomes(const std::vector<const Outcome*>& outcomes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const Outcome* outcome : outcomes) {
      hash = Fnv(outcome->enabled ? "1" : "0", hash);
      for (const auto& property : outcome->properties) {
        hash = Fnv(property.first + '\0' + property.second + '\0', hash);
      }
      hash = Fnv("\1", hash);
    }
    return hash;
  }

  ChangeKind kind_;
  std::size_t contextCount_;
  std::vector<Feature> features_;
};

std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

std::string LastNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Added subtrees waiting for a removed one, by a key, in path order, and
// the first of them not yet known to be taken.
struct Candidates {
  std::vector<std::size_t> tops;
  std::size_t next = 0;
};
using Waiting = std::unordered_map<std::string, Candidates>;

std::string HashKey(std::uint64_t hash, const std::string& more) {
  return std::to_string(hash) + '\0' + more;
}

}  // namespace

std::vector<SubtreeRename> FindRenames(const DiffReport& report) {
  const ChangedFeatures removed(report, ChangeKind::kRemoved);
  const ChangedFeatures added(report, ChangeKind::kAdded);
  // Every added feature tops a subtree that may be a removed one moved
  // (with its new parent added too); a single feature is looked up by its
  // parent and by its name, a larger subtree by its hash alone (which
  // holds its size).
  Waiting bySubtree;
  Waiting byParent;
  Waiting byName;
  std::vector<std::vector<std::size_t>> subtrees(added.size());
  for (std::size_t top = 0; top < added.size(); ++top) {
    subtrees[top] = added.Subtree(top);
    const std::uint64_t hash = added.SubtreeHash(subtrees[top]);
    if (hash == 0) continue;
    const std::string& path = added.path(top);
    if (subtrees[top].size() == 1) {
      byParent[HashKey(hash, ParentOf(path))].tops.push_back(top);
      byName[HashKey(hash, LastNameOf(path))].tops.push_back(top);
    } else {
      bySubtree[HashKey(hash, "")].tops.push_back(top);
    }
  }
  std::vector<bool> taken(added.size());
  // Taken candidates are dropped from the front, so that many removed
  // features of one key do not each walk past them again.
  const auto match = [&](Waiting& waiting, const std::string& key,
                         const std::vector<std::size_t>& members) -> std::size_t {
    const auto found = waiting.find(key);
    if (found == waiting.end()) return added.size();
    Candidates& candidates = found->second;
    while (candidates.next < candidates.tops.size() && taken[candidates.tops[candidates.next]]) {
      ++candidates.next;
    }
    for (std::size_t k = candidates.next; k < candidates.tops.size(); ++k) {
      const std::vector<std::size_t>& theirs = subtrees[candidates.tops[k]];
      const bool free =
          std::none_of(theirs.begin(), theirs.end(), [&](std::size_t i) { return taken[i]; });
      if (free && removed.SameSubtree(members, added, theirs)) return candidates.tops[k];
    }
    return added.size();
  };
  std::vector<SubtreeRename> renames;
  for (std::size_t top = 0; top < removed.size(); ++top) {
    const std::string& from = removed.path(top);
    if (!removed.IsTop(from)) continue;
    const std::vector<std::size_t> members = removed.Subtree(top);
    const std::uint64_t hash = removed.SubtreeHash(members);
    if (hash == 0) continue;
    std::size_t to = added.size();
    if (members.size() == 1) {
      to = match(byParent, HashKey(hash, ParentOf(from)), members);
      if (to == added.size()) to = match(byName, HashKey(hash, LastNameOf(from)), members);
    } else {
      to = match(bySubtree, HashKey(hash, ""), members);
    }
    if (to == added.size()) continue;
    SubtreeRename rename{from, added.path(to), {}};
    for (const std::size_t i : subtrees[to]) {
      taken[i] = true;
      rename.under.push_back(added.path(i).substr(rename.to.size()));
    }
    renames.push_back(std::move(rename));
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

FeatureLines::FeatureLines(const Document& document, const std::vector<std::string>& paths,
                           const std::vector<const boost::property_tree::ptree*>& elements)
    : document_(document) {
  for (std::size_t i = 0; i < paths.size() && i < elements.size(); ++i) {
    elements_.emplace(paths[i], elements[i]);
  }
}

unsigned FeatureLines::Find(const std::string& path) const {
  const auto found = elements_.find(path);
  return found == elements_.end() ? 0 : document_.LineOf(found->second);
}

}  // namespace ostra_features
