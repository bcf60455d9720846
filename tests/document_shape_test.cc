// The loading walk reads exactly what the table of the document's shape
// says: an element placed where the table reads it changes what a load
// stores, and one placed anywhere else changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "config/document_shape.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::ElementRole;

// A document with one element of each role, in each of which a marker
// "{role}" stands first, so that what is put there is the first of its
// name. The feature's own state is "1" or not as `enabledMark` says, since
// only one kind of config entry is consulted for each.
std::string BaseDocument(bool enabledMark) {
  return std::string("{0}<Features>{1}<Feature name='a'") + (enabledMark ? " enabled='1'" : "") +
         ">{2}<Configs>{3}<Disable platform='none'>{4}</Disable>"
         "<Enable platform='none'/></Configs>"
         "<Properties>{5}<Property name='b' value='1'>{6}</Property></Properties>"
         "<Features><Feature name='c' enabled='1'/></Features></Feature></Features>";
}

// An element named `name` that holds something of every kind the walk
// reads, and attributes of every name it reads, so that it changes the
// load wherever the walk reads it.
std::string Payload(const std::string& name) {
  return "<" + name +
         " name='x' enabled='1' value='v'>"
         "<Feature name='y' enabled='1'/><Property name='p' value='v'/><Disable/><Enable/>"
         "<Features><Feature name='z' enabled='1'/></Features>"
         "<Properties><Property name='q' value='w'/></Properties>"
         "<Configs><Disable/><Enable/></Configs></" +
         name + ">";
}

// The document with `insert` at the marker of `role` and nothing at the
// other markers.
std::string Place(std::string document, ElementRole role, const std::string& insert) {
  for (int marker = 0; marker <= static_cast<int>(ElementRole::kProperty); ++marker) {
    const std::string key = "{" + std::to_string(marker) + "}";
    document.replace(document.find(key), key.size(),
                     marker == static_cast<int>(role) ? insert : std::string());
  }
  return document;
}

// What a load of `document` stores.
std::pair<ostra::FeatureManagerImpl::StateMap, ostra::FeatureManagerImpl::PropertyMap> Stored(
    const std::string& document) {
  const boost::property_tree::ptree tree = ostra_test::ReadTree(document);
  const ostra::FeatureManagerImpl manager(tree, "win64", "en_US", "pro", 0);
  return {manager.feature_states(), manager.feature_properties()};
}

bool ReadsChild(ElementRole role, const std::string& name) {
  for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) {
    if (child.name == name) return true;
  }
  return false;
}

TEST(DocumentShape, TheWalkReadsExactlyWhatTheTableSays) {
  for (ElementRole role : ostra::kElementRoles) {
    for (const std::string& name : ostra::ReadElementNames()) {
      SCOPED_TRACE("'" + name + "' in role " + std::to_string(static_cast<int>(role)));
      bool changed = false;
      for (bool enabledMark : {false, true}) {
        const std::string base = BaseDocument(enabledMark);
        changed =
            changed || Stored(Place(base, role, Payload(name))) != Stored(Place(base, role, ""));
      }
      EXPECT_EQ(changed, ReadsChild(role, name));
    }
  }
}

}  // namespace
