// What matrix and diff compute: the grouped changes between two documents,
// each named with the contexts it happens in, and renamed subtrees.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "host_answers.h"
#include "model/document.h"

namespace {

using ostra_features::ChangeKind;
using ostra_features::Document;
using ostra_features::HostContext;
using ostra_test::EveryCombination;
using ostra_test::kRules;

// Compares small documents and checks which features change under which contexts, how a change and
// a set of contexts are worded, and which removed and added subtrees count as one rename. Results
// are turned into strings and compared as whole lists, so their order counts too. The changes in
// CompareDocuments' report go to DescribeChange and SummarizeContexts, the report itself to
// FindRenames. A set of contexts is a list of indices, so SummarizeContexts must get the same
// vector the comparison ran over.
TEST(CompareDocuments, NamesEveryChangeWithItsContexts) {
  const std::unique_ptr<Document> before = Document::FromText(kRules, "old.xml");
  // A's Disable rule narrows to mac64, C goes, E comes, D keeps its
  // answers; A/B follows A.
  std::string changed = kRules;
  // 18 is the length of the text replaced, quotes included. If kRules loses that text, find gives
  // npos and replace throws std::out_of_range.
  changed.replace(changed.find("platform='mac-all'"), 18, "platform='mac64'  ");
  changed.replace(changed.find("<Feature name='C'>"), 18, "<Feature name='E'>");
  const std::unique_ptr<Document> after = Document::FromText(changed, "new.xml");
  // Six contexts, with platform varying slowest. A's old rule turns it off under mac64 and macos
  // with de_DE, the new one under mac64 alone, so only macos with de_DE, index 2, changes.
  const std::vector<HostContext> contexts =
      EveryCombination({"mac64", "macos", "win64"}, {"de_DE", "en_US"}, {"pro"});
  const ostra_features::DiffReport report =
      ostra_features::CompareDocuments(*before, *after, contexts);

  std::vector<std::string> found;
  for (const ostra_features::FeatureChange& change : report.changes) {
    found.push_back(change.path + ": " + ostra_features::DescribeChange(change) + " " +
                    ostra_features::SummarizeContexts(contexts, change.contexts));
  }
  // A/B is on under macos only because its list 'PRO' matches 'pro'. Licensing has a single value
  // here, so no summary names it.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "A: off → on p=1 in 1 of 6 contexts: platform=macos language=de_DE",
                       "A/B: off → on in 1 of 6 contexts: platform=macos language=de_DE",
                       "C: removed, was on in all 6 contexts",
                       "E: added, on in all 6 contexts",
                   }));
  EXPECT_EQ(report.ChangedFeatures(), 4u);
}

TEST(DescribeChange, NamesThePropertiesThatDiffer) {
  struct Case {
    const char* name;
    ostra::FeaturePropertyList before;
    ostra::FeaturePropertyList after;
    std::string expected;
  };
  // A name given twice pairs its first value with the first, its second
  // with the second.
  const std::vector<Case> cases = {
      {"a value", {{"x", "1"}}, {{"x", "2"}}, "on, x=1 → x=2"},
      {"a name gone and one come", {{"x", "1"}}, {{"y", "1"}}, "on, -x=1, +y=1"},
      {"the second of a repeated name",
       {{"x", "1"}, {"x", "2"}},
       {{"x", "1"}, {"x", "3"}},
       "on, x=2 → x=3"},
      {"a repeat gone", {{"x", "1"}, {"x", "2"}}, {{"x", "1"}}, "on, -x=2"},
      {"a repeat come", {{"x", "1"}}, {{"x", "1"}, {"x", "2"}}, "on, +x=2"},
      {"the same in another order",
       {{"a", "1"}, {"b", "2"}},
       {{"b", "2"}, {"a", "1"}},
       "on, a=1 b=2 → b=2 a=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ostra_features::FeatureChange change;
    change.path = "A";
    // Both sides are on, so each expected text opens with a plain "on" and only the properties can
    // differ.
    change.before = {true, c.before};
    change.after = {true, c.after};
    EXPECT_EQ(ostra_features::DescribeChange(change), c.expected);
  }
}

TEST(SummarizeContexts, NamesOnlyTheStringsThatNarrowTheSetDown) {
  // Twelve contexts with platform varying slowest: win64 has indices 0 to 3, mac64 4 to 7, linux 8
  // to 11.
  const std::vector<HostContext> all =
      EveryCombination({"win64", "mac64", "linux"}, {"en_US", "de_DE"}, {"pro", "home"});
  const auto pick = [&](auto wanted) {
    std::vector<std::size_t> subset;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (wanted(all[i])) subset.push_back(i);
    }
    return subset;
  };
  struct Case {
    const char* name;
    std::vector<std::size_t> subset;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"all", pick([](const HostContext&) { return true; }), "in all 12 contexts"},
      {"one platform", pick([](const HostContext& c) { return c.platform == "mac64"; }),
       "in 4 of 12 contexts: platform=mac64"},
      {"a product",
       pick([](const HostContext& c) { return c.platform != "win64" && c.language == "de_DE"; }),
       "in 4 of 12 contexts: platform=mac64,linux language=de_DE"},
      {"two terms", pick([](const HostContext& c) {
         // The first half picks indices 0 and 2, the second 8 and 9. No single choice of strings
         // for each list gives just these four, so the summary needs two terms.
         return (c.platform == "win64" && c.licensing == "pro") ||
                (c.platform == "linux" && c.language == "en_US");
       }),
       "in 4 of 12 contexts: platform=win64 licensing=pro; platform=linux language=en_US"},
      {"a single context", {0}, "in 1 of 12 contexts: platform=win64 language=en_US licensing=pro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ostra_features::SummarizeContexts(all, c.subset), c.expected);
  }
}

}  // namespace

