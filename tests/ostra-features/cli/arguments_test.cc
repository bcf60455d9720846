// Parsing the command line: options and positionals, option bits, comma lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/arguments.h"

namespace {

using ostra_features::ParseArguments;

// A lone "-" stays a positional, and "--" is dropped while it turns what follows into positionals,
// so "--literal" is not looked up as an option. Values are accepted both as the next argument and
// after "=".
TEST(ParseArguments, SeparatesOptionsFromPositionals) {
  ostra_features::KnownOptions known;
  known.withValue = {"platform", "format"};
  known.flags = {"strict"};
  const auto parsed = ParseArguments(
      {"a.xml", "--platform", "win64", "--format=json", "-", "--strict", "--", "--literal"}, known);
  EXPECT_EQ(parsed.positionals, (std::vector<std::string>{"a.xml", "-", "--literal"}));
  EXPECT_EQ(parsed.values.at("platform"), "win64");
  EXPECT_EQ(parsed.values.at("format"), "json");
  EXPECT_EQ(parsed.flags.count("strict"), 1u);
  EXPECT_FALSE(parsed.help);
  EXPECT_TRUE(ParseArguments({"x", "--help"}, known).help);
  // An empty value is a value.
  EXPECT_EQ(ParseArguments({"--platform", ""}, known).values.at("platform"), "");
}

TEST(ParseArguments, RejectsWhatItDoesNotKnow) {
  ostra_features::KnownOptions known;
  known.withValue = {"platform"};
  known.flags = {"strict"};
  // Each list fails for its own reason: a name in neither set, an option whose value is missing at
  // the end, a single-dash short form, and a flag that is given a value.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--platfrom", "x"}, {"--platform"}, {"-p", "x"}, {"--strict=yes"}}) {
    SCOPED_TRACE(args.front());
    EXPECT_THROW(ParseArguments(args, known), ostra_features::UsageError);
  }
}

TEST(ParseOptionBits, ReadsDecimalAndHexOnly) {
  EXPECT_EQ(ostra_features::ParseOptionBits("1"), 1);
  // A leading zero does not mean octal: "010" is 10, not 8.
  EXPECT_EQ(ostra_features::ParseOptionBits("010"), 10);
  EXPECT_EQ(ostra_features::ParseOptionBits("0x11"), 17);
  EXPECT_EQ(ostra_features::ParseOptionBits("-1"), -1);
  // "0x" has a prefix but no digits, and 99999999999 is past what a 32-bit int holds (2147483647).
  for (const char* bad : {"", "two", "1x", "0x", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ostra_features::ParseOptionBits(bad), ostra_features::UsageError);
  }
}

TEST(SplitCommaList, KeepsEmptyItems) {
  using List = std::vector<std::string>;
  EXPECT_EQ(ostra_features::SplitCommaList("a,b"), (List{"a", "b"}));
  // Empty text gives one empty item, not an empty list.
  EXPECT_EQ(ostra_features::SplitCommaList(""), (List{""}));
  EXPECT_EQ(ostra_features::SplitCommaList(",x"), (List{"", "x"}));
}

}  // namespace
