// What matrix and diff compute: answers from loads shared between contexts
// must be the answers of each context's own load, and the grouped diff must
// name every change and the contexts it happens in.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "compare/comparison.h"
#include "model/document.h"
#include "model/host_session.h"
#include "model/shared_loads.h"
#include "state/feature_manager_impl.h"

namespace {

using ostra_features::ChangeKind;
using ostra_features::Document;
using ostra_features::HostContext;

// Rules of every kind of list: platform families and their wildcards,
// letter case, "all", empty lists, several attributes, Enable and Disable.
constexpr char kRules[] =
    "<Features>"
    "<Feature name='A' enabled='1'><Configs><Disable platform='mac-all' language='de_DE'/>"
    "</Configs><Properties><Property name='p' value='1'/></Properties><Features>"
    "<Feature name='B'><Configs><Enable platform='win64, Linux'/><Enable licensing='PRO'/>"
    "</Configs></Feature></Features></Feature>"
    "<Feature name='C'><Configs><Enable platform='all' language='EN_us, all'/></Configs></Feature>"
    "<Feature name='D' enabled='1'><Configs><Disable platform='win-ALL'/>"
    "<Disable language=''/><Disable licensing='home' language='ja_JP'/></Configs></Feature>"
    "</Features>";

// The last list varies fastest: platform p, language l and licensing s land at index (p *
// languages.size() + l) * licensings.size() + s. Tests below rely on this order where they use an
// index or expect strings in a set sequence. Repeated strings give repeated contexts, an empty
// list in any position gives no contexts at all, and the options start at 0.
std::vector<HostContext> EveryCombination(const std::vector<std::string>& platforms,
                                          const std::vector<std::string>& languages,
                                          const std::vector<std::string>& licensings) {
  std::vector<HostContext> contexts;
  for (const std::string& platform : platforms) {
    for (const std::string& language : languages) {
      for (const std::string& licensing : licensings) {
        contexts.push_back({platform, language, licensing, 0});
      }
    }
  }
  return contexts;
}

// One AnswerAll call over 10 x 6 x 4 = 240 contexts is held against 240 separate sessions. The
// strings mix letter cases, empty values and words that also have a meaning in rules, such as
// 'win-all' and 'all', because a wrong grouping would show first there.
TEST(SharedLoads, AnswerAsEachContextsOwnLoadDoes) {
  const std::unique_ptr<Document> document = Document::FromText(kRules, "rules.xml");
  const std::vector<HostContext> contexts = EveryCombination(
      {"win64", "WIN64", "mac64", "Mac64", "macos", "linux", "Linux", "", "win-all", "all"},
      {"en_US", "EN_US", "de_DE", "ja_JP", "", "fr_FR"}, {"pro", "PRO", "home", ""});
  const ostra_features::Matrix matrix = ostra_features::AnswerAll(*document, contexts);
  // The loops below use these paths as row numbers, so a mismatch stops the test here. A nested
  // feature is named by its parent's path, '/' and its own name, and follows its parent.
  ASSERT_EQ(matrix.paths, (std::vector<std::string>{"A", "A/B", "C", "D"}));
  for (std::size_t column = 0; column < contexts.size(); ++column) {
    // The reference answer: a session loaded for this one context, with nothing shared.
    const ostra_features::HostSession own(*document, contexts[column]);
    for (std::size_t row = 0; row < matrix.paths.size(); ++row) {
      SCOPED_TRACE(matrix.paths[row] + " under " +
                   ostra_features::DescribeContext(contexts[column]));
      EXPECT_EQ(matrix.answers[row][column], own.IsEnabled(matrix.paths[row]));
    }
  }
  // Strings that no rule tells apart share a load ('macos' and 'mac64'
  // only meet 'mac-all'); those that some list answers differently do not
  // ('WIN64' is in no family, so 'win64, Linux' does not match it).
  const ostra_features::SharedLoads loads({document.get()}, contexts);
  // The comparison above would also pass if each context had a class to itself, so this line
  // checks that some sharing really takes place.
  EXPECT_LT(loads.classCount(), contexts.size());
  // Gives the first context with these two strings and licensing 'pro'. With no match it gives
  // contexts.size(), which is no valid column, so callers must pass strings from the lists above,
  // in the same letter case.
  const auto index = [&](const std::string& platform, const std::string& language) {
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      if (contexts[i].platform == platform && contexts[i].language == language &&
          contexts[i].licensing == "pro") {
        return i;
      }
    }
    return contexts.size();
  };
  EXPECT_EQ(loads.ClassOf(index("macos", "fr_FR")), loads.ClassOf(index("mac64", "fr_FR")));
  EXPECT_NE(loads.ClassOf(index("win64", "fr_FR")), loads.ClassOf(index("WIN64", "fr_FR")));
  // The one list that names ja_JP belongs to D's rule that also asks for licensing 'home', while
  // index() picks 'pro'. The classes must differ all the same: contexts are sorted by what each
  // list answers, not by the final state of the features.
  EXPECT_NE(loads.ClassOf(index("win64", "fr_FR")), loads.ClassOf(index("win64", "ja_JP")));
}

