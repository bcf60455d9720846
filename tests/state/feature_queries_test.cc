// IsFeatureEnabled, SetFeatureEnabled and GetFeatureProperties.

#include <string>
#include <vector>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::FeaturePropertyList;
using ostra_test::HostContext;
using ostra_test::ManagerTest;

// 'Tools' true, 'Tools/Ruler' true with ('unit', 'mm'), 'Tools/Ruler/Snap'
// true, 'Print' false and 'Print/Duplex' false.
const char kToolsAndPrint[] = R"(
<Features>
  <Feature name='Tools' enabled='1'>
    <Features>
      <Feature name='Ruler' enabled='1'>
        <Properties><Property name='unit' value='mm'/></Properties>
        <Features><Feature name='Snap' enabled='1'/></Features>
      </Feature>
    </Features>
  </Feature>
  <Feature name='Print'>
    <Features><Feature name='Duplex' enabled='1'/></Features>
  </Feature>
</Features>)";

using QueriesTest = ManagerTest;

// The steps run against one manager and build on each other's changes, so their order matters.
TEST_F(QueriesTest, WorkedExampleStepByStep) {
  ASSERT_EQ(InitFromString(kToolsAndPrint), 0);
  ostra::IFeatureManager& m = Manager();

  EXPECT_TRUE(m.IsFeatureEnabled("Tools/Ruler/Snap"));                          // 1
  // 'Tools' is true, but 'Tools/Grid/Dots' has no entry of its own, and an enabled ancestor does
  // not make up for that.
  EXPECT_FALSE(m.IsFeatureEnabled("Tools/Grid/Dots"));                          // 2
  EXPECT_EQ(Properties("Tools/Ruler"), (FeaturePropertyList{{"unit", "mm"}}));  // 3
  // Only the 'Tools/Ruler' entry turns false. 'Snap' keeps its true entry and is blocked by its
  // ancestor, and the stored ('unit', 'mm') is withheld, not deleted.
  m.SetFeatureEnabled("Tools/Ruler", false);                                    // 4
  EXPECT_TRUE(m.IsFeatureEnabled("Tools"));
  EXPECT_FALSE(m.IsFeatureEnabled("Tools/Ruler/Snap"));  // 5
  EXPECT_TRUE(Properties("Tools/Ruler").empty());        // 6
  // Enabling a path also sets its ancestors: 'Print' and 'Print/Duplex' were false and both become
  // true.
  m.SetFeatureEnabled("Print/Duplex/Booklet", true);     // 7
  EXPECT_TRUE(m.IsFeatureEnabled("Print"));
  EXPECT_TRUE(m.IsFeatureEnabled("Print/Duplex/Booklet"));
  EXPECT_TRUE(m.IsFeatureEnabled("Print/Duplex"));    // 8
  EXPECT_FALSE(m.IsFeatureEnabled("Print/Duplex/"));  // 9
  // Sets 'Tools/Ruler' back to true, undoing step 4 without naming that path.
  m.SetFeatureEnabled("Tools/Ruler/Snap", true);      // 10
  EXPECT_TRUE(m.IsFeatureEnabled("Tools/Ruler"));
  EXPECT_TRUE(m.IsFeatureEnabled("Tools/Ruler/Snap"));
}

TEST_F(QueriesTest, AncestorsAndExactPaths) {
  // The names hold whole paths, so 'a/b' can be stored true below a false 'a'; nested elements
  // would store it false, as 'Print/Duplex' in kToolsAndPrint shows.
  ASSERT_EQ(InitFromString(R"(
<Features>
  <Feature name='top' enabled='1'/>
  <Feature name='top/mid/leaf' enabled='1'/>
  <Feature name='a'/>
  <Feature name='a/b' enabled='1'/>
  <Feature name='c' enabled='1'/>
  <Feature name='c/d' enabled='1'/>
</Features>)"),
            0);
  struct Case {
    const char* path;
    bool enabled;
  };
  const Case cases[] = {
      {"top/mid/leaf", true},  // an absent ancestor does not block
      {"a/b", false},          // a disabled ancestor beats the own entry
      {"c/d", true},
      {"C/D", false},   // letter case is significant
      {"/c/d", false},  // leading, trailing and doubled '/' change the own key
      {"c/d/", false},
      {"c//d", false},
      {"/a/b", false},  // ... but the ancestors are still walked
      {"", false},
      {"/", false},
      {"unknown", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Enabled(c.path), c.enabled);
  }
}

