// The parts of ostra-features that do not come from the library: argument
// parsing, the line scan, the look of "enabled" values, quoting.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "arguments.h"
#include "config/configuration_reader.h"
#include "document.h"
#include "line_map.h"
#include "lint.h"
#include "support/manager_fixture.h"
#include "text_output.h"

namespace {

using boost::property_tree::ptree;
using ostra_features::ParseArguments;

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
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--platfrom", "x"}, {"--platform"}, {"-p", "x"}, {"--strict=yes"}}) {
    SCOPED_TRACE(args.front());
    EXPECT_THROW(ParseArguments(args, known), ostra_features::UsageError);
  }
}

TEST(ParseOptionBits, ReadsDecimalAndHexOnly) {
  EXPECT_EQ(ostra_features::ParseOptionBits("1"), 1);
  EXPECT_EQ(ostra_features::ParseOptionBits("010"), 10);
  EXPECT_EQ(ostra_features::ParseOptionBits("0x11"), 17);
  EXPECT_EQ(ostra_features::ParseOptionBits("-1"), -1);
  for (const char* bad : {"", "two", "1x", "0x", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ostra_features::ParseOptionBits(bad), ostra_features::UsageError);
  }
}

TEST(SplitCommaList, KeepsEmptyItems) {
  using List = std::vector<std::string>;
  EXPECT_EQ(ostra_features::SplitCommaList("a,b"), (List{"a", "b"}));
  EXPECT_EQ(ostra_features::SplitCommaList(""), (List{""}));
  EXPECT_EQ(ostra_features::SplitCommaList(",x"), (List{"", "x"}));
}

using ostra_test::ReadTree;

TEST(LineMap, FindsTheLineOfEveryElement) {
  const std::string document =
      "<?xml version='1.0'?>\n"
      "<!-- <Fake/>\n"
      "     <Fake/> -->\n"
      "<Features a='x>y'\n"
      "          b=\"<\"><![CDATA[<Fake/>\n"
      "]]>\n"
      "  <Feature name='A'><Configs/>\n"
      "  </Feature>\n"
      "  <?pi <Fake/> ?><Feature/></Features>\n";
  const ptree tree = ReadTree(document);
  const ostra_features::LineMap lines(document, tree);
  const ptree& features = tree.get_child("Features");
  EXPECT_EQ(lines.LineOf(&features), 4u);
  auto child = features.begin();
  while (child->first != "Feature") ++child;
  EXPECT_EQ(lines.LineOf(&child->second), 7u);
  EXPECT_EQ(lines.LineOf(&child->second.get_child("Configs")), 7u);
  ++child;
  while (child->first != "Feature") ++child;
  EXPECT_EQ(lines.LineOf(&child->second), 9u);
}

TEST(LineMap, GivesNoLineAfterTheScanLosesStep) {
  // A tree that the text does not describe: nothing past the disagreement
  // gets a line.
  const ptree tree = ReadTree("<Features><Feature/></Features>");
  const ostra_features::LineMap lines("<Features>\n<Other/>", tree);
  const ptree& features = tree.get_child("Features");
  EXPECT_EQ(lines.LineOf(&features), 1u);
  EXPECT_EQ(lines.LineOf(&features.get_child("Feature")), 0u);
}

TEST(LoadRecords, KnowsTheEnclosingFeatureOfEachRecord) {
  // 'A/B' at the top level shares a path prefix with A's nested features
  // but is not nested in A; 'A' repeats and is listed once.
  const ptree tree = ReadTree(
      "<Features>"
      "<Feature name='A'><Features>"
      "<Feature name='B'><Features><Feature name='C'/></Features></Feature>"
      "<Feature name='D'/>"
      "</Features></Feature>"
      "<Feature name='A/B'/>"
      "<Feature name='A'/>"
      "</Features>");
  ostra_features::LoadRecords records;
  const ostra::FeatureManagerImpl manager(tree, "", "", "", 0, &records);
  EXPECT_EQ(records.DeclaredPaths(), (std::vector<std::string>{"A", "A/B", "A/B/C", "A/D"}));

  std::vector<std::string> parents;
  for (const ostra::FeatureLoadRecord& record : records.records()) {
    const ostra::FeatureLoadRecord* parent = records.Parent(record);
    parents.push_back(record.path + "<" + (parent != nullptr ? parent->path : "-"));
    EXPECT_EQ(records.Find(record.element), &record);
  }
  EXPECT_EQ(parents,
            (std::vector<std::string>{"A<-", "A/B<A", "A/B/C<A/B", "A/D<A", "A/B<-", "A<-"}));
  EXPECT_EQ(records.RecordsOf("A/B").size(), 2u);
}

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

TEST(TextOutput, QuotesOnlyWhatWouldBeAmbiguous) {
  EXPECT_EQ(ostra_features::QuoteIfNeeded("pdf,csv"), "pdf,csv");
  EXPECT_EQ(ostra_features::QuoteIfNeeded(""), "\"\"");
  EXPECT_EQ(ostra_features::QuoteIfNeeded("12 pt"), "\"12 pt\"");
  EXPECT_EQ(ostra_features::QuoteIfNeeded("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(ostra_features::JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(ostra_features::JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

TEST(TextOutput, AlignsColumnsAndDropsTrailingBlanks) {
  ostra_features::Table table;
  table.AddRow({"FEATURE", "STATE", "PROPERTIES"});
  table.AddRow({"A/Long/Path", "on", ""});
  std::ostringstream out;
  table.Print(out);
  EXPECT_EQ(out.str(),
            "FEATURE      STATE  PROPERTIES\n"
            "A/Long/Path  on\n");
}

}  // namespace