// The answers worked out for every class from one load are those of each
// context's own load, where the walk's order and the query rules matter:
// a path declared twice (the first element's state is stored, the second's
// children follow the second), a name holding '/' whose ancestor is
// declared after it, the built-in lists under option bit 0, repeated
// condition attributes, entries of both kinds, and nameless features.
TEST(ClassAnswers, AnswerAsEachContextsOwnLoadDoes) {
  const char* const documents[] = {
      "<Features><Feature name='A' enabled='1'><Configs><Disable platform='mac64'/></Configs>"
      "</Feature><Feature name='A'><Configs><Enable platform='mac64'/></Configs><Features>"
      "<Feature name='X' enabled='1'/></Features></Feature></Features>",
      "<Features><Feature name='P/Q' enabled='1'/><Feature name='P' enabled='1'><Configs>"
      "<Disable language='de_DE'/></Configs><Features><Feature name='Q'/></Features></Feature>"
      "</Features>",
      "<Features><Feature name='Startup' enabled='0'/><Feature name='OnlineServices' "
      "enabled='1'><Features><Feature name='Chat' enabled='1'/></Features></Feature><Feature "
      "name='Canvas' enabled='1'><Configs><Disable platform='win64'/></Configs><Features>"
      "<Feature name='Grid' enabled='1'/></Features></Feature></Features>",
      "<Features><Feature name='R' enabled='0'><Configs><Enable platform='mac64' "
      "language='de_DE'/><Disable platform='all'/><Enable language='ja_JP, de_DE' "
      "licensing='pro'/></Configs><Properties><Property name='k' value='v'/></Properties>"
      "</Feature><Feature name='S' enabled='yes'><Configs><Enable platform='win-all'/>"
      "</Configs></Feature></Features>",
      "<Features><Feature enabled='1'><Features><Feature name='Lost'/></Features></Feature>"
      "<Feature name='' enabled='1'/><Feature name='T' enabled='1'><Configs><Disable "
      "platform='mac64' platform='win64'/></Configs></Feature></Features>",
  };
  std::vector<HostContext> contexts =
      EveryCombination({"win64", "mac64", ""}, {"de_DE", "ja_JP"}, {"pro", ""});
  // The size is read once, before the loop, because the body appends to the same vector and a
  // fresh size() would keep the loop from ending. The 12 contexts become 24, where i and i + 12
  // differ in option bit 0 alone. Where that bit changes an answer, the two must not share a
  // class.
  for (std::size_t i = 0, count = contexts.size(); i < count; ++i) {
    contexts.push_back(contexts[i]);
    contexts.back().options = 1;
  }
  // These paths are asked for by name in each document. Some lie below a declared feature, such as
  // 'A/Y' below the A that the first document declares twice. 'Startup' is declared in the third
  // document, so there the query by name also meets a declared path.
  const std::vector<std::string> undeclared = {"Nope", "Startup", "OnlineServices/Help",
                                               "Canvas/Grid/Dots", "A/Y"};
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    const std::unique_ptr<Document> document = Document::FromText(text, "rules.xml");
    // The order of these steps matters. The object supplies the condition texts, SharedLoads sorts
    // the contexts into classes over those texts, and Answer then works on one representative
    // context per class. Queries pass the number from ClassOf, so the representatives must stand
    // in class order.
    ostra_features::ClassAnswers answers(*document);
    const ostra_features::SharedLoads loads(answers.texts(), contexts);
    answers.Answer(loads.Representatives(contexts));
    for (std::size_t column = 0; column < contexts.size(); ++column) {
      const ostra_features::HostSession own(*document, contexts[column]);
      // A row number taken from the session's paths also indexes the class answers below, so both
      // must hold the same paths in the same order before any row is compared.
      ASSERT_EQ(answers.declaredPaths(), own.declaredPaths());
      const std::size_t cls = loads.ClassOf(column);
      for (std::size_t row = 0; row < own.declaredPaths().size(); ++row) {
        const std::string& path = own.declaredPaths()[row];
        SCOPED_TRACE(path + " under " + ostra_features::DescribeContext(contexts[column]));
        EXPECT_EQ(answers.IsEnabled(row, cls), own.IsEnabled(path));
        // StoredProperties takes no class, since the stored list is the same for all of them. A
        // session hands out properties only for a feature that is on, so the empty list stands in
        // wherever the class answer is off.
        EXPECT_EQ(answers.IsEnabled(row, cls) ? answers.StoredProperties(row)
                                              : ostra::FeaturePropertyList(),
                  own.Properties(path));
      }
      for (const std::string& path : undeclared) {
        SCOPED_TRACE(path + " under " + ostra_features::DescribeContext(contexts[column]));
        // A path that is not declared has no row, so this goes through the lookup by path instead
        // of the one by row number.
        EXPECT_EQ(answers.IsEnabledAt(path, cls), own.IsEnabled(path));
      }
    }
  }
}

