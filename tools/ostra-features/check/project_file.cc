#include "check/project_file.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include <toml++/toml.h>

#include "check/diagnostics.h"
#include "cli/input.h"
#include "cli/suggestions.h"

namespace ostra_features {
namespace {

namespace fs = std::filesystem;

// The table that holds check's settings, beside the top level.
constexpr char kCheckTable[] = "check";

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> kKeys = {"contexts",   "platforms",   "languages",
                                                 "licensings", "ignore",      "strict",
                                                 "quiet",      "max-warnings"};
  return kKeys;
}

unsigned LineOf(const toml::node& node) { return node.source().begin.line; }

// Reads the values of one file, each at its line.
class SettingsReader {
 public:
  SettingsReader(const std::string& source, ProjectSettings& settings)
      : source_(source), settings_(settings) {}

  // The keys of the top level and of [check], in the order of their lines
  // (a table holds its keys sorted by name), so that a key given twice is
  // reported where it is given again.
  void ReadKeys(const toml::table& top) {
    std::vector<Entry> entries;
    Collect(top, true, entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.line < b.line; });
    for (const Entry& entry : entries) {
      const auto earlier = lines_.find(entry.name);
      if (earlier != lines_.end()) {
        Fail(entry.line, "'" + entry.name + "' is given again (first at line " +
                             std::to_string(earlier->second) + "): give it once");
      }
      lines_[entry.name] = entry.line;
      ReadKey(entry.name, *entry.node, entry.line);
    }
  }

  // A contexts file and a list of hosts both say which hosts to check
  // against; neither is taken over the other silently.
  void CheckConflicts() const {
    const auto contexts = lines_.find("contexts");
    if (contexts == lines_.end()) return;
    for (const char* list : {"platforms", "languages", "licensings"}) {
      const auto given = lines_.find(list);
      if (given == lines_.end()) continue;
      const bool listFirst = given->second < contexts->second;
      Fail(listFirst ? contexts->second : given->second,
           std::string("'") + list + "' and 'contexts' both give the hosts (" +
               (listFirst ? std::string("'") + list + "' at line " : "'contexts' at line ") +
               std::to_string(listFirst ? given->second : contexts->second) +
               "): give a contexts file or the lists, not both");
    }
  }

 private:
  struct Entry {
    std::string name;
    const toml::node* node;
    unsigned line;
  };

  // The settings of `table`, and of the [check] table within the top level.
  void Collect(const toml::table& table, bool top, std::vector<Entry>& entries) const {
    for (const auto& [key, node] : table) {
      const std::string name(key.str());
      const unsigned line = key.source().begin.line;
      if (top && name == kCheckTable) {
        if (!node.is_table()) Fail(line, "'check' must be a table: [check]");
        Collect(*node.as_table(), false, entries);
        continue;
      }
      if (std::find(Keys().begin(), Keys().end(), name) == Keys().end()) {
        std::vector<std::string> candidates = Keys();
        if (top) candidates.push_back(kCheckTable);
        Fail(line,
             (node.is_table() ? "unknown table [" + name + "]" : "unknown key '" + name + "'") +
                 DidYouMean(name, candidates));
      }
      entries.push_back({name, &node, line});
    }
  }

  void ReadKey(const std::string& key, const toml::node& node, unsigned line) {
    if (key == "contexts") {
      const fs::path file = String(key, node, line);
      settings_.contextsFile =
          file.is_absolute() ? file.string() : (fs::path(source_).parent_path() / file).string();
    } else if (key == "platforms" || key == "languages" || key == "licensings") {
      std::vector<std::string>& list = key == "platforms"   ? settings_.contexts.platforms
                                       : key == "languages" ? settings_.contexts.languages
                                                            : settings_.contexts.licensings;
      list = Strings(key, node, line);
      settings_.hasContexts = true;
    } else if (key == "ignore") {
      ReadIgnored(node, line);
    } else if (key == "strict" || key == "quiet") {
      const std::optional<bool> value = node.value_exact<bool>();
      if (!value) Fail(line, "'" + key + "' must be true or false");
      (key == "strict" ? settings_.strict : settings_.quiet) = *value;
    } else {
      const std::optional<int64_t> value = node.value_exact<int64_t>();
      if (!value || *value < 0 || *value > 999999999) {
        Fail(line, "'max-warnings' must be a count of 0 or more");
      }
      settings_.maxWarnings = static_cast<long>(*value);
    }
  }

