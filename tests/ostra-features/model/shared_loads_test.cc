// The kinds of host that stand for every context a document's conditions
// can tell apart, the loads they share, and the answers worked out once
// for each class of contexts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "host_answers.h"
#include "model/document.h"
#include "model/host_session.h"
#include "model/shared_loads.h"
#include "state/feature_manager_impl.h"

namespace {

using ostra_features::Document;
using ostra_features::HostContext;
using ostra_test::EveryCombination;
using ostra_test::kRules;

// Checks that contexts can be sorted into classes and answered once for each class without
// changing an answer. The reference is a HostSession built for one context alone; AnswerAll and
// ClassAnswers have to agree with it for each path and context tried. SharedLoads forms the
// classes from the condition texts of a document, and ClassOf maps a context's index to its class.
// KindsOfHost goes the other way and makes up hosts from the texts, which are checked against the
// library's own list matching.
TEST(SharedLoads, AnswerAsEachContextsOwnLoadDoes) {
  const std::unique_ptr<Document> document = Document::FromText(kRules, "rules.xml");
  // 10 platforms, 6 languages and 4 licensings make 240 contexts, with letter-case variants, empty
  // strings and the wildcard words themselves used as host strings.
  const std::vector<HostContext> contexts = EveryCombination(
      {"win64", "WIN64", "mac64", "Mac64", "macos", "linux", "Linux", "", "win-all", "all"},
      {"en_US", "EN_US", "de_DE", "ja_JP", "", "fr_FR"}, {"pro", "PRO", "home", ""});
  const ostra_features::Matrix matrix = ostra_features::AnswerAll(*document, contexts);
  ASSERT_EQ(matrix.paths, (std::vector<std::string>{"A", "A/B", "C", "D"}));
  for (std::size_t column = 0; column < contexts.size(); ++column) {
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
  EXPECT_LT(loads.classCount(), contexts.size());
  // Licensing is held at "pro" so that a pair below differs in one string only. The strings asked
  // for have to stay in the lists above: a miss gives contexts.size(), which is no valid index for
  // ClassOf.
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
  // These two differ although kRules names 'ja_JP' only beside licensing='home' and the hosts here
  // are 'pro'. Classes follow how each list matches a string, not whether the whole rule applies,
  // so they can be finer than the answers need.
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
  // The count is taken once, before the vector grows; testing against the current size would never
  // end. The 12 contexts become 24, where i and i + 12 differ only in options.
  for (std::size_t i = 0, count = contexts.size(); i < count; ++i) {
    contexts.push_back(contexts[i]);
    contexts.back().options = 1;
  }
  // Asked of each document in turn, so a path may be declared in one of them: the third declares
  // 'Startup'. The others include paths below a declared feature, such as 'A/Y' in the first, and
  // 'Nope', which has no declared ancestor.
  const std::vector<std::string> undeclared = {"Nope", "Startup", "OnlineServices/Help",
                                               "Canvas/Grid/Dots", "A/Y"};
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    const std::unique_ptr<Document> document = Document::FromText(text, "rules.xml");
    // The order matters: the classes are formed from the texts that answers collected, and only
    // then can it work out one answer for each class. The class numbers from loads index those
    // answers below, so Representatives has to come from the same loads.
    ostra_features::ClassAnswers answers(*document);
    const ostra_features::SharedLoads loads(answers.texts(), contexts);
    answers.Answer(loads.Representatives(contexts));
    for (std::size_t column = 0; column < contexts.size(); ++column) {
      const ostra_features::HostSession own(*document, contexts[column]);
      // The rows of answers are looked up with positions in own's path list, so both lists must
      // agree in content and order before any row is compared.
      ASSERT_EQ(answers.declaredPaths(), own.declaredPaths());
      const std::size_t cls = loads.ClassOf(column);
      for (std::size_t row = 0; row < own.declaredPaths().size(); ++row) {
        const std::string& path = own.declaredPaths()[row];
        SCOPED_TRACE(path + " under " + ostra_features::DescribeContext(contexts[column]));
        EXPECT_EQ(answers.IsEnabled(row, cls), own.IsEnabled(path));
        // StoredProperties takes no class: it gives what is stored for the path whether the
        // feature is on or off. A host gets properties only from a feature that is on, so the
        // expected list is empty where R, which stores k=v, is off.
        EXPECT_EQ(answers.IsEnabled(row, cls) ? answers.StoredProperties(row)
                                              : ostra::FeaturePropertyList(),
                  own.Properties(path));
      }
      for (const std::string& path : undeclared) {
        SCOPED_TRACE(path + " under " + ostra_features::DescribeContext(contexts[column]));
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
  // Only the records are wanted, so the manager is dropped. A is off under this context, as its
  // Disable rule names mac-all with de_DE, which means the texts must agree even when the feature
  // around A/B is off.
  document->BuildManager(HostContext{"mac64", "de_DE", "pro", 0}, &records);
  const ostra_features::ConditionTexts fromRecords = ostra_features::ConditionTextsOf(records);
  const ostra_features::ConditionTexts fromDocument = ostra_features::ConditionTextsOf(*document);
  for (const ostra::ConditionAttribute& attribute : ostra::kConditionAttributes) {
    SCOPED_TRACE(std::string(attribute.name));
    EXPECT_EQ(fromRecords.Of(attribute.list), fromDocument.Of(attribute.list));
  }
  // A list is kept whole and as written: "EN_us, all" is one entry, neither split at the comma nor
  // changed in case.
  EXPECT_EQ(fromRecords.Of(ostra::ConditionList::kLanguage),
            (std::set<std::string>{"", "EN_us, all", "de_DE", "ja_JP"}));

  const std::vector<HostContext> contexts =
      EveryCombination({"win64", "WIN64", "mac64", "macos", "linux", ""},
                       {"en_US", "de_DE", "ja_JP", ""}, {"pro", "home"});
  const ostra_features::SharedLoads byDocument({document.get()}, contexts);
  const ostra_features::SharedLoads byTexts(fromRecords, contexts);
  ASSERT_EQ(byTexts.classCount(), byDocument.classCount());
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    // This compares class numbers, not just the grouping, so both ways must also number the
    // classes alike.
    EXPECT_EQ(byTexts.ClassOf(i), byDocument.ClassOf(i))
        << ostra_features::DescribeContext(contexts[i]);
  }
}

TEST(KindsOfHost, StandsForEveryStringAConditionCanTellApart) {
  const std::unique_ptr<ostra_features::Document> document = ostra_features::Document::FromText(
      "<Features><Feature name='A' enabled='0'><Configs>"
      "<Enable platform='win-all' language='de_DE'/><Enable platform='macWIN'/><Enable "
      "platform='mac-all'/>"
      "<Enable platform='win64' language='EN_us' licensing='pro'/>"
      "<Enable platform='all' licensing='other'/></Configs></Feature></Features>",
      "kinds.xml");
  const ostra_features::ConditionTexts texts = ostra_features::ConditionTextsOf(*document);
  const std::vector<ostra_features::HostContext> kinds = ostra_features::KindsOfHost(texts, 4096);
  // An empty result is also what exceeding the limit gives, so this shows that 4096 was enough.
  ASSERT_FALSE(kinds.empty());
  // Gives one bool for each text of the list, telling whether the value matches it. The manager
  // has an empty tree and the value in all three places, so kind alone decides which string is
  // tested. Two strings with equal keys cannot be told apart by any text of that list.
  const auto answers = [&](ostra::ConditionList kind, const std::string& value) {
    const boost::property_tree::ptree none;
    const ostra::FeatureManagerImpl matcher(none, value, value, value, 0);
    std::vector<bool> key;
    for (const std::string& text : texts.Of(kind)) key.push_back(matcher.ListMatches(kind, text));
    return key;
  };
  const ostra::ConditionList lists[] = {ostra::ConditionList::kPlatform,
                                        ostra::ConditionList::kLanguage,
                                        ostra::ConditionList::kLicensing};
  // Each of the 22 values is tried as platform, language and licensing, 66 checks in all, so each
  // list also meets strings that were meant for another.
  for (const char* value :
       {"",      "win64",   "WIN64",   "Win64", "macwin", "MACwin", "macWIN", "winmac",
        "linux", "mac-all", "win-all", "win32", "mac64",  "de_DE",  "DE_de",  "en_us",
        "pro",   "PRO",     "home",    "other", "ALL",    "all"}) {
    for (const ostra::ConditionList kind : lists) {
      SCOPED_TRACE(std::string(value) + " as list " + std::to_string(static_cast<int>(kind)));
      const std::vector<bool> wanted = answers(kind, value);
      // A host need not hold the value itself, only a string with the same key. Each list is
      // looked at on its own here.
      EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const auto& host) {
        const std::string& held = kind == ostra::ConditionList::kPlatform   ? host.platform
                                  : kind == ostra::ConditionList::kLanguage ? host.language
                                                                            : host.licensing;
        return answers(kind, held) == wanted;
      }));
    }
  }
  // More than the limit: none.
  EXPECT_TRUE(ostra_features::KindsOfHost(texts, 3).empty());
}

}  // namespace
