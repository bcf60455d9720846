/*
 * Builds a synthetic feature document by depth-first recursion, and derives query paths from the
 * ones it lists. The writer appends XML and paths to one FeatureDocument as it goes, so both come
 * out in the same order. Two counters are shared by all recursion levels: one holds the features
 * still to write and ends the recursion, the other picks each feature's rule and properties.
 */
#include "support/feature_document.h"

#include <algorithm>

namespace ostra::bench {
namespace {

// One name stem per nesting level, so that paths read like a host's menus.
constexpr const char* kLevelNames[kMaxDepth] = {"Group", "Panel", "Tool", "Option"};
constexpr std::size_t kChildrenPerFeature = 3;

// The config entries the features cycle through: enabled mark first, then
// the entry. Against the generated context most leave the feature enabled,
// so that deep paths are reachable, and some disable it.
struct Rule {
  bool enabledMark;
  const char* entry;
};
constexpr Rule kRules[] = {
    {true, R"(<Disable platform="mac-all, linux" language="de_DE, fr_FR"/>)"},
    {false, R"(<Enable platform="win-all, mac-all" language="en_US, en_GB"/>)"},
    {true, R"(<Disable platform="win64" language="EN_us" licensing="trial"/>)"},
    {false, R"(<Enable platform="mac-all" language="all" licensing="pro, enterprise"/>)"},
    {true, R"(<Disable platform="win-all" language="ja_JP, ko_KR"/>)"},
};

class DocumentWriter {
 public:
  DocumentWriter(std::size_t featureCount, FeatureDocument& document)
      : remaining_(featureCount), document_(document) {}

  void Write() {
    document_.xml += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Features>\n";
    for (std::size_t i = 0; remaining_ > 0; ++i) WriteFeature(1, i, std::string());
    document_.xml += "</Features>\n";
  }

 private:
  void Indent(int level) { document_.xml.append(static_cast<std::size_t>(level), ' '); }

  void WriteFeature(int depth, std::size_t index, const std::string& parentPath) {
    // Callers make sure remaining_ is above zero, since the unsigned count would wrap here. It
    // drops before the children are written: with a count of 2, Group0 leaves 1, Group0/Panel0
    // takes it and no Panel1 follows.
    --remaining_;
    const std::string name = kLevelNames[depth - 1] + std::to_string(index);
    const std::string path = parentPath.empty() ? name : parentPath + '/' + name;
    document_.paths.push_back(path);
    const Rule& rule = kRules[serial_ % std::size(kRules)];
    // Each depth takes two columns, one for the Feature and one for the Features around its
    // children: depth 1 gives 1, depth 2 gives 3.
    const int level = 2 * depth - 1;
    std::string& xml = document_.xml;

    Indent(level);
    xml += "<Feature name=\"" + name + '"';
    if (rule.enabledMark) xml += " enabled=\"1\"";
    xml += ">\n";
    Indent(level + 1);
    xml += "<Configs>";
    xml += rule.entry;
    xml += "</Configs>\n";
    Indent(level + 1);
    xml += "<Properties><Property name=\"label\" value=\"" + name + "\"/>";
    if (serial_ % 2 == 0)
      xml += "<Property name=\"order\" value=\"" + std::to_string(index) + "\"/>";
    xml += "</Properties>\n";
    // Advanced before the recursion, so that the first child gets the next rule and not its
    // parent's again.
    ++serial_;

    // Testing remaining_ here as well keeps an empty Features element from being written when the
    // count runs out.
    if (depth < kMaxDepth && remaining_ > 0) {
      Indent(level + 1);
      xml += "<Features>\n";
      for (std::size_t i = 0; i < kChildrenPerFeature && remaining_ > 0; ++i) {
        WriteFeature(depth + 1, i, path);
      }
      Indent(level + 1);
      xml += "</Features>\n";
    }
    Indent(level);
    xml += "</Feature>\n";
  }

  std::size_t remaining_;
  std::size_t serial_ = 0;
  FeatureDocument& document_;
};

}  // namespace

FeatureDocument GenerateFeatureDocument(std::size_t featureCount) {
  FeatureDocument document;
  document.paths.reserve(featureCount);
  document.xml.reserve(featureCount * 256);
  DocumentWriter(featureCount, document).Write();
  return document;
}

int PathDepth(const std::string& path) {
  return 1 + static_cast<int>(std::count(path.begin(), path.end(), '/'));
}

const char* ShapeName(PathShape shape) {
  switch (shape) {
    case PathShape::kHit:
      return "hit";
    case PathShape::kMiss:
      return "miss";
    case PathShape::kLeadingSlash:
      return "leading_slash";
    case PathShape::kDoubledSlash:
      return "doubled_slash";
  }
  return "";
}

std::string ShapePath(const std::string& path, PathShape shape) {
  switch (shape) {
    case PathShape::kHit:
      return path;
    case PathShape::kMiss:
      // Generated names end in a digit, so no listed path ends in x.
      return path + "x";
    case PathShape::kLeadingSlash:
      return "/" + path;
    case PathShape::kDoubledSlash: {
      std::string doubled;
      for (const char c : path) {
        doubled += c;
        if (c == '/') doubled += '/';
      }
      // Only a path without a slash still has its old length here: Group0 becomes Group0//, while
      // Group0/Panel1 is already Group0//Panel1.
      if (doubled.size() == path.size()) doubled += "//";
      return doubled;
    }
  }
  return path;
}

}  // namespace ostra::bench