TEST_F(QueriesTest, QueriesAddNoEntries) {
  ASSERT_EQ(InitFromString(kToolsAndPrint), 0);
  const auto& impl = static_cast<const ostra::FeatureManagerImpl&>(Manager());
  const std::size_t before = impl.feature_states().size();
  // The paths cover an unknown root, a miss below an enabled and below a disabled feature, and
  // texts without components. A lookup by operator[] would insert an entry for a miss and change
  // the count.
  for (const char* path : {"Nothing", "Tools/Nothing", "Print/Duplex/x", "", "//"}) {
    Enabled(path);
    Properties(path);
  }
  EXPECT_EQ(impl.feature_states().size(), before);
}

TEST_F(QueriesTest, SetFeatureEnabledWritesOnlyWhatItNames) {
  ASSERT_EQ(InitFromString(kToolsAndPrint), 0);
  // A reference to the live map, so it shows each later write; it is valid only as long as this
  // manager.
  const auto& states = static_cast<const ostra::FeatureManagerImpl&>(Manager()).feature_states();

  Manager().SetFeatureEnabled("Tools", false);  // disables the path alone...
  EXPECT_EQ(states.at("Tools/Ruler"), true);
  EXPECT_FALSE(Enabled("Tools/Ruler"));  // ...which blocks everything below it

  // Writes true to 'Tools' and 'Tools/Other'. The entries of 'Tools/Ruler' and 'Tools/Ruler/Snap'
  // were never cleared, so re-enabling 'Tools' is enough to bring them back.
  Manager().SetFeatureEnabled("Tools/Other", true);  // enabling re-enables the parent
  EXPECT_TRUE(Enabled("Tools"));
  EXPECT_TRUE(Enabled("Tools/Ruler/Snap"));
  EXPECT_EQ(states.count("Tools/Other/Sub"), 0u) << "descendants are not touched";

  // The components are 'x' and 'y', so 'x' is the one ancestor; the own entry goes under the text
  // as given, not under a tidied 'x/y'.
  Manager().SetFeatureEnabled("//x//y/", true);  // ancestors come from components
  EXPECT_EQ(states.at("x"), true);
  EXPECT_EQ(states.at("//x//y/"), true);
  EXPECT_EQ(states.count("x/y"), 0u);

  // The empty path works as a key too: disabled while it has no entry, enabled once one is stored.
  Manager().SetFeatureEnabled("", true);  // no components, no ancestors
  EXPECT_EQ(states.at(""), true);
  EXPECT_TRUE(Enabled(""));
}

