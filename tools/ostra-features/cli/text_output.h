// Formatting helpers: aligned tables, quoted values, and the escaping of
// each output format.
//
// Names and values come from documents, file names and arguments byte for
// byte, and in CI a stranger's pull request chooses them. They may hold
// control characters, bytes that are not UTF-8, and characters that a
// terminal shows as nothing or that turn the text around them. The rule
// for every such text, in every format, is one: each character a reader
// would act on or not see is written as an escape, in the form of the
// format (\x1b and \u202e in text, \u001b in JSON), and so are the CI
// runner's commands ("##[" anywhere in a line, "::" at a line's start).
// The characters are those Unsafe() says; the forms are below.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_TEXT_OUTPUT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_TEXT_OUTPUT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"

namespace ostra_features {

// Rows of cells printed with every column but the last padded to its widest
// cell and two spaces between columns; trailing blanks are dropped. Widths
// are counted in the columns a terminal gives the text (DisplayWidth).
// Cells are printed as given: pass names through ShowName first.
class Table {
 public:
  void AddRow(std::vector<std::string> cells);
  void Print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// The terminal columns `text` takes: one per UTF-8 character, two for East
// Asian wide and full-width characters, none for combining marks; a byte
// that is not UTF-8 counts one.
std::size_t DisplayWidth(const std::string& text);

// True when `text` holds a control character or a byte that is not part
// of a UTF-8 character, which a terminal would not show as it is.
bool NeedsEscapes(const std::string& text);

// True for the characters no output holds as they are: control characters
// (C0, DEL and the 8-bit C1 ones, which terminals obey), and those shown
// as a blank or as nothing, or that reorder the text around them: spaces
// other than ' ', zero-width and joining marks, direction marks,
// embeddings, overrides and isolates, the byte-order mark, fillers, tags.
bool Unsafe(char32_t c);

// `text` in double quotes, with '"' and '\' escaped, control characters as
// \n, \t, \r or \xHH, bytes that are not UTF-8 as \xHH, the other unsafe
// characters as \uXXXX (\UXXXXXXXX beyond U+FFFF), and the '[' of "##["
// as \x5b.
std::string EscapedInQuotes(const std::string& text);

// `text` with the escapes of EscapedInQuotes for what is unsafe, and a
// "::" that starts it (after blanks) as "\x3a:", but no quotes and '"'
// and '\' as they are: the form of a whole message, which already quotes
// the names it holds, on a terminal, in a CI log or in a SARIF viewer.
std::string Inert(const std::string& text);

// True when a table or a message would show `text` as something else, or
// as more than a name: a blank at either edge ("Cloud/Share " reads as
// "Cloud/Share"), an unsafe character, a byte that is not UTF-8, "##[",
// or a "::" first, which at the start of a line is a CI runner's command.
// The one rule for when a path or name is shown quoted.
bool HiddenInTable(const std::string& text);

// True when `text` holds a character that does not show as itself (one
// that HiddenInTable counts unsafe) or a byte that is not UTF-8: for
// telling an author that a name is not what it looks like.
bool HoldsUnseenCharacter(const std::string& text);

// A feature path or name for display: as it is, unless HiddenInTable, then
// EscapedInQuotes.
std::string ShowName(const std::string& text);

// A name in a message: 'name', or, for one HiddenInTable, ShowName's
// escaped double-quoted form alone, which is quoted already.
std::string Quoted(const std::string& text);

// `text` as is when it is a plain word, otherwise EscapedInQuotes, so that
// values with blanks or nothing at all stay visible.
std::string QuoteIfNeeded(const std::string& text);

// name=value pairs separated by one space, each through QuoteIfNeeded.
std::string FormatProperties(const ostra::FeaturePropertyList& properties);

// `text` as a JSON string literal: always valid JSON, and the same text
// once read. '"', '\' and control characters are escaped (\n, \t, \r,
// \u00XX), the other unsafe characters and the '[' of "##[" too, as
// \uXXXX (a surrogate pair beyond U+FFFF); each byte that is not part of a
// UTF-8 character becomes U+FFFD, the replacement character, written
// \ufffd; everything else passes through as UTF-8.
std::string JsonString(const std::string& text);

// A value in a GitHub Actions workflow command
// ("::warning file=F,line=L,col=C,title=T::MESSAGE"): Inert, then escaped
// as the runner reads it back: '%', CR and LF always, and ':' and ',' too
// in a `property` (file=, title=), where they would end the value.
std::string GithubEscaped(const std::string& text, bool property);

// "ostra-features: SOURCE[:LINE]: error: REASON", the one form of an error
// on standard error: SOURCE through ShowName, REASON through Inert, and
// LINE only when it is not 0.
std::string ErrorLine(const std::string& source, unsigned line, const std::string& reason);

// One field of a CSV record: a cell that a spreadsheet would take as a
// formula (one starting with '=', '+', '-', '@', a tab or CR) starts with
// a "'" instead, which spreadsheets read as "text follows"; then the field
// is quoted when it holds a separator, a quote or a line break. Pass names
// through ShowName first.
std::string CsvField(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_TEXT_OUTPUT_H_
