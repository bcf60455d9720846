// Names of the elements and attributes of a configuration document;
// config/document_shape.h says where each stands.

#ifndef OSTRA_SRC_CONFIG_DOCUMENT_NAMES_H_
#define OSTRA_SRC_CONFIG_DOCUMENT_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostra {
namespace names {

constexpr char kFeatures[] = "Features";
constexpr char kFeature[] = "Feature";
constexpr char kConfigs[] = "Configs";
constexpr char kEnable[] = "Enable";
constexpr char kDisable[] = "Disable";
constexpr char kProperties[] = "Properties";
constexpr char kProperty[] = "Property";
constexpr char kAttributes[] = "<xmlattr>";
// The key of a run of text or CDATA content, a child like the elements.
constexpr char kText[] = "<xmltext>";

constexpr char kName[] = "name";
constexpr char kEnabled[] = "enabled";
constexpr char kValue[] = "value";
constexpr char kPlatform[] = "platform";
constexpr char kLanguage[] = "language";
constexpr char kLicensing[] = "licensing";

// The value of "enabled" that marks a feature enabled by default.
constexpr char kEnabledTrue[] = "1";

// The characters that separate the tokens of a platform, language or
// licensing list; each one separates on its own.
constexpr char kListSeparators[] = ", ";

// Matches every language and every licensing in any letter case, and every
// platform when written exactly so.
constexpr std::string_view kAllToken = "all";

// A platform family: the lower-case letters both the context and the token
// must contain, and the token that stands for every member.
struct PlatformFamily {
  std::string_view letters;
  std::string_view wildcard;
};
// "win" is tried before "mac".
constexpr PlatformFamily kPlatformFamilies[] = {{"win", "win-all"}, {"mac", "mac-all"}};

}  // namespace names

// Whether the element, attribute or value `text` is exactly `name`. The
// lengths are compared first, which tells most other names apart at once.
template <std::size_t N>
bool IsNamed(const std::string& text, const char (&name)[N]) {
  return std::string_view(text) == std::string_view(name, N - 1);
}

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DOCUMENT_NAMES_H_
