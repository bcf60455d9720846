// The parts of ostra-features that do not come from the library: argument
// parsing, the line scan, the look of "enabled" values, quoting.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/lint.h"
#include "cli/arguments.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "model/line_map.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using boost::property_tree::ptree;
using ostra_features::ParseArguments;

// Covers both ways of giving a value, "--platform win64" and "--format=json". A lone "-" is a
// positional, and "--" ends the options, which is why "--literal" lands among the positionals with
// its dashes intact.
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
  // "--help" is understood although the known options do not list it.
  EXPECT_TRUE(ParseArguments({"x", "--help"}, known).help);
  // An empty value is a value.
  EXPECT_EQ(ParseArguments({"--platform", ""}, known).values.at("platform"), "");
}

// The four refusals are an unknown name, an option whose value is missing at the end of the
// arguments, a single-dash option, and a flag that is given a value.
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

// A leading zero does not mean octal: "010" is 10, not 8. Only the 0x prefix changes the base, so
// "0x11" is 17. The refused texts are empty, not a number, a number with something after it, a
// prefix without digits, and a value too large for 32 bits.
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

// The number of items is the number of commas plus one, so "" gives one empty item rather than an
// empty list, and ",x" gives two. An empty value in a list therefore survives the split.
TEST(SplitCommaList, KeepsEmptyItems) {
  using List = std::vector<std::string>;
  EXPECT_EQ(ostra_features::SplitCommaList("a,b"), (List{"a", "b"}));
  EXPECT_EQ(ostra_features::SplitCommaList(""), (List{""}));
  EXPECT_EQ(ostra_features::SplitCommaList(",x"), (List{"", "x"}));
}

using ostra_test::ReadTree;

// The Fake elements sit in a comment, a CDATA section and a processing instruction, none of which
// make tree nodes. Counting one of them would put the scan out of step with the tree. The '>' and
// '<' inside attribute values must not end or start a tag either.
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
  // Lines are looked up by the address of a tree node, so the queries below take references into
  // this very tree. A copied subtree would have other addresses.
  const ostra_features::LineMap lines(document, tree);
  const ptree& features = tree.get_child("Features");
  EXPECT_EQ(lines.LineOf(&features), 4u);
  // Boost's XML reader stores attributes in a child of their own, so the first child of Features
  // is not necessarily a Feature and the loop steps over the others.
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
  // The manager's constructor fills the records while it loads the tree, so they can be queried
  // only after the next line.
  ostra_features::LoadRecords records;
  const ostra::FeatureManagerImpl manager(tree, "", "", "", 0, &records);
  // Six Feature elements give four paths, since 'A' and 'A/B' are each declared twice.
  EXPECT_EQ(records.DeclaredPaths(), (std::vector<std::string>{"A", "A/B", "A/B/C", "A/D"}));

  // Builds one "path<parent path" string per record, with "-" where there is no enclosing feature,
  // so a single comparison checks order and nesting together.
  std::vector<std::string> parents;
  for (const ostra::FeatureLoadRecord& record : records.records()) {
    const ostra::FeatureLoadRecord* parent = records.Parent(record);
    parents.push_back(record.path + "<" + (parent != nullptr ? parent->path : "-"));
    // Find goes by element, not by path, so it must return this same record even where another one
    // has an equal path.
    EXPECT_EQ(records.Find(record.element), &record);
  }
  // Records stand in document order with a feature ahead of those nested in it. The two 'A/B'
  // entries differ in their parent: the nested one has A, the top-level one has none.
  EXPECT_EQ(parents,
            (std::vector<std::string>{"A<-", "A/B<A", "A/B/C<A/B", "A/D<A", "A/B<-", "A<-"}));
  EXPECT_EQ(records.RecordsOf("A/B").size(), 2u);
}

// Elements that share a rule share its sentence, as Enable and Disable do. Names are matched with
// their case, so "feature" is no known element and gets an empty text.
TEST(PlacementOf, TellsWhereEachReadElementStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"Features", "a Features element belongs at the top level or directly inside a Feature"},
      {"Feature", "a Feature belongs inside a Features element"},
      {"Configs", "Configs and Properties belong directly inside a Feature"},
      {"Properties", "Configs and Properties belong directly inside a Feature"},
      {"Enable", "Enable and Disable entries belong inside a Configs element"},
      {"Disable", "Enable and Disable entries belong inside a Configs element"},
      {"Property", "a Property belongs inside a Properties element"},
      {"feature", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(ostra_features::PlacementOf(c.first), c.second);
  }
}