TEST(FindRenames, PairsARemovedAndAnAddedSubtreeThatAnswerAlike) {
  const std::string ruler =
      "<Feature name='Ruler' enabled='1'><Configs><Disable platform='mac64'/></Configs>"
      "<Features><Feature name='Grid' enabled='1'/></Features></Feature>";
  // The first argument goes inside Tools, the second behind View at the top level, so a case can
  // put a subtree under another parent.
  const auto tools = [](const std::string& inside, const std::string& after = "") {
    return "<Features><Feature name='Tools' enabled='1'><Features>" + inside +
           "</Features></Feature><Feature name='View' enabled='1'/>" + after + "</Features>";
  };
  // Replaces the name with its quotes, 7 characters, in a copy of ruler. The lambda returns by
  // value, so the reference replace gives to the local text does not outlive it.
  const auto renamed = [&](const std::string& name) {
    std::string text = ruler;
    return text.replace(text.find("'Ruler'"), 7, "'" + name + "'");
  };
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::vector<std::string> expected;  // "from -> to: each path after the top"
  };
  // Where a pair is expected, the parent or the last name stays the same; the last case changes
  // both and expects none. 'Ruler b' is there because a space sorts before '/': Tools/Ruler b
  // falls between Tools/Ruler and Tools/Ruler/Grid, so a subtree's paths need not be neighbours in
  // sorted order.
  const std::vector<Case> cases = {
      {"a subtree renamed in place",
       tools(ruler),
       tools(renamed("Measure")),
       {"Tools/Ruler -> Tools/Measure: ,/Grid"}},
      {"a subtree moved under another parent",
       tools(ruler),
       tools("", "<Feature name='Draw' enabled='1'><Features>" + ruler + "</Features></Feature>"),
       {"Tools/Ruler -> Draw/Ruler: ,/Grid"}},
      {"an answer that changes on the way",
       tools(ruler),
       tools(renamed("Measure").replace(renamed("Measure").find("mac64"), 5, "win64")),
       {}},
      {"a feature more under the new top",
       tools(ruler),
       tools(renamed("Measure").replace(renamed("Measure").find("</Features>"), 0,
                                        "<Feature name='Snap'/>")),
       {}},
      {"a feature renamed beside its old name",
       tools("<Feature name='Old'/>"),
       tools("<Feature name='New'/>"),
       {"Tools/Old -> Tools/New: "}},
      {"a sibling whose name sorts inside the subtree's paths",
       tools(ruler + "<Feature name='Ruler b'/>"),
       tools(renamed("Measure") + "<Feature name='Measure b'/>"),
       {"Tools/Ruler -> Tools/Measure: ,/Grid", "Tools/Ruler b -> Tools/Measure b: "}},
      {"two unrelated features, both off",
       tools("<Feature name='Old'/>"),
       tools("", "<Feature name='Other'/>"),
       {}},
  };
  // Ruler is on under win64 and off under mac64. Moving its Disable rule to win64 swaps the two
  // answers, which is enough to undo the pairing.
  const std::vector<HostContext> contexts = EveryCombination({"win64", "mac64"}, {"en_US"}, {""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Document> before = Document::FromText(c.before, "old.xml");
    const std::unique_ptr<Document> after = Document::FromText(c.after, "new.xml");
    std::vector<std::string> found;
    for (const ostra_features::SubtreeRename& rename :
         ostra_features::FindRenames(ostra_features::CompareDocuments(*before, *after, contexts))) {
      std::string under;
      // The entry for the subtree's top is an empty string, so "" and "/Grid" join to ",/Grid".
      for (std::size_t i = 0; i < rename.under.size(); ++i) {
        under += (i == 0 ? "" : ",") + rename.under[i];
      }
      found.push_back(rename.from + " -> " + rename.to + ": " + under);
    }
    EXPECT_EQ(found, c.expected);
  }
}
