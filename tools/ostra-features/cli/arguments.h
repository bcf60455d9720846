// Command-line parsing shared by the subcommands.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_ARGUMENTS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_ARGUMENTS_H_

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/condition_list.h"

namespace ostra_features {

// Bad usage: the message goes to standard error and the tool exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options one subcommand accepts, without their leading "--".
struct KnownOptions {
  std::set<std::string> withValue;  // --name VALUE or --name=VALUE
  std::set<std::string> flags;      // --name
};

struct ParsedArguments {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;  // a repeated option keeps its last value
  std::map<std::string, std::vector<std::string>> allValues;  // every value, in order
  std::set<std::string> flags;
  bool help = false;
};

// Splits `args` into options and positionals. "-" is a positional (standard
// input), "--" ends the options, "-h" and "--help" ask for help. Throws
// UsageError for an unknown option or a missing value.
ParsedArguments ParseArguments(const std::vector<std::string>& args, const KnownOptions& known);

// The context a host passes to InitFeatureManager.
struct HostContext {
  std::string platform;
  std::string language;
  std::string licensing;
  int options = 0;
};

// The context string of `context` that a condition list of `kind` is
// matched against.
const std::string& ContextString(const HostContext& context, ostra::ConditionList kind);

// The options every answering subcommand takes.
const std::set<std::string>& ContextOptionNames();

// --platform, --language, --licensing and --options of `parsed`; absent
// strings are empty and absent options are 0.
HostContext ContextFrom(const ParsedArguments& parsed);

// Parses an option integer written in decimal or as 0x... hexadecimal.
int ParseOptionBits(const std::string& text);

// The forms a subcommand's output takes.
enum class Format { kTable, kCompact, kCsv, kJson, kMarkdown, kGithub, kHtml };

// The --format of `parsed`, "table" when not given; throws UsageError
// naming the `allowed` forms for any other.
Format FormatOption(const ParsedArguments& parsed, const std::vector<std::string>& allowed);

// Cuts a comma list into its items, empty ones included, so that ","
// stands for one empty value and "a,b" for two.
std::vector<std::string> SplitCommaList(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_ARGUMENTS_H_
