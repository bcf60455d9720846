// check's findings from the loading walk's records.

#include <gtest/gtest.h>

#include "check/lint.h"

namespace {

// Letter case and spaces around the value do not matter, and a number counts when it is not zero:
// 01 and 2 do, 00 does not.
TEST(LooksTrue, FlagsValuesThatReadAsYes) {
  for (const char* yes : {"true", "TRUE", "yes", "on", " 1", "1 ", "01", "2", "Enabled"}) {
    SCOPED_TRACE(yes);
    EXPECT_TRUE(ostra_features::LooksTrue(yes));
  }
  for (const char* no : {"", "0", "00", "false", "no", "off", " ", "maybe"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(ostra_features::LooksTrue(no));
  }
}

}  // namespace