// check groups its declared contexts over the condition texts of the load
// it already made; matrix and diff over those of a load of their own. Both
// must meet the same texts and so sort contexts into the same classes.
TEST(SharedLoads, ClassesAreTheSameFromADocumentAndFromItsLoadRecords) {
  const std::unique_ptr<Document> document = Document::FromText(kRules, "rules.xml");
  ostra_features::LoadRecords records;
  // The records come from a load under one particular context, yet they must also hold the texts
  // of rules that do not match it. 'ja_JP' is one such text, and it is expected below although
  // this load runs under de_DE.
  document->BuildManager(HostContext{"mac64", "de_DE", "pro", 0}, &records);
  const ostra_features::ConditionTexts fromRecords = ostra_features::ConditionTextsOf(records);
  const ostra_features::ConditionTexts fromDocument = ostra_features::ConditionTextsOf(*document);
  for (const ostra::ConditionAttribute& attribute : ostra::kConditionAttributes) {
    SCOPED_TRACE(std::string(attribute.name));
    EXPECT_EQ(fromRecords.Of(attribute.list), fromDocument.Of(attribute.list));
  }
  // A list is kept as one whole text in its original letter case: 'EN_us, all' is a single entry,
  // not split at the comma. Being a set, it holds a text once however many rules carry it.
  EXPECT_EQ(fromRecords.Of(ostra::ConditionList::kLanguage),
            (std::set<std::string>{"", "EN_us, all", "de_DE", "ja_JP"}));

  const std::vector<HostContext> contexts =
      EveryCombination({"win64", "WIN64", "mac64", "macos", "linux", ""},
                       {"en_US", "de_DE", "ja_JP", ""}, {"pro", "home"});
  const ostra_features::SharedLoads byDocument({document.get()}, contexts);
  const ostra_features::SharedLoads byTexts(fromRecords, contexts);
  // With the counts equal, the loop compares class numbers, which is stricter than comparing
  // groups: both ways must also number their classes alike over these 48 contexts.
  ASSERT_EQ(byTexts.classCount(), byDocument.classCount());
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    EXPECT_EQ(byTexts.ClassOf(i), byDocument.ClassOf(i))
        << ostra_features::DescribeContext(contexts[i]);
  }
}