TEST(TagScan, NotesEndTagsThatNameAnotherElement) {
  // A misspelled end tag, then a start tag lacking its '/': the end tag
  // after it names the enclosing element, and one mismatch is noted for
  // it, not one for every tag after it.
  const std::string document =
      "<Features>\n"
      "  <Feature name='A'></Featrue>\n"
      "  <Feature name='B'>\n"
      "    <Properties>\n"
      "      <Property name='p' value='1'>\n"
      "    </Properties>\n"
      "  </Feature>\n"
      "</Features>\n";
  const ostra_features::TagScan scan = ostra_features::ScanTags(document);
  // An ASSERT, because the references below index into the list.
  ASSERT_EQ(scan.mismatches.size(), 2u);
  const ostra_features::TagMismatch& misspelled = scan.mismatches[0];
  EXPECT_EQ(misspelled.endName, "Featrue");
  EXPECT_EQ(misspelled.openName, "Feature");
  EXPECT_EQ(misspelled.endTag.line, 2u);
  EXPECT_EQ(misspelled.endTag.column, 21u);
  EXPECT_FALSE(misspelled.openLacksSlash);
  const ostra_features::TagMismatch& unclosed = scan.mismatches[1];
  EXPECT_EQ(unclosed.openName, "Property");
  EXPECT_EQ(unclosed.openTag.line, 5u);
  EXPECT_EQ(unclosed.openTag.column, 7u);
  EXPECT_EQ(unclosed.endName, "Properties");
  EXPECT_TRUE(unclosed.openLacksSlash);
}

