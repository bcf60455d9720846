// What the reader accepts and rejects, and how names and values arrive.

#include <map>
#include <string>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::FeaturePropertyList;
using ostra_test::HostContext;
using ostra_test::kBothSources;
using ostra_test::ManagerTest;
using ostra_test::Source;

const ostra::FeatureManagerImpl& Impl() {
  return static_cast<const ostra::FeatureManagerImpl&>(*ostra::GetFeatureManager());
}

const char kExampleDocument[] = R"(<?xml version='1.0' encoding='utf-8'?>
<Features>
  <!-- comments are skipped by the reader -->
  <Feature name='QuickSearch' enabled='1'>
    <Configs>
      <Disable platform='mac-all'/>
    </Configs>
    <Properties>
      <Property name='maxResults' value='50'/>
      <Property name='mode' value='fuzzy'/>
    </Properties>
    <Features>
      <Feature name='History' enabled='1'/>
      <Feature name='Suggestions'/>
    </Features>
  </Feature>
  <Feature name='ReportViewer'>
    <Configs>
      <Enable platform='win-all' language='all'/>
    </Configs>
  </Feature>
</Features>
)";

using DocumentTest = ManagerTest;

TEST_F(DocumentTest, ExampleDocumentForWindowsAndMacHosts) {
  using States = std::map<std::string, bool>;
  struct Case {
    const char* platform;
    States states;
  };
  const Case cases[] = {
      {"win64",
       {{"QuickSearch", true},
        {"QuickSearch/History", true},
        {"QuickSearch/Suggestions", false},
        {"ReportViewer", true}}},
      {"mac64",
       {{"QuickSearch", false},
        {"QuickSearch/History", false},
        {"QuickSearch/Suggestions", false},
        {"ReportViewer", false}}},
  };
  for (const Case& c : cases) {
    for (Source source : kBothSources) {
      SCOPED_TRACE(std::string(c.platform) + ostra_test::Describe(source));
      HostContext context;
      context.platform = c.platform;
      ASSERT_EQ(InitFrom(source, kExampleDocument, context), 0);
      EXPECT_EQ(States(Impl().feature_states().begin(), Impl().feature_states().end()), c.states);
      ASSERT_EQ(Impl().feature_properties().size(), 1u);
      EXPECT_EQ(Impl().feature_properties().at("QuickSearch"),
                (FeaturePropertyList{{"maxResults", "50"}, {"mode", "fuzzy"}}));
      ostra::DeinitFeatureManager();
    }
  }
}

TEST_F(DocumentTest, DocumentsWithoutFeaturesAreValidConfigurations) {
  const char* const documents[] = {
      " ",
      "\n",
      "\xEF\xBB\xBF",
      "<!-- only a comment -->",
      "<?xml version='1.0'?>",
      "<Config><Features><Feature name='A' enabled='1'/></Features></Config>",
      "<features><Feature name='A' enabled='1'/></features>",
  };
  for (const char* document : documents) {
    for (Source source : kBothSources) {
      SCOPED_TRACE(std::string("'") + document + "'" + ostra_test::Describe(source));
      ASSERT_EQ(InitFrom(source, document), 0);
      EXPECT_FALSE(Enabled("A"));
      EXPECT_FALSE(Enabled("Anything")) << "a configuration was read, so nothing defaults on";
      ostra::DeinitFeatureManager();
    }
  }
}

TEST_F(DocumentTest, EmptyFileIsAConfigurationWithoutFeatures) {
  ASSERT_EQ(InitFromFile(""), 0);
  EXPECT_FALSE(Enabled("Anything"));
}