TEST(CompareDocuments, NamesEveryChangeWithItsContexts) {
  const std::unique_ptr<Document> before = Document::FromText(kRules, "old.xml");
  // A's Disable rule narrows to mac64, C goes, E comes, D keeps its
  // answers; A/B follows A.
  std::string changed = kRules;
  // The 18 is the length of the text taken out, and the two trailing spaces keep the document's
  // length unchanged. If kRules no longer held this text, find would give npos and replace would
  // throw std::out_of_range.
  changed.replace(changed.find("platform='mac-all'"), 18, "platform='mac64'  ");
  changed.replace(changed.find("<Feature name='C'>"), 18, "<Feature name='E'>");
  const std::unique_ptr<Document> after = Document::FromText(changed, "new.xml");
  // Six contexts, in the order mac64, macos, win64, each with de_DE and then en_US. A's old rule
  // turns it off under mac64 and macos with de_DE, the new one under mac64 with de_DE only, which
  // leaves macos with de_DE as the single context that changes.
  const std::vector<HostContext> contexts =
      EveryCombination({"mac64", "macos", "win64"}, {"de_DE", "en_US"}, {"pro"});
  const ostra_features::DiffReport report =
      ostra_features::CompareDocuments(*before, *after, contexts);

  std::vector<std::string> found;
  for (const ostra_features::FeatureChange& change : report.changes) {
    found.push_back(change.path + ": " + ostra_features::DescribeChange(change) + " " +
                    ostra_features::SummarizeContexts(contexts, change.contexts));
  }
  // A/B comes on together with A. No platform list of B matches macos, so there it is on through
  // licensing='PRO', which accepts 'pro' in another letter case. D is missing from the list
  // because its answers are the same on both sides.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "A: off → on p=1 in 1 of 6 contexts: platform=macos language=de_DE",
                       "A/B: off → on in 1 of 6 contexts: platform=macos language=de_DE",
                       "C: removed, was on in all 6 contexts",
                       "E: added, on in all 6 contexts",
                   }));
  // Each of the four paths has a single line here, so features and lines agree. A feature that
  // goes off in some contexts and on in others takes two lines.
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
    // Both sides are on, so the state itself does not change and the text is a single 'on'
    // followed by what differs in the properties. When each pair matches and only the order
    // differs, there is no single property to name, and both lists are expected in full.
    change.before = {true, c.before};
    change.after = {true, c.after};
    // The text holds neither the path nor the contexts; callers put those around it, as the
    // CompareDocuments test does.
    EXPECT_EQ(ostra_features::DescribeChange(change), c.expected);
  }
}

// 600 features, each moving from one language to the next: 1,200 lines
// of changes over 100 contexts, each in 10 of them.
std::string MovingFeatures(int shift) {
  std::string text = "<Features>";
  for (int i = 0; i < 600; ++i) {
    // Feature 9 is on for l9 with shift 0 and for l0 with shift 1, since (9 + 1) % 10 is 0. Over
    // ten platforms that is off in 10 contexts and on in 10 others, hence its two lines.
    text += "<Feature name='Feature" + std::to_string(i) + "'><Configs><Enable language='l" +
            std::to_string((i + shift) % 10) + "'/></Configs></Feature>";
  }
  return text + "</Features>";
}

TEST(DiffMarkdown, FitsInAPullRequestComment) {
  const std::string before = ::testing::TempDir() + "markdown-old.xml";
  const std::string after = ::testing::TempDir() + "markdown-new.xml";
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before
  // RunDiff opens the file. The tests use different file names and so do not overwrite each
  // other's documents.
  std::ofstream(before) << MovingFeatures(0);
  std::ofstream(after) << MovingFeatures(1);
  std::ostringstream out;
  // RunDiff is expected to return 1 when the documents differ; cutting the output short must not
  // change that.
  EXPECT_EQ(ostra_features::RunDiff(
                {before, after, "--platforms", "p0,p1,p2,p3,p4,p5,p6,p7,p8,p9", "--languages",
                 "l0,l1,l2,l3,l4,l5,l6,l7,l8,l9", "--format", "markdown"},
                out),
            1);
  const std::string comment = out.str();
  // A comment holds 65,536 characters; a byte is at most one of them.
  EXPECT_LT(comment.size(), 65536u);
  // Both notes must appear, so the size limit is met by leaving lines out and saying so. The
  // closing tag must still be written after such a cut, or the folded section would stay open.
  EXPECT_NE(comment.find("more lines; `ostra-features diff` prints them all."), std::string::npos);
  EXPECT_NE(comment.find("more changes."), std::string::npos);
  EXPECT_NE(comment.find("</details>"), std::string::npos);
}