// The comparison forgives case ("CONFIG" gives Configs) and small slips such as a missing, extra
// or swapped letter. "Propertys" is one edit from Property but two from Properties, so the nearer
// one wins. "lang" lacks four letters of language, which is too far, and "value" is itself a
// candidate, so there is nothing to suggest.
TEST(NearestName, SuggestsWhatWasMeant) {
  const std::vector<std::string> elements = {"Features", "Feature",    "Configs", "Enable",
                                             "Disable",  "Properties", "Property"};
  const std::vector<std::string> attributes = {"name", "value", "platform", "language",
                                               "licensing"};
  // Both candidates are one added letter away from the name, so only its length can be the reason
  // for the empty result.
  const std::string longName(300, 'a');
  const std::vector<std::string> longNames = {longName + "b", "b" + longName};
  const struct {
    const char* name;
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

// Blanks around keys, values and commas are dropped, a '#' starts a comment even after a value,
// and the "\r" of a Windows line end does not stick to the last value. A pair of single quotes
// with nothing between them stands for the empty value, which becomes an item of its own.
TEST(ContextsFile, ReadsListsCommentsAndTheEmptyValue) {
  const ostra_features::DeclaredContexts contexts = ostra_features::ParseContexts(
      "# shipped hosts\n"
      "platforms = win32, win64 ,mac64\n"
      "\n"
      "  languages=en_US   # more later\n"
      "licensing = pro, ''\r\n",
      "hosts");
  using List = std::vector<std::string>;
  EXPECT_EQ(contexts.platforms, (List{"win32", "win64", "mac64"}));
  EXPECT_EQ(contexts.languages, (List{"en_US"}));
  EXPECT_EQ(contexts.licensings, (List{"pro", ""}));
}

// If the three mark bytes were kept, they would become part of the first key and "platforms" would
// not be recognised. The text also shows that the licensing list may be left out.
TEST(ContextsFile, DropsAByteOrderMark) {
  const ostra_features::DeclaredContexts contexts =
      ostra_features::ParseContexts("\xEF\xBB\xBFplatforms = win64\nlanguages = en_US\n", "hosts");
  EXPECT_EQ(contexts.platforms, std::vector<std::string>{"win64"});
  EXPECT_EQ(contexts.languages, std::vector<std::string>{"en_US"});
}

// The first text has an unknown key, "language" for "languages", and the second a line without
// '='. The valid first line makes sure that the reported line is counted and not simply 1.
TEST(ContextsFile, NamesTheLineOfAMistake) {
  for (const char* text : {"platforms = a\nlanguage = en_US\n", "platforms = a\nwin64\n"}) {
    SCOPED_TRACE(text);
    try {
      ostra_features::ParseContexts(text, "hosts");
      ADD_FAILURE() << "accepted";
    } catch (const ostra_features::ContextsFileError& error) {
      // The second argument of ParseContexts is the source name, which the error carries back
      // unchanged.
      EXPECT_EQ(error.source, "hosts");
      EXPECT_EQ(error.line, 2u);
    }
  }
}

// For the syntax mistakes the message shows the line as it should be written, so the expected text
// includes the corrected list. In the last case "licensings" and "licensing" are two spellings of
// one key, so the second counts as a repeat and not as an unknown name.
TEST(ContextsFile, ReportsListsWrittenInAnotherSyntaxAtTheirLine) {
  const struct {
    const char* text;
    const char* message;  // a part of the message
  } cases[] = {
      {"languages = en_US\nplatforms = \"win64\", \"mac64\"\n",
       "values are written without quotes: platforms = win64, mac64"},
      {"languages = en_US\nplatforms = 'win64'\n",
       "values are written without quotes: platforms = win64"},
      {"languages = en_US\nplatforms = [win64, mac64]\n",
       "a list is written without brackets: platforms = win64, mac64"},
      {"languages = en_US\nplatforms = win64; mac64\n",
       "values are separated by commas: platforms = win64, mac64"},
      {"platforms = win64\nplatforms = mac64\n", "'platforms' is given again (first at line 1)"},
      {"licensings = pro\nlicensing = home\n", "'licensing' is given again (first at line 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ostra_features::ParseContexts(c.text, "hosts");
      ADD_FAILURE() << "accepted";
    } catch (const ostra_features::ContextsFileError& error) {
      EXPECT_EQ(error.line, 2u);
      EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
  }
}

// Case and surrounding blanks are ignored, and a number reads as yes when it is not zero: "01" and
// "2" do, "00" does not. A word that is not known, such as "maybe", does not count as yes.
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

// An empty text, a blank or a double quote brings the quotes on, while a comma alone does not.
// JsonString puts quotes around its result in any case, escapes control characters and leaves
// valid UTF-8 as it is.
TEST(TextOutput, QuotesOnlyWhatWouldBeAmbiguous) {
  EXPECT_EQ(ostra_features::QuoteIfNeeded("pdf,csv"), "pdf,csv");
  EXPECT_EQ(ostra_features::QuoteIfNeeded(""), "\"\"");
  EXPECT_EQ(ostra_features::QuoteIfNeeded("12 pt"), "\"12 pt\"");
  EXPECT_EQ(ostra_features::QuoteIfNeeded("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(ostra_features::JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(ostra_features::JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

TEST(TextOutput, EscapesWhatATerminalOrAJsonParserWouldMisread) {
  const struct {
    // A std::string because one case holds a NUL, at which a plain char pointer would end. Its
    // length of 7 is given by hand: three letters, the NUL, 'x' and two control bytes.
    std::string text;
    const char* shown;
    const char* json;
  } cases[] = {
      {"plain/Path", "plain/Path", "\"plain/Path\""},
      {"a\nb\tc", "\"a\\nb\\tc\"", "\"a\\nb\\tc\""},
      {std::string("nul\0x\x01\x7f", 7), "\"nul\\x00x\\x01\\x7f\"",
       "\"nul\\u0000x\\u0001\\u007f\""},
      // A lone continuation byte, a surrogate and an overlong form are no
      // UTF-8 characters; the accented letter and the wide ones are.
      {"bad\xff", "\"bad\\xff\"", "\"bad\\ufffd\""},
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\"", "\"\\ufffd\\ufffd\\ufffd\""},
      {"\xc0\xaf", "\"\\xc0\\xaf\"", "\"\\ufffd\\ufffd\""},
      {"\xc3\x9c"
       "berblick",
       "\xc3\x9c"
       "berblick",
       "\"\xc3\x9c"
       "berblick\""},
      {"\"q\"\\", "\"q\"\\", "\"\\\"q\\\"\\\\\""},
      // Blank edges and invisible characters would read as another name.
      {"Cloud/Share ", "\"Cloud/Share \"", "\"Cloud/Share \""},
      {" Cloud", "\" Cloud\"", "\" Cloud\""},
      {"Cloud Share", "Cloud Share", "\"Cloud Share\""},
      {"Cloud\xc2\xa0Share", "\"Cloud\\u00a0Share\"", "\"Cloud\\u00a0Share\""},
      {"Zero\xe2\x80\x8bWidth", "\"Zero\\u200bWidth\"", "\"Zero\\u200bWidth\""},
      // What a terminal obeys past C0, and what turns or hides the text
      // around it: an 8-bit CSI, a right-to-left override, an isolate, a
      // tag beyond U+FFFF (a surrogate pair in JSON).
      {"a\xc2\x9b"
       "2J",
       "\"a\\u009b2J\"", "\"a\\u009b2J\""},
      {"ok\xe2\x80\xae"
       "txt",
       "\"ok\\u202etxt\"", "\"ok\\u202etxt\""},
      {"\xe2\x81\xa6"
       "x",
       "\"\\u2066x\"", "\"\\u2066x\""},
      {"t\xf3\xa0\x81\x81", "\"t\\U000e0041\"", "\"t\\udb40\\udc41\""},
      // What a CI runner takes as a command: "##[" anywhere, "::" first.
      {"x##[error]y", "\"x##\\x5berror]y\"", "\"x##\\u005berror]y\""},
      {"::warning::y", "\"::warning::y\"", "\"::warning::y\""},
      {"a::b", "a::b", "\"a::b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ShowName lets a blank inside a name stand without quotes, unlike QuoteIfNeeded, which quotes
    // "12 pt". Where quotes are added, they also move a leading "::" away from the start, but
    // "##[" counts anywhere, so its bracket has to be escaped.
    EXPECT_EQ(ostra_features::ShowName(c.text), c.shown);
    EXPECT_EQ(ostra_features::JsonString(c.text), c.json);
  }
  // A name that needs escapes is quoted as a whole, so '"' and '\' in it
  // are escaped too.
  EXPECT_EQ(ostra_features::ShowName("\"\n"), "\"\\\"\\n\"");
  EXPECT_EQ(ostra_features::QuoteIfNeeded("x\ny"), "\"x\\ny\"");
}

// Inert adds no quotes and leaves quotes and backslashes alone, since a message is prose. Without
// a quote in front, a "::" that comes first, even after blanks, has its first colon escaped. After
// an escaped newline it no longer starts a line and can stay.
TEST(TextOutput, KeepsAWholeMessageInertAndAsWritten) {
  const struct {
    std::string text;
    const char* inert;
  } cases[] = {
      {"the name 'A \"B\"' is C:\\x", "the name 'A \"B\"' is C:\\x"},
      {"x\n::error file=a::b", "x\\n::error file=a::b"},
      {"\x1b]8;;u\x1b\\y", "\\x1b]8;;u\\x1b\\y"},
      {"  ::notice::x", "  \\x3a:notice::x"},
      {"ok ##[error]", "ok ##\\x5berror]"},
      {"r\xe2\x80\xaet\xff", "r\\u202et\\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ostra_features::Inert(c.text), c.inert);
  }
  // The newline is already turned into a visible backslash and 'n', so of this text only the '%'
  // needs GitHub's percent form. With true as the second argument, ':' and ',' are encoded as
  // well, as they separate the properties of a workflow command.
  EXPECT_EQ(ostra_features::GithubEscaped("50%\n\x1b", false), "50%25\\n\\x1b");
  EXPECT_EQ(ostra_features::GithubEscaped("a:b,c", true), "a%3Ab%2Cc");
}

// An apostrophe goes in front only when the first character could start a formula, so "a=b" stays
// as it is. CSV quoting comes on top of that: the HYPERLINK case has quotes and a comma, so the
// field with its apostrophe is enclosed and its inner quotes are doubled. A carriage return needs
// enclosing too, a tab does not.
TEST(TextOutput, KeepsSpreadsheetsFromReadingCellsAsFormulas) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"Tools/Ruler", "Tools/Ruler"},
      {"=HYPERLINK(\"u\",\"x\")", "\"'=HYPERLINK(\"\"u\"\",\"\"x\"\")\""},
      {"@SUM(1)", "'@SUM(1)"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ostra_features::CsvField(c.text), c.field);
  }
}

// Width is neither bytes nor characters: three Japanese characters take nine bytes and six
// columns, a combining accent takes no column, and an invalid byte counts as one.
TEST(TextOutput, CountsTheColumnsATerminalShows) {
  EXPECT_EQ(ostra_features::DisplayWidth("abc"), 3u);
  EXPECT_EQ(ostra_features::DisplayWidth("\xc3\x9c"
                                         "berblick"),
            9u);
  EXPECT_EQ(ostra_features::DisplayWidth("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), 6u);
  EXPECT_EQ(ostra_features::DisplayWidth("e\xcc\x81"), 1u);  // e and a combining accent
  EXPECT_EQ(ostra_features::DisplayWidth("\xff"), 1u);
  // The table pads by that width. The two wide characters fill four columns and "abcdef" six, so
  // the first row gets two blanks of padding plus the gap of two, four in all.
  ostra_features::Table table;
  table.AddRow({"\xe6\x97\xa5\xe6\x9c\xac", "on"});
  table.AddRow({"abcdef", "off"});
  std::ostringstream out;
  table.Print(out);
  EXPECT_EQ(out.str(),
            "\xe6\x97\xa5\xe6\x9c\xac    on\n"
            "abcdef  off\n");
}

// A column is as wide as its longest cell, header included: "A/Long/Path" has 11 characters, so
// "FEATURE" is followed by four blanks of padding and the gap of two. The empty last cell leaves
// no blanks after "on".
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
