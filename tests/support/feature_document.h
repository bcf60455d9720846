// Generated feature configuration documents of a chosen size: the documents
// the benchmarks time, and on which the tests check the benchmarks' claims;
// hence the namespace. Uses nothing of the library.

#ifndef OSTRA_TESTS_SUPPORT_FEATURE_DOCUMENT_H_
#define OSTRA_TESTS_SUPPORT_FEATURE_DOCUMENT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace ostra::bench {

// The host context the documents are written against: some rules match it
// and some do not.
inline constexpr char kPlatform[] = "win64";
inline constexpr char kLanguage[] = "en_US";
inline constexpr char kLicensing[] = "pro";

// Deepest nesting of feature elements in a generated document.
inline constexpr int kMaxDepth = 4;

struct FeatureDocument {
  std::string xml;
  // Every feature path the document lists, in document order.
  std::vector<std::string> paths;
};

// A document of `featureCount` feature elements, in subtrees of one top-level
// feature with three children, nine grandchildren and 27 great-grandchildren,
// so the shape per feature is the same at every size. Every feature has an
// Enable or Disable entry with platform and language lists (and sometimes a
// licensing list) and one or two properties; about 230 bytes per feature.
FeatureDocument GenerateFeatureDocument(std::size_t featureCount);

// The number of '/'-separated components of a generated path.
int PathDepth(const std::string& path);

// The forms in which the benchmarks and tests ask about a listed path.
enum class PathShape {
  kHit,           // the path as listed
  kMiss,          // the path with its last component changed: not held
  kLeadingSlash,  // "/" in front
  kDoubledSlash,  // every "/" doubled; a path of one component gets "//" after it
};
inline constexpr PathShape kAllPathShapes[] = {PathShape::kHit, PathShape::kMiss,
                                               PathShape::kLeadingSlash, PathShape::kDoubledSlash};
const char* ShapeName(PathShape shape);

// `path` (a listed path) in the given shape.
std::string ShapePath(const std::string& path, PathShape shape);

}  // namespace ostra::bench

#endif  // OSTRA_TESTS_SUPPORT_FEATURE_DOCUMENT_H_
