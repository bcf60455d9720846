// The example document, and how names and values arrive.

#include <map>
#include <string>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::FeaturePropertyList;
using ostra_test::HostContext;
using ostra_test::kBothSources;
using ostra_test::ManagerImpl;
using ostra_test::ManagerTest;
using ostra_test::Source;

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
      EXPECT_EQ(
          States(ManagerImpl().feature_states().begin(), ManagerImpl().feature_states().end()),
          c.states);
      ASSERT_EQ(ManagerImpl().feature_properties().size(), 1u);
      EXPECT_EQ(ManagerImpl().feature_properties().at("QuickSearch"),
                (FeaturePropertyList{{"maxResults", "50"}, {"mode", "fuzzy"}}));
      ostra::DeinitFeatureManager();
    }
  }
}

// How references arrive is in the reader's table beside the bad-input
// corpus; here, that nothing else is done to a value.
TEST_F(DocumentTest, NamesArriveAsWritten) {
  ASSERT_EQ(InitFromString(R"(<Features>
    <Feature name=' padded ' enabled='1'/>
    <Feature name="double" enabled="1"/>
    <Feature name='blank' enabled=' 1'/>
  </Features>)"),
            0);
  EXPECT_TRUE(Enabled(" padded "));
  EXPECT_TRUE(Enabled("double"));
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

// The deepest nesting the reader is allowed (which documents it rejects is
// in the reader's table beside the bad-input corpus).
std::string NestedFeatures(int featureLevels) {
  std::string text;
  for (int i = 0; i < featureLevels; ++i) text += "<Features><Feature name='f' enabled='1'>";
  for (int i = 0; i < featureLevels; ++i) text += "</Feature></Features>";
  return text;
}

TEST_F(DocumentTest, DeepestAllowedNestingLoadsEveryLevel) {
  ASSERT_EQ(InitFromString(NestedFeatures(128)), 0);
  std::string path = "f";
  for (int level = 1; level < 128; ++level) path += "/f";
  EXPECT_TRUE(Enabled(path));
  EXPECT_FALSE(Enabled(path + "/f"));
}

}  // namespace
