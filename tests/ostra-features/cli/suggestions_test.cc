// The names a message suggests for one that is not known.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/suggestions.h"

namespace {

TEST(NearestName, SuggestsWhatWasMeant) {
  const std::vector<std::string> elements = {"Features", "Feature",    "Configs", "Enable",
                                             "Disable",  "Properties", "Property"};
  const std::vector<std::string> attributes = {"name", "value", "platform", "language",
                                               "licensing"};
  // Each long candidate is the name plus one letter, so only the length can rule it out, not the
  // distance.
  const std::string longName(300, 'a');
  const std::vector<std::string> longNames = {longName + "b", "b" + longName};
  // An empty `nearest` means no suggestion. "lang" gets none although it begins "language", being
  // four letters short, and "value" gets none because it is itself a candidate. Case counts for
  // little: "CONFIG" still finds "Configs".
  const struct {
    const char* name;
    // A reference, so the vectors above must outlive this table.
    const std::vector<std::string>& candidates;
    const char* nearest;
  } cases[] = {
      {"Propety", elements, "Property"},
      {"Config", elements, "Configs"},
      {"Propertys", elements, "Property"},
      {"feature", elements, "Feature"},
      {"platfrom", attributes, "platform"},
      {"valu", attributes, "value"},
      {"Name", attributes, "name"},
      {"lang", attributes, ""},
      {"Options", elements, ""},
      {"value", attributes, ""},
      {"Porperty", elements, "Property"},
      {"CONFIG", elements, "Configs"},
      // Past a few hundred letters no name is suggested, however near.
      {longName.c_str(), longNames, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ostra_features::NearestName(c.name, c.candidates), c.nearest);
  }
}

}  // namespace