TEST_F(DocumentTest, MalformedDocumentsAreRejected) {
  const char* const documents[] = {
      "<Features/>trailing text",
      "text before <Features/>",
      "<Features><Feature name=A enabled='1'/></Features>",
      "<Features><Feature name 'A'/></Features>",
      "<Features><Feature name='A' enabled='1'/>",
      "<Features><Feature name='A",
      "<Features><!-- unclosed comment </Features>",
      "<Features><![CDATA[ unclosed </Features>",
      "<Features><Feature name='&#x110000;'/></Features>",
      "<Features><Feature name='&#65'/></Features>",
      "<>",
      "<Features",
  };
  for (const char* document : documents) {
    for (Source source : kBothSources) {
      SCOPED_TRACE(std::string(document) + ostra_test::Describe(source));
      EXPECT_EQ(InitFrom(source, document), ostra::kFeatureManagerErrParam);
      EXPECT_FALSE(Enabled("A")) << "no manager was left, so this is the default manager";
      ostra::DeinitFeatureManager();
    }
  }
}

TEST_F(DocumentTest, EndTagsAreNotComparedWithStartTags) {
  ASSERT_EQ(InitFromString("<Features><Feature name='A' enabled='1'></Faeture></Featuers>"), 0);
  EXPECT_TRUE(Enabled("A"));
}

TEST_F(DocumentTest, NamesArriveWithReferencesReplacedAndOtherwiseAsWritten) {
  ASSERT_EQ(InitFromString(R"(<Features>
    <Feature name='A&amp;B' enabled='1'/>
    <Feature name='caf&#233;' enabled="1"/>
    <Feature name='A&nbsp;B' enabled='1'/>
    <Feature name='&lt;&gt;&apos;&quot;&#x41;' enabled='1'/>
    <Feature name=' padded ' enabled='1'/>
    <Feature name="double" enabled="1"/>
    <Feature name='blank' enabled=' 1'/>
  </Features>)"),
            0);
  for (const char* path : {"A&B", "caf\xC3\xA9", "A&nbsp;B", "<>'\"A", " padded ", "double"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(Enabled(path));
  }
  EXPECT_FALSE(Enabled("blank")) << "' 1' is not '1'";
  EXPECT_FALSE(Enabled("padded"));
}

TEST_F(DocumentTest, StreamIsReadToItsEndWithSkipwsCleared) {
  std::istringstream stream("<Features><Feature name='A' enabled='1'/></Features>   ");
  ASSERT_TRUE(stream.flags() & std::ios::skipws);
  ASSERT_EQ(ostra::InitFeatureManager(stream, "win64", "en", "", 0), 0);
  EXPECT_FALSE(stream.flags() & std::ios::skipws);
  EXPECT_EQ(stream.rdbuf()->in_avail(), 0);
  EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
}

// Nesting is bounded before the reader sees the text, since the reader
// recurses once per element level and would overflow the stack.
std::string NestedFeatures(int featureLevels) {
  std::string text;
  for (int i = 0; i < featureLevels; ++i) text += "<Features><Feature name='f' enabled='1'>";
  for (int i = 0; i < featureLevels; ++i) text += "</Feature></Features>";
  return text;
}

std::string NestedElements(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

TEST_F(DocumentTest, NestingDeeperThan256IsRejected) {
  struct Case {
    const char* name;
    std::string document;
    int expected;
  };
  const Case cases[] = {
      {"256 elements", NestedElements(256), 0},
      {"257 elements", NestedElements(257), ostra::kFeatureManagerErrParam},
      {"128 feature levels", NestedFeatures(128), 0},  // 256 elements
      {"129 feature levels", NestedFeatures(129), ostra::kFeatureManagerErrParam},
      {"100,000 feature levels", NestedFeatures(100000), ostra::kFeatureManagerErrParam},
      {"deep inside a comment", "<Features><!--" + NestedElements(1000) + "--></Features>", 0},
  };
  for (const Case& c : cases) {
    for (Source source : kBothSources) {
      SCOPED_TRACE(std::string(c.name) + ostra_test::Describe(source));
      EXPECT_EQ(InitFrom(source, c.document), c.expected);
      ostra::DeinitFeatureManager();
    }
  }
}

TEST_F(DocumentTest, DeepestAllowedNestingLoadsEveryLevel) {
  ASSERT_EQ(InitFromString(NestedFeatures(128)), 0);
  std::string path = "f";
  for (int level = 1; level < 128; ++level) path += "/f";
  EXPECT_TRUE(Enabled(path));
  EXPECT_FALSE(Enabled(path + "/f"));
}

}  // namespace
