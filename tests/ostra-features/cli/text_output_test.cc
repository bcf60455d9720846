// How names and values are shown: quoted only where needed, escaped where a
// terminal, a JSON parser, a CI runner or a spreadsheet would misread them,
// aligned.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/text_output.h"

namespace {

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
    EXPECT_EQ(ostra_features::ShowName(c.text), c.shown);
    EXPECT_EQ(ostra_features::JsonString(c.text), c.json);
  }
  // A name that needs escapes is quoted as a whole, so '"' and '\' in it
  // are escaped too.
  EXPECT_EQ(ostra_features::ShowName("\"\n"), "\"\\\"\\n\"");
  EXPECT_EQ(ostra_features::QuoteIfNeeded("x\ny"), "\"x\\ny\"");
}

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
  EXPECT_EQ(ostra_features::GithubEscaped("50%\n\x1b", false), "50%25\\n\\x1b");
  EXPECT_EQ(ostra_features::GithubEscaped("a:b,c", true), "a%3Ab%2Cc");
}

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

TEST(TextOutput, CountsTheColumnsATerminalShows) {
  EXPECT_EQ(ostra_features::DisplayWidth("abc"), 3u);
  EXPECT_EQ(ostra_features::DisplayWidth("\xc3\x9c"
                                         "berblick"),
            9u);
  EXPECT_EQ(ostra_features::DisplayWidth("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), 6u);
  EXPECT_EQ(ostra_features::DisplayWidth("e\xcc\x81"), 1u);  // e and a combining accent
  EXPECT_EQ(ostra_features::DisplayWidth("\xff"), 1u);
  ostra_features::Table table;
  table.AddRow({"\xe6\x97\xa5\xe6\x9c\xac", "on"});
  table.AddRow({"abcdef", "off"});
  std::ostringstream out;
  table.Print(out);
  EXPECT_EQ(out.str(),
            "\xe6\x97\xa5\xe6\x9c\xac    on\n"
            "abcdef  off\n");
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
