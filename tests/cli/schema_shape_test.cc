// The schema for editors and the loader's own table of what each element
// reads describe one format: every element and attribute the walk reads is
// in the schema, in the place the walk reads it, and the schema offers
// nothing the walk passes over.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "config/load_observer.h"

namespace {

using ostra::ElementRole;

// An absent attribute and an empty one both come back as "". xmlGetProp hands over an allocated
// copy, so the text is copied into a string before xmlFree releases it.
std::string AttributeOf(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return "";
  std::string text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

// libxml2 keeps the namespace prefix out of node->name, so "element" matches whatever prefix the
// schema binds. The type check comes first because text and comment nodes have names too.
bool IsSchemaElement(const xmlNode* node, const char* localName) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(localName)) == 0;
}

// The names of the xs:element (or xs:attribute) declarations inside
// `node`, not looking into nested declarations.
void CollectDeclared(const xmlNode* node, const char* kind, std::vector<std::string>& names) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (IsSchemaElement(child, kind)) {
      names.push_back(AttributeOf(child, "name"));
    } else if (!IsSchemaElement(child, "element") && !IsSchemaElement(child, "attribute")) {
      // Anything that is not a declaration, such as a sequence or choice, is only a wrapper, so
      // its contents count for the same type. A declaration of the other kind ends the descent.
      CollectDeclared(child, kind, names);
    }
  }
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

struct TypeShape {
  std::vector<std::string> children;
  std::vector<std::string> attributes;
};

TEST(SchemaShape, DeclaresWhatTheLoaderReadsAndNothingElse) {
  xmlDocPtr schema = xmlReadFile(OSTRA_SCHEMA_FILE, nullptr, XML_PARSE_NONET);
  ASSERT_NE(schema, nullptr) << OSTRA_SCHEMA_FILE;
  std::map<std::string, TypeShape> types;
  std::vector<std::string> topLevel;
  for (const xmlNode* node = xmlDocGetRootElement(schema)->children; node != nullptr;
       node = node->next) {
    if (IsSchemaElement(node, "complexType")) {
      // operator[] creates the entry even when the type declares nothing, so an empty type still
      // counts as present below.
      TypeShape& shape = types[AttributeOf(node, "name")];
      CollectDeclared(node, "element", shape.children);
      CollectDeclared(node, "attribute", shape.attributes);
    } else if (IsSchemaElement(node, "element")) {
      topLevel.push_back(AttributeOf(node, "name"));
    }
  }
  // The names were copied into strings, so the tree can go before the comparisons, and a failed
  // ASSERT further down does not leak it.
  xmlFreeDoc(schema);

  // Sorting takes order out of the comparison but keeps duplicates, so a name declared twice on
  // one side only is a mismatch.
  const auto childNames = [](ElementRole role) {
    std::vector<std::string> names;
    for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) names.push_back(child.name);
    return Sorted(names);
  };
  EXPECT_EQ(Sorted(topLevel), childNames(ElementRole::kDocument));
  const struct {
    const char* type;
    ElementRole role;
  } cases[] = {
      {"FeatureList", ElementRole::kFeatureList}, {"Feature", ElementRole::kFeature},
      {"Configs", ElementRole::kConfigs},         {"ConfigEntry", ElementRole::kConfigEntry},
      {"Properties", ElementRole::kProperties},   {"Property", ElementRole::kProperty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Checked before the lookups below, because types[c.type] would insert an empty shape for a
    // missing type and hide the real cause behind list differences.
    ASSERT_EQ(types.count(c.type), 1u);
    EXPECT_EQ(Sorted(types[c.type].children), childNames(c.role));
    EXPECT_EQ(Sorted(types[c.type].attributes), Sorted(ostra::ShapeOf(c.role).attributes));
  }
}

}  // namespace
