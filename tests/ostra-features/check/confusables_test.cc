// Which characters check takes for look-alikes of ASCII ones, and what the
// text then looks like.

#include "check/confusables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LookAlikes, CountWhereTheWordAroundThemReadsAsLatin) {
  const struct {
    const char* text;
    const char* description;  // empty for none
    const char* looksLike;
  } cases[] = {
      {"Rul\xD0\xB5r", "'\xD0\xB5' (U+0435, Cyrillic)", "Ruler"},
      {"\xCE\x9C"
       "enu",
       "'\xCE\x9C' (U+039C, Greek)", "Menu"},
      {"win\xEF\xBC\x96\xEF\xBC\x94", "'\xEF\xBC\x96' (U+FF16, full-width)", "win64"},
      // A word wholly of look-alikes reads as ASCII beside a Latin one.
      {"Tools/\xD0\xA0\xD0\xBE\xD1\x80", "'\xD0\xA0' (U+0420, Cyrillic)", "Tools/Pop"},
      {"de_D\xD0\x95", "'\xD0\x95' (U+0415, Cyrillic)", "de_DE"},
      // Words in their own script, alone or beside Latin ones.
      {"\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80", "", ""},
      {"Tools/\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80", "", ""},
      {"Tools/\xCE\x91\xCE\x92\xCE\x93", "", ""},
      {"Caf\xC3\xA9", "", ""},
      {"Stra\xC3\x9F"
       "e",
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ostra_features::LookAlike found = ostra_features::FindLookAlike(c.text);
    EXPECT_EQ(found.description, c.description);
    EXPECT_EQ(found.looksLike, c.looksLike);
  }
}

}  // namespace