  void ReadIgnored(const toml::node& node, unsigned line) {
    std::vector<std::string> ids;
    for (const RuleInfo& info : AllRules()) ids.emplace_back(info.id);
    const toml::array* rules = node.as_array();
    if (rules == nullptr) Fail(line, "'ignore' must be an array of rule ids: [\"rule\", ...]");
    for (const toml::node& rule : *rules) {
      const std::optional<std::string> id = rule.value_exact<std::string>();
      if (!id) Fail(LineOf(rule), "'ignore' must be an array of rule ids: [\"rule\", ...]");
      if (FindRule(*id) == nullptr)
        Fail(LineOf(rule), "no rule '" + *id + "'" + DidYouMean(*id, ids));
      settings_.ignore.push_back(*id);
    }
  }

  std::string String(const std::string& key, const toml::node& node, unsigned line) const {
    const std::optional<std::string> value = node.value_exact<std::string>();
    if (!value) Fail(line, "'" + key + "' must be a string: \"...\"");
    return *value;
  }

  std::vector<std::string> Strings(const std::string& key, const toml::node& node,
                                   unsigned line) const {
    const toml::array* array = node.as_array();
    if (array == nullptr) Fail(line, "'" + key + "' must be an array of strings: [\"...\", ...]");
    std::vector<std::string> values;
    for (const toml::node& item : *array) {
      const std::optional<std::string> value = item.value_exact<std::string>();
      if (!value) Fail(LineOf(item), "'" + key + "' must be an array of strings: [\"...\", ...]");
      values.push_back(*value);
    }
    return values;
  }

  [[noreturn]] void Fail(unsigned line, const std::string& message) const {
    throw ContextsFileError{source_, line, message};
  }

  const std::string& source_;
  ProjectSettings& settings_;
  std::map<std::string, unsigned> lines_;  // the line each key was given at
};

// Whether `folder` lies strictly inside `top`; both absolute and normal.
bool IsInside(const fs::path& folder, const fs::path& top) {
  const auto mismatch = std::mismatch(top.begin(), top.end(), folder.begin(), folder.end());
  if (mismatch.first != top.end()) return false;
  // A trailing separator of `top` reads as one empty component.
  for (auto rest = mismatch.second; rest != folder.end(); ++rest) {
    if (!rest->empty()) return true;
  }
  return false;
}

}  // namespace

ProjectSettings ParseProjectFile(const std::string& text, const std::string& source) {
  ProjectSettings settings;
  settings.source = source;
  toml::table table;
  try {
    table = toml::parse(text, source);
  } catch (const toml::parse_error& error) {
    throw ContextsFileError{source, error.source().begin.line, std::string(error.description())};
  }
  SettingsReader reader(source, settings);
  reader.ReadKeys(table);
  reader.CheckConflicts();
  return settings;
}

std::string FindProjectFile(const std::string& documentPath) {
  std::error_code error;
  // The path is found relative to where the document was named, so that
  // messages show it as the user would write it; the absolute folder tells
  // where to stop. A project file above the working directory, where no
  // repository's top stops the search, may be anyone's (one planted in
  // /tmp, say), so the search stays at or below the working directory.
  fs::path relative = fs::path(documentPath).parent_path();
  if (relative.empty()) relative = ".";
  fs::path folder = fs::weakly_canonical(fs::absolute(relative, error), error);
  if (error) return "";
  const fs::path workingDirectory = fs::weakly_canonical(fs::current_path(error), error);
  if (error) return "";
  for (;;) {
    const fs::path candidate = relative / kProjectFileName;
    if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    if (fs::exists(folder / ".git", error) || !IsInside(folder, workingDirectory)) return "";
    folder = folder.parent_path();
    relative /= "..";
  }
}

ProjectSettings ReadProjectFile(const std::string& path) {
  return ParseProjectFile(ReadWholeInput(path), path);
}

DeclaredContexts ReadProjectContexts(const ProjectSettings& settings) {
  std::string text;
  try {
    text = ReadRegularFile(settings.contextsFile);
  } catch (InputError& error) {
    error.reason += " (the contexts file named by " + settings.source + ")";
    throw;
  }
  return ParseContexts(text, settings.contextsFile);
}

}  // namespace ostra_features
