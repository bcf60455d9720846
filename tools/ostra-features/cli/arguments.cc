/*
 * Turns a subcommand's raw argument strings into a ParsedArguments, then reads typed settings out
 * of it. ParseArguments comes first and checks names against what the caller accepts; ContextFrom
 * and FormatOption later look their values up in that result and fill in defaults for options that
 * were not given. Text that does not fit leaves these steps as a UsageError, so a caller gets a
 * complete result or none.
 */
#include "cli/arguments.h"

#include "cli/suggestions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ostra_features {

namespace {

// " (did you mean '--X'?)" for an option name near a known one.
std::string OptionSuggestion(const std::string& name, const KnownOptions& known) {
  std::vector<std::string> names(known.withValue.begin(), known.withValue.end());
  names.insert(names.end(), known.flags.begin(), known.flags.end());
  // ParseArguments handles help itself, so no subcommand need list it; adding it here lets a slip
  // such as --hepl be matched against it too.
  names.emplace_back("help");
  const std::string nearest = NearestName(name, names);
  return nearest.empty() ? "" : " (did you mean '--" + nearest + "'?)";
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args, const KnownOptions& known) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Asking for help does not stop the loop, so a bad option later in the line still throws.
    if (arg == "-h" || arg == "--help") {
      parsed.help = true;
      continue;
    }
    if (arg.compare(0, 2, "--") != 0) throw UsageError("unknown option '" + arg + "'");
    const std::size_t equals = arg.find('=');
    // For --format=json the '=' is at index 8, so the name is the 6 characters from index 2,
    // format.
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (known.flags.count(name) != 0) {
      if (equals != std::string::npos) throw UsageError("option '--" + name + "' takes no value");
      parsed.flags.insert(name);
    } else if (known.withValue.count(name) != 0) {
      if (equals != std::string::npos) {
        parsed.values[name] = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is the value whatever it looks like, so --options -1 works; advancing
        // i keeps it from being read again.
        parsed.values[name] = args[++i];
      } else {
        throw UsageError("option '--" + name + "' needs a value");
      }
      parsed.allValues[name].push_back(parsed.values[name]);
    } else {
      throw UsageError("unknown option '--" + name + "'" + OptionSuggestion(name, known));
    }
  }
  return parsed;
}

const std::set<std::string>& ContextOptionNames() {
  static const std::set<std::string> kNames = {"platform", "language", "licensing", "options"};
  return kNames;
}

namespace {

std::string ValueOr(const ParsedArguments& parsed, const std::string& name,
                    const std::string& fallback) {
  const auto found = parsed.values.find(name);
  return found == parsed.values.end() ? fallback : found->second;
}

}  // namespace

HostContext ContextFrom(const ParsedArguments& parsed) {
  HostContext context;
  context.platform = ValueOr(parsed, "platform", "");
  context.language = ValueOr(parsed, "language", "");
  context.licensing = ValueOr(parsed, "licensing", "");
  context.options = ParseOptionBits(ValueOr(parsed, "options", "0"));
  return context;
}

// The reference points into `context`, which must outlive it.
const std::string& ContextString(const HostContext& context, ostra::ConditionList kind) {
  switch (kind) {
    case ostra::ConditionList::kPlatform:
      return context.platform;
    case ostra::ConditionList::kLanguage:
      return context.language;
    case ostra::ConditionList::kLicensing:
      break;
  }
  return context.licensing;
}

int ParseOptionBits(const std::string& text) {
  // Decimal unless written 0x...; a leading 0 does not mean octal here.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.c_str() + (hex ? 2 : 0);
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success.
  errno = 0;
  const long value = std::strtol(begin, &end, hex ? 16 : 10);
  // strtol reads "" as 0 with nothing left over, hence the separate empty test. Where long has 64
  // bits, 0xFFFFFFFF parses as 4294967295 and the INT_MAX test rejects it.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    throw UsageError("--options expects an integer, not '" + text + "'");
  }
  return static_cast<int>(value);
}

std::vector<std::string> SplitCommaList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = text.find(',', begin);
    // For a,b the comma at 1 gives a and moves begin to 2; the search then fails and the rest, b,
    // is the last item.
    items.push_back(
        text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
    if (comma == std::string::npos) return items;
    begin = comma + 1;
  }
}

Format FormatOption(const ParsedArguments& parsed, const std::vector<std::string>& allowed) {
  const auto given = parsed.values.find("format");
  // The default is checked like a given name, so `allowed` must contain table.
  const std::string name = given == parsed.values.end() ? "table" : given->second;
  bool known = false;
  for (const std::string& candidate : allowed) known = known || candidate == name;
  if (!known) {
    std::string list;
    for (const std::string& candidate : allowed) {
      // The last item is recognised by its address, which gives 'table', 'csv' or 'json'.
      list += (list.empty() ? "'" : (&candidate == &allowed.back() ? " or '" : ", '")) + candidate +
              "'";
    }
    throw UsageError("--format must be " + list + ", not '" + name + "'");
  }
  if (name == "compact") return Format::kCompact;
  if (name == "csv") return Format::kCsv;
  if (name == "json") return Format::kJson;
  if (name == "markdown") return Format::kMarkdown;
  if (name == "github") return Format::kGithub;
  if (name == "html") return Format::kHtml;
  return Format::kTable;
}

}  // namespace ostra_features
