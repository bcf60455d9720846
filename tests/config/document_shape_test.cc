// The loading walk reads exactly what the table of the document's shape
// says: an element or attribute placed where the table reads it changes
// what a load stores, and one placed anywhere else changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/document_names.h"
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

// Every element name of the format.
const std::string kElementNames[] = {ostra::names::kFeatures, ostra::names::kFeature,
                                     ostra::names::kConfigs,  ostra::names::kEnable,
                                     ostra::names::kDisable,  ostra::names::kProperties,
                                     ostra::names::kProperty};

bool ReadsChild(ElementRole role, const std::string& name) {
  for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) {
    if (child.name == name) return true;
  }
  return false;
}

TEST(DocumentShape, TheWalkReadsExactlyWhatTheTableSays) {
  for (ElementRole role : ostra::kElementRoles) {
    for (const std::string& name : kElementNames) {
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

// The attributes every element of `role` carries in AttributedDocument:
// only those that make its elements load at all.
std::vector<std::pair<std::string, std::string>> BaseAttributes(ElementRole role) {
  if (role == ElementRole::kFeature) return {{"name", "a"}};
  if (role == ElementRole::kProperty) return {{"name", "b"}, {"value", "1"}};
  return {};
}

// A document with an element of each role but the document's, whose every
// element of `role` also carries `attribute`, last, so that a walk taking
// it for another attribute of the element would let it count: "1" for
// "enabled", which no other value changes, and elsewhere a value that no
// base attribute holds and no context string matches. A base attribute of
// that name gets the value in its place. The config entries carry no
// condition, so that one changes the consulted entry.
std::string AttributedDocument(ElementRole role, const std::string& attribute) {
  const auto open = [&](ElementRole of, const std::string& name) {
    std::vector<std::pair<std::string, std::string>> attributes = BaseAttributes(of);
    if (of == role) {
      const std::string value = attribute == "enabled" ? "1" : "xx";
      const auto same = std::find_if(attributes.begin(), attributes.end(),
                                     [&](const auto& entry) { return entry.first == attribute; });
      if (same != attributes.end()) {
        same->second = value;
      } else {
        attributes.emplace_back(attribute, value);
      }
    }
    std::string text = "<" + name;
    for (const auto& entry : attributes) text += " " + entry.first + "='" + entry.second + "'";
    return text;
  };
  using R = ElementRole;
  return open(R::kFeatureList, "Features") + ">" + open(R::kFeature, "Feature") + ">" +
         open(R::kConfigs, "Configs") + ">" + open(R::kConfigEntry, "Disable") + "/>" +
         open(R::kConfigEntry, "Enable") + "/></Configs>" + open(R::kProperties, "Properties") +
         ">" + open(R::kProperty, "Property") + "/></Properties></Feature></Features>";
}

TEST(DocumentShape, TheWalkReadsExactlyTheAttributesTheTableSays) {
  std::vector<std::string> known;
  for (ElementRole role : ostra::kElementRoles) {
    for (const std::string& name : ostra::ShapeOf(role).attributes) {
      if (std::find(known.begin(), known.end(), name) == known.end()) known.push_back(name);
    }
  }
  const std::string plain = AttributedDocument(ElementRole::kDocument, "");
  for (ElementRole role : ostra::kElementRoles) {
    if (role == ElementRole::kDocument) continue;  // no element carries it
    const std::vector<std::string>& read = ostra::ShapeOf(role).attributes;
    for (const std::string& attribute : known) {
      SCOPED_TRACE("'" + attribute + "' in role " + std::to_string(static_cast<int>(role)));
      const bool changed = Stored(AttributedDocument(role, attribute)) != Stored(plain);
      EXPECT_EQ(changed, std::find(read.begin(), read.end(), attribute) != read.end());
    }
  }
}

}  // namespace

// FirstChild finds a child with one look-up of its key; get_child, which
// the walk asked before, is the plain form of the same question. Both
// must give the same child, or both none, in every tree: parsed ones with
// repeated, missing and look-alike names, and built ones whose children
// were put in front of or between the others, where the first in the
// list is not the first that was added.
TEST(DocumentShape, FirstChildGivesWhatGetChildGives) {
  using boost::property_tree::ptree;
  ptree builtOutOfOrder;
  builtOutOfOrder.push_back({"Configs", ptree("second")});
  builtOutOfOrder.push_front({"Configs", ptree("first in the list")});
  builtOutOfOrder.insert(std::next(builtOutOfOrder.begin()), {"Features", ptree("between")});
  builtOutOfOrder.push_front({"Features", ptree("front")});
  builtOutOfOrder.push_back({"<xmlattr>", ptree()});
  ptree emptyKeys;
  emptyKeys.push_back({"", ptree("no name")});

  const std::vector<std::pair<std::string, ptree>> trees = {
      {"parsed, repeated",
       ostra_test::ReadTree("<Features><Feature name='a'/></Features><Features/>"
                            "<Configs/><Properties/><Configs><Enable/></Configs>")},
      {"parsed, look-alike names",
       ostra_test::ReadTree("<features/><Feature/><Configs.x/><Propertiess/><Feature_s/>")},
      {"parsed feature", ostra_test::ReadTree("<Feature name='a' enabled='1'><Configs/>"
                                              "<Properties/><Features/></Feature>")
                             .get_child("Feature")},
      {"empty", ptree()},
      {"built out of order", builtOutOfOrder},
      {"empty keys", emptyKeys},
  };
  const ostra::ChildKeys& keys = ostra::WalkedChildren();
  const ptree absent;
  for (const auto& [label, tree] : trees) {
    for (const std::string* key :
         {&keys.features, &keys.configs, &keys.properties, &keys.attributes}) {
      SCOPED_TRACE(label + ", " + *key);
      const ptree& plain = tree.get_child(ptree::path_type(*key, '.'), absent);
      const ptree& fast = ostra::FirstChild(tree, *key);
      if (&plain == &absent) {
        EXPECT_EQ(&fast, &ostra::EmptyChild());
      } else {
        EXPECT_EQ(&fast, &plain);
      }
    }
  }
}