TEST(DiffMarkdown, KeepsEveryKindOfChangeWhenItCutsTheTableShort) {
  // Far more state changes than a comment holds, declared before the one
  // property change and the one removal, and the additions last of all: a
  // table cut in document order would show the state changes alone.
  const auto document = [](bool after) {
    std::string text = "<Features>";
    for (int i = 0; i < 1500; ++i) {
      // The name is 40 characters before its number, so the 1,500 names alone take 64,890 bytes.
      // With the table's own marks around each one, the state changes cannot fit within 65,536.
      text += "<Feature name='AFeatureWhoseStateFlipsInThisPullRequest" + std::to_string(i) +
              "' enabled='" + (after ? "0" : "1") + "'/>";
    }
    text +=
        std::string("<Feature name='Props' enabled='1'><Properties><Property name='size' value='") +
        (after ? "A5" : "A4") + "'/></Properties></Feature>";
    if (!after) text += "<Feature name='Gone' enabled='1'/>";
    // The test of 'after' sits in the loop condition, so the old document gets no Added features,
    // just as the new one gets no Gone. That yields 1,500 state changes, one property change, one
    // removal and 800 additions.
    for (int i = 0; after && i < 800; ++i) {
      text += "<Feature name='Added" + std::to_string(i) + "' enabled='1'/>";
    }
    return text + "</Features>";
  };
  const std::string before = ::testing::TempDir() + "kinds-old.xml";
  const std::string after = ::testing::TempDir() + "kinds-new.xml";
  std::ofstream(before) << document(false);
  std::ofstream(after) << document(true);
  std::ostringstream out;
  ostra_features::RunDiff({before, after, "--platforms", "win64", "--format", "markdown"}, out);
  const std::string comment = out.str();
  EXPECT_LT(comment.size(), 65536u);
  // One row per kind of change. For the state changes and the additions it is the first in
  // document order, so the cut must take rows from the end of a kind and not drop a kind as a
  // whole.
  for (const char* kept : {"| `AFeatureWhoseStateFlipsInThisPullRequest0` | `on → off` |",
                           "| `Props` | `on, size=A4 → size=A5` |",
                           "| `Gone` | `removed, was on` |", "| `Added0` | `added, on` |"}) {
    SCOPED_TRACE(kept);
    EXPECT_NE(comment.find(kept), std::string::npos);
  }
  // What is left out is said, by kind.
  const std::size_t note = comment.find("more lines; `ostra-features diff` prints them all.");
  // This has to stop the test, because substr below would throw if it started at npos.
  ASSERT_NE(note, std::string::npos) << comment.substr(comment.size() - 2000);
  // Takes the rest of the note's own line, so a match further down the comment cannot count. If no
  // line break followed, the length would be huge and substr would simply stop at the end of the
  // text.
  const std::string said = comment.substr(note, comment.find('\n', note) - note);
  EXPECT_NE(said.find(" state changes"), std::string::npos) << said;
  EXPECT_NE(said.find(" added"), std::string::npos) << said;
}

TEST(DiffMarkdown, KeepsBothSidesOfARenameWhenItCutsTheTableShort) {
  // Hundreds of removals and additions come first, on both sides; the
  // renamed subtree comes last, and would read as gone, or not at all.
  const auto document = [](bool after) {
    std::string text = "<Features>";
    for (int i = 0; i < 800; ++i) {
      // The removed features are on and the added ones off, so none of these pairs answers alike
      // and none can pass for a rename. Legacy and Modern hold the same subtree with the same
      // states and are the one real pair among more than 1,600 changes.
      text += std::string("<Feature name='") + (after ? "AddedAndOff" : "RemovedWhileOn") +
              std::to_string(i) + "' enabled='" + (after ? "0" : "1") + "'/>";
    }
    return text + "<Feature name='" + (after ? "Modern" : "Legacy") +
           "' enabled='1'><Features><Feature name='A' enabled='1'/>"
           "<Feature name='B' enabled='1'/></Features></Feature></Features>";
  };
  const std::string before = ::testing::TempDir() + "rename-cut-old.xml";
  const std::string after = ::testing::TempDir() + "rename-cut-new.xml";
  std::ofstream(before) << document(false);
  std::ofstream(after) << document(true);
  std::ostringstream out;
  ostra_features::RunDiff({before, after, "--platforms", "win64", "--format", "markdown"}, out);
  const std::string comment = out.str();
  ASSERT_NE(comment.find("more lines; `ostra-features diff` prints them all."), std::string::npos);
  // The rows of the two tops are what is checked. Losing either would make the rename read as a
  // plain removal or a plain addition.
  for (const char* kept : {"| `Legacy` | `removed, was on` |", "| `Modern` | `added, on` |"}) {
    SCOPED_TRACE(kept);
    EXPECT_NE(comment.find(kept), std::string::npos);
  }
}

