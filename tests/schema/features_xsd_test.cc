// schema/features.xsd and the library's table of the document's shape say
// the same: every element, attribute and container the walk reads is in the
// schema with the same nesting, and the schema describes nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "config/document_shape.h"

namespace {

using ostra::ElementRole;

std::string Text(const xmlChar* text) {
  return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

std::string AttributeOf(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = Text(value);
  xmlFree(value);
  return text;
}

bool IsSchemaElement(const xmlNode* node, const char* localName) {
  return node->type == XML_ELEMENT_NODE && Text(node->name) == localName;
}

// A child element a type allows, with its type and whether it may repeat.
struct Child {
  std::string type;
  bool repeats = false;
};

// What one complex type of the schema allows.
struct SchemaType {
  std::map<std::string, Child> children;
  std::set<std::string> attributes;
};

// The element declarations under `group` (a sequence, all or choice).
void CollectChildren(xmlNode* group, bool groupRepeats, SchemaType& type) {
  for (xmlNode* node = group->children; node != nullptr; node = node->next) {
    if (!IsSchemaElement(node, "element")) continue;
    type.children[AttributeOf(node, "name")] = Child{
        AttributeOf(node, "type"), groupRepeats || AttributeOf(node, "maxOccurs") == "unbounded"};
  }
}

// The schema as the shape's terms see it: the top-level elements, as the
// type of the document level under the empty name, and each named type.
std::map<std::string, SchemaType> ReadSchema(const std::string& file) {
  std::map<std::string, SchemaType> types;
  xmlDoc* document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
  if (document == nullptr) {
    ADD_FAILURE() << "cannot read " << file;
    return types;
  }
  for (xmlNode* node = xmlDocGetRootElement(document)->children; node != nullptr;
       node = node->next) {
    if (IsSchemaElement(node, "element")) {
      types[""].children[AttributeOf(node, "name")] = Child{AttributeOf(node, "type"), false};
    } else if (IsSchemaElement(node, "complexType")) {
      SchemaType& type = types[AttributeOf(node, "name")];
      for (xmlNode* part = node->children; part != nullptr; part = part->next) {
        if (IsSchemaElement(part, "attribute")) {
          type.attributes.insert(AttributeOf(part, "name"));
        } else if (IsSchemaElement(part, "sequence") || IsSchemaElement(part, "all") ||
                   IsSchemaElement(part, "choice")) {
          CollectChildren(part, AttributeOf(part, "maxOccurs") == "unbounded", type);
        }
      }
    }
  }
  xmlFreeDoc(document);
  return types;
}

using Visited = std::set<std::pair<ElementRole, std::string>>;

// Compares the role with the schema type `typeName`, then each child role
// with the type the schema gives that child; `visited` collects the pairs
// compared.
void ExpectSameShape(ElementRole role, const std::string& typeName,
                     const std::map<std::string, SchemaType>& schema, Visited& visited) {
  if (!visited.insert({role, typeName}).second) return;
  SCOPED_TRACE("schema type '" + typeName + "'");
  const auto found = schema.find(typeName);
  ASSERT_NE(found, schema.end());
  const SchemaType& type = found->second;
  const ostra::ElementShape& shape = ostra::ShapeOf(role);

  const std::set<std::string> read(shape.attributes.begin(), shape.attributes.end());
  if (role != ElementRole::kDocument) {
    EXPECT_EQ(type.attributes, read);
  }

  std::set<std::string> childNames;
  for (const ostra::ReadChild& child : shape.children) childNames.insert(child.name);
  std::set<std::string> schemaNames;
  for (const auto& child : type.children) schemaNames.insert(child.first);
  EXPECT_EQ(schemaNames, childNames);

  for (const ostra::ReadChild& child : shape.children) {
    const auto declared = type.children.find(child.name);
    if (declared == type.children.end()) continue;
    SCOPED_TRACE("element '" + child.name + "'");
    // Only the first of each name is read where the schema allows one.
    if (role != ElementRole::kDocument) {
      EXPECT_EQ(declared->second.repeats, !shape.firstOfEachName);
    }

    ExpectSameShape(child.role, declared->second.type, schema, visited);
  }
}

TEST(SchemaAndShape, DescribeTheSameDocument) {
  const std::map<std::string, SchemaType> schema = ReadSchema(OSTRA_SCHEMA_FILE);
  Visited visited;
  ExpectSameShape(ElementRole::kDocument, "", schema, visited);
  // Each type stands for one role, and each is reached.
  std::map<std::string, std::set<ElementRole>> rolesOfType;
  for (const auto& pair : visited) rolesOfType[pair.second].insert(pair.first);
  for (const auto& type : schema) {
    SCOPED_TRACE("schema type '" + type.first + "'");
    EXPECT_EQ(rolesOfType[type.first].size(), 1u);
  }
}

}  // namespace