TEST_F(QueriesTest, GetFeaturePropertiesAlwaysEmptiesTheCallersList) {
  ASSERT_EQ(InitFromString(R"(
<Features>
  <Feature name='On' enabled='1'>
    <Properties>
      <Property name='k' value='1'/><Property name='k' value='2'/><Property name='e'/>
    </Properties>
  </Feature>
  <Feature name='Bare' enabled='1'/>
  <Feature name='Off'><Properties><Property name='k' value='v'/></Properties></Feature>
</Features>)"),
            0);
  struct Case {
    const char* path;
    FeaturePropertyList expected;
  };
  // 'On' shows that a repeated name keeps both values in document order and that a missing value
  // attribute reads as an empty string.
  const Case cases[] = {
      {"On", {{"k", "1"}, {"k", "2"}, {"e", ""}}},
      {"Bare", {}},  // enabled, nothing stored
      {"Off", {}},   // properties stored, but disabled
      {"Nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The list starts with an entry that matches no case, so a call that returned early without
    // clearing it, or appended to it, would fail.
    FeaturePropertyList list{{"stale", "entry"}};
    Manager().GetFeatureProperties(c.path, list);
    EXPECT_EQ(list, c.expected);
  }
}

// GetFeatureProperties asks IsFeatureEnabled through the interface, so a
// runtime change shows in the very next call.
TEST_F(QueriesTest, PropertiesFollowRuntimeState) {
  ASSERT_EQ(InitFromString(kToolsAndPrint), 0);
  Manager().SetFeatureEnabled("Tools", false);
  EXPECT_TRUE(Properties("Tools/Ruler").empty());
  // Restoring 'Tools' alone is enough, because the entry and the property of 'Tools/Ruler' were
  // kept while it was blocked.
  Manager().SetFeatureEnabled("Tools", true);
  EXPECT_EQ(Properties("Tools/Ruler").size(), 1u);
}

TEST_F(QueriesTest, DefaultManagerEnablesOnlyAlwaysOnPaths) {
  ostra::IFeatureManager* m = ostra::GetFeatureManager();
  EXPECT_FALSE(m->IsFeatureEnabled("Anything"));
  EXPECT_FALSE(m->IsFeatureEnabled(""));
  m->SetFeatureEnabled("Anything/Else", true);
  EXPECT_TRUE(m->IsFeatureEnabled("Anything"));
  EXPECT_TRUE(m->IsFeatureEnabled("Anything/Else"));
}

#if OSTRA_BUNDLED_FEATURE_LISTS
// The bundled lists hold, among others: always on 'Canvas', 'Canvas/Grid',
// 'Canvas/Grid/Snapping', 'Cloud/Sync' (without 'Cloud'), 'HelpCenter',
// 'Updates'; suppressible 'OnlineServices', 'HelpCenter/OnlineTutorials',
// 'Updates/AutoDownload'.
TEST_F(QueriesTest, BuiltInListsTakePrecedence) {
  const char document[] = R"(
<Features>
  <Feature name='Canvas'/>
  <Feature name='Canvas/Grid'/>
  <Feature name='Canvas/Grid/Snapping'/>
  <Feature name='Canvas/Grid/Snapping/Edges' enabled='1'/>
  <Feature name='Canvas/Ink' enabled='1'/>
  <Feature name='Cloud'/>
  <Feature name='OnlineServices' enabled='1'/>
  <Feature name='OnlineServices/Chat' enabled='1'/>
  <Feature name='HelpCenter/OnlineTutorials' enabled='1'/>
  <Feature name='HelpCenter/OnlineTutorials/Videos' enabled='1'/>
  <Feature name='HelpCenter/Search/Web' enabled='1'/>
</Features>)";
  struct Case {
    const char* path;
    bool withoutBit0;
    bool withBit0;
  };
  // 'Cloud/Other' is false in both columns: 'Cloud' is stored false and is not listed, and the
  // listed 'Cloud/Sync' does nothing for its siblings. 'HelpCenter/Search/Web' stays true under
  // bit 0, since it lies outside the suppressed 'HelpCenter/OnlineTutorials'.
  const Case cases[] = {
      {"Canvas", true, true},                // always on beats its own false
      {"Canvas/Grid/Snapping", true, true},  // ... and its false ancestors
      {"Canvas/Grid/Snapping/Edges", true, true},
      {"Canvas/Ink", true, true},
      {"Cloud/Sync", true, true},  // listed without its parent, which is stored false
      {"Cloud/Other", false, false},
      {"OnlineServices", true, false},  // suppressed only under bit 0
      {"OnlineServices/Chat", true, false},
      {"HelpCenter/OnlineTutorials", true, false},
      {"HelpCenter/OnlineTutorials/Videos", true, false},
      {"HelpCenter/Search/Web", true, true},
  };
  // 3 sets bit 1 as well and must give the answers of 1, so only bit 0 selects the column.
  for (int options : {0, 1, 3}) {
    SCOPED_TRACE(options);
    HostContext context;
    context.options = options;
    ASSERT_EQ(InitFromString(document, context), 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(Enabled(c.path), (options & 1) ? c.withBit0 : c.withoutBit0);
    }
    // Runtime changes are stored but cannot beat the lists.
    Manager().SetFeatureEnabled("Canvas", false);
    EXPECT_TRUE(Enabled("Canvas"));
    Manager().SetFeatureEnabled("OnlineServices/Chat", true);
    // The stored true counts while bit 0 is clear; with it set, the suppressible 'OnlineServices'
    // still blocks its child.
    EXPECT_EQ(Enabled("OnlineServices/Chat"), (options & 1) == 0);
    ostra::DeinitFeatureManager();
  }
}

TEST_F(QueriesTest, DefaultManagerIgnoresTheSuppressibleList) {
  EXPECT_TRUE(Enabled("Canvas"));
  // Listed itself, so it is enabled without an entry; its unlisted parent on the next line gains
  // nothing from that.
  EXPECT_TRUE(Enabled("Workspace/Layouts/Default"));
  EXPECT_FALSE(Enabled("Workspace/Layouts"));
  // False here only for want of an entry: once one is stored the path is enabled, which the list
  // would prevent under bit 0.
  EXPECT_FALSE(Enabled("OnlineServices"));
  Manager().SetFeatureEnabled("OnlineServices", true);
  EXPECT_TRUE(Enabled("OnlineServices"));
}
#endif

}  // namespace
