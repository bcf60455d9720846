// Characters that look like ASCII ones and are not: a Cyrillic or Greek
// letter among Latin ones, a full-width digit or letter. A name or token
// that holds one looks like another that a host asks for, and is not it.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_CONFUSABLES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_CONFUSABLES_H_

#include <string>

namespace ostra_features {

// The first look-alike character of `text`, as it is written in the text
// and described ("'е' (U+0435, Cyrillic)"), with `text` as it looks
// (every look-alike replaced by the ASCII character it looks like).
struct LookAlike {
  std::string description;  // empty when `text` holds none
  std::string looksLike;
};

// A full-width character counts wherever it stands; a Cyrillic or Greek
// look-alike only in a word (a run between ASCII characters other than
// letters and digits, such as '/') that also holds an ASCII letter, or
// that reads wholly as ASCII in a text holding ASCII letters, since a word
// written in another script is no slip.
LookAlike FindLookAlike(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_CONFUSABLES_H_