TEST(SummarizeContexts, NamesOnlyTheStringsThatNarrowTheSetDown) {
  // 3 x 2 x 2 = 12 contexts, with mac64 at indices 4 to 7. The last case names index 0 directly,
  // which is win64, en_US and pro by the order of the lists.
  const std::vector<HostContext> all =
      EveryCombination({"win64", "mac64", "linux"}, {"en_US", "de_DE"}, {"pro", "home"});
  // Returns the indices in ascending order, the form in which the cases pass their subsets to
  // SummarizeContexts.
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
  // A part is named only if it narrows the set. 'a product' is indices 6, 7, 10 and 11: both
  // licensings occur, so licensing is left out. 'two terms' is 0, 2, 8 and 9, which no single
  // choice of platforms, languages and licensings yields, so two terms are joined by a semicolon.
  const std::vector<Case> cases = {
      {"all", pick([](const HostContext&) { return true; }), "in all 12 contexts"},
      {"one platform", pick([](const HostContext& c) { return c.platform == "mac64"; }),
       "in 4 of 12 contexts: platform=mac64"},
      {"a product",
       pick([](const HostContext& c) { return c.platform != "win64" && c.language == "de_DE"; }),
       "in 4 of 12 contexts: platform=mac64,linux language=de_DE"},
      {"two terms", pick([](const HostContext& c) {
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
  // The first argument goes inside Tools, the second at top level after View. Tools and View are
  // the same on both sides and so never part of a change themselves.
  const auto tools = [](const std::string& inside, const std::string& after = "") {
    return "<Features><Feature name='Tools' enabled='1'><Features>" + inside +
           "</Features></Feature><Feature name='View' enabled='1'/>" + after + "</Features>";
  };
  const auto renamed = [&](const std::string& name) {
    std::string text = ruler;
    // The 7 covers the name with both its quotes. replace returns a reference to the local string,
    // but the lambda's deduced return type is a plain std::string, so the caller gets a copy.
    return text.replace(text.find("'Ruler'"), 7, "'" + name + "'");
  };
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::vector<std::string> expected;  // "from -> to: each path after the top"
  };
  // A pair needs equal paths below the top, equal answers in each context, and the same parent or
  // the same last name. That is why Old and New pair inside Tools, while Old and the top-level
  // Other do not, though both are off. In the move, Draw is new as well, so the match must be
  // found inside an added subtree. 'Tools/Ruler b' sorts between 'Tools/Ruler' and
  // 'Tools/Ruler/Grid', as a space comes before '/', so a subtree's paths need not be neighbours.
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
  // Two platforms are enough: Ruler is on under win64 and off under mac64, and the case that swaps
  // the platform in the rule turns both answers round.
  const std::vector<HostContext> contexts = EveryCombination({"win64", "mac64"}, {"en_US"}, {""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Document> before = Document::FromText(c.before, "old.xml");
    const std::unique_ptr<Document> after = Document::FromText(c.after, "new.xml");
    std::vector<std::string> found;
    for (const ostra_features::SubtreeRename& rename :
         ostra_features::FindRenames(ostra_features::CompareDocuments(*before, *after, contexts))) {
      std::string under;
      // The top itself is the empty string in this list, so a subtree with Grid reads ',/Grid' and
      // a single feature leaves nothing after the colon.
      for (std::size_t i = 0; i < rename.under.size(); ++i) {
        under += (i == 0 ? "" : ",") + rename.under[i];
      }
      found.push_back(rename.from + " -> " + rename.to + ": " + under);
    }
    // The order counts too: where two renames are expected, Ruler must come before 'Ruler b'.
    EXPECT_EQ(found, c.expected);
  }
}
