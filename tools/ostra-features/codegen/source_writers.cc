#include "codegen/source_writers.h"

#include <algorithm>
#include <map>

#include "cli/text_output.h"
#include "codegen/generated_names.h"

namespace ostra_features {
namespace {

const char* LanguageTitle(Language language) {
  switch (language) {
    case Language::kCpp:
      return "C++";
    case Language::kC:
      return "C";
    case Language::kPython:
      return "Python";
    case Language::kTypeScript:
      return "TypeScript";
    case Language::kJavaScript:
      return "JavaScript";
  }
  return "";
}

bool IsFlat(Language language) { return language != Language::kCpp; }

std::string Joined(const std::string& a, const std::string& b, const char* between) {
  return a.empty() ? b : a + between + b;
}

// A problem with the order in which its place was met, so that problems
// come out in the order of the inputs however the tree sorts them.
struct OrderedProblem {
  std::size_t order = 0;
  NamingProblem problem;
};

// One name and the path or tree node that gives it.
struct NameUse {
  std::size_t order = 0;
  PathOrigin origin;
  std::string path;
};

// Reports every use of a name after the first one met, naming that one.
void ReportCollisions(const std::map<std::string, std::vector<NameUse>>& uses, const char* language,
                      std::vector<OrderedProblem>& problems) {
  for (const auto& [name, users] : uses) {
    if (users.size() < 2) continue;
    std::vector<NameUse> sorted = users;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const NameUse& a, const NameUse& b) { return a.order < b.order; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      problems.push_back({sorted[i].order,
                          {sorted[i].origin, codegen_rules::kNameCollision, sorted[i].path,
                           std::string("gives the ") + language + " name " + name + ", as " +
                               Quoted(sorted[0].path) + " does"}});
    }
  }
}

// The C++ names of a component: its namespace and its constant.
std::string CppNamespaceName(const std::vector<std::string>& words) { return PascalCase(words); }
std::string CppConstantName(const std::vector<std::string>& words) {
  return "k" + PascalCase(words);
}

// The flat name of a path whose enclosing path's flat name is `enclosing`,
// without the prefix.
std::string FlatName(const std::string& enclosing, const std::vector<std::string>& words) {
  return Joined(enclosing, UpperSnakeCase(words), "_");
}

// The walk of FindNamingProblems.
class NameChecker {
 public:
  explicit NameChecker(const WriterSettings& settings)
      : settings_(settings), prefix_(NamePrefix(settings)) {}

  void Visit(const PathNode& node, const std::string& path, const std::string& flatName) {
    for (const auto& [component, child] : node.children) {
      const std::string childPath = Joined(path, component, "/");
      const ComponentWords words = WordsOf(component);
      if (!words.problem.empty()) {
        Report(*child, codegen_rules::kUnnamableComponent, childPath,
               "the component " + Quoted(component) + " cannot become a name: " + words.problem);
        continue;  // the names below it would all be wrong
      }
      const std::string pascal = CppNamespaceName(words.words);
      const std::string flat = FlatName(flatName, words.words);
      if (settings_.language == Language::kCpp) {
        siblings_[{&node, pascal}].push_back({child->order, child->origin, childPath});
        if (!child->children.empty() && StartsWithDigit(pascal)) {
          Report(*child, codegen_rules::kUnnamableComponent, childPath,
                 "the component " + Quoted(component) +
                     " cannot name a C++ namespace: it starts with a digit");
        }
      } else if (prefix_.empty() && path.empty() && StartsWithDigit(flat)) {
        Report(*child, codegen_rules::kUnnamableComponent, childPath,
               "the component " + Quoted(component) + " cannot start a " +
                   LanguageTitle(settings_.language) +
                   " name: it starts with a digit (--prefix gives every name a start)");
        continue;
      }
      for (const PathEntry& entry : child->entries) {
        flatUses_[prefix_ + flat].push_back({child->order, entry.origin, entry.path});
      }
      if (child->entries.size() > 1) {
        for (std::size_t i = 1; i < child->entries.size(); ++i) {
          problems_.push_back(
              {child->order,
               {child->entries[i].origin, codegen_rules::kNameCollision, child->entries[i].path,
                "has the components of " + Quoted(child->entries[0].path) +
                    ", so both would get one name"}});
        }
      }
      Visit(*child, childPath, flat);
    }
  }

  std::vector<NamingProblem> Problems() {
    if (settings_.language == Language::kCpp) {
      for (const auto& [key, users] : siblings_) {
        // Names are only compared among the children of one node.
        std::map<std::string, std::vector<NameUse>> one{{key.second, users}};
        ReportCollisions(one, "C++", problems_);
      }
    } else {
      // Entries of one node were reported together above.
      std::map<std::string, std::vector<NameUse>> distinct;
      for (const auto& [name, users] : flatUses_) {
        std::vector<NameUse>& kept = distinct[name];
        for (const NameUse& use : users) {
          const bool sameNode =
              !kept.empty() && PathComponents(kept.front().path) == PathComponents(use.path);
          if (!sameNode) kept.push_back(use);
        }
      }
      ReportCollisions(distinct, LanguageTitle(settings_.language), problems_);
    }
    std::stable_sort(
        problems_.begin(), problems_.end(),
        [](const OrderedProblem& a, const OrderedProblem& b) { return a.order < b.order; });
    std::vector<NamingProblem> problems;
    for (OrderedProblem& problem : problems_) problems.push_back(std::move(problem.problem));
    return problems;
  }

 private:
  void Report(const PathNode& node, const char* rule, const std::string& path,
              const std::string& message) {
    problems_.push_back({node.order, {node.origin, rule, path, message}});
  }

  const WriterSettings& settings_;
  const std::string prefix_;
  std::vector<OrderedProblem> problems_;
  std::map<std::pair<const PathNode*, std::string>, std::vector<NameUse>> siblings_;
  std::map<std::string, std::vector<NameUse>> flatUses_;
};

// A comment's text, safe in every comment form: nothing a terminal or an
// editor acts on (Inert), a C comment never closed early ("*\/") and no
// trigraph ("?\?"), which some C compilers still read inside comments. A
// line comment never ends in '\', which would continue it onto the next
// line: the facts end in a name or in a quoted value.
std::string CommentText(const std::string& text) {
  const std::string safe = Inert(text);
  std::string out;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    out += safe[i];
    const bool closes = safe[i] == '*' && i + 1 < safe.size() && safe[i + 1] == '/';
    const bool trigraph = safe[i] == '?' && i + 1 < safe.size() && safe[i + 1] == '?';
    if (closes || trigraph) out += '\\';
  }
  return out;
}

// Writes lines, remembering the path each is about.
class Lines {
 public:
  void Add(const std::string& line, const std::string& path = std::string()) {
    text_ += line;
    text_ += '\n';
    paths_.push_back(path);
  }
  void Comment(Language language, const std::string& text,
               const std::string& path = std::string()) {
    switch (language) {
      case Language::kC:
        Add("/* " + CommentText(text) + " */", path);
        break;
      case Language::kPython:
        Add("# " + CommentText(text), path);
        break;
      default:
        Add("// " + CommentText(text), path);
        break;
    }
  }
  GeneratedSource Take() { return {std::move(text_), std::move(paths_)}; }

 private:
  std::string text_;
  std::vector<std::string> paths_;
};

// The file names of the inputs, without their folders, so that a file
// made in one checkout matches one made in another.
std::string SourceNames(const std::vector<std::string>& sources, bool builtInLists) {
  std::string names;
  for (const std::string& source : sources) {
    const std::size_t slash = source.find_last_of("/\\");
    names = Joined(names, ShowName(slash == std::string::npos ? source : source.substr(slash + 1)),
                   ", ");
  }
  if (!builtInLists) return names;
  return names.empty() ? "the built-in lists" : names + " and the built-in lists";
}

// A path as a string literal. Every component that reaches the writer is
// made of ASCII letters, digits and ' ', '-', '_', '.', so nothing in it
// needs an escape in any of the languages.
std::string Literal(const std::string& path) { return "\"" + path + "\""; }

std::vector<std::string> NamespaceParts(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find("::", start);
    parts.push_back(name.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 2;
  }
}

void WriteCppNode(const PathNode& node, Lines& lines, bool top) {
  for (const auto& [component, child] : node.children) {
    const std::vector<std::string> words = WordsOf(component).words;
    if (top) lines.Add("");
    for (const PathEntry& entry : child->entries) {
      lines.Comment(Language::kCpp, DescribeFacts(entry.facts), entry.path);
      lines.Add("constexpr char " + CppConstantName(words) + "[] = " + Literal(entry.path) + ";",
                entry.path);
    }
    if (child->children.empty()) continue;
    lines.Add("namespace " + CppNamespaceName(words) + " {");
    WriteCppNode(*child, lines, false);
    lines.Add("}  // namespace " + CppNamespaceName(words));
  }
}

// Every path under `node` with its flat name, in the tree's order.
void CollectFlat(const PathNode& node, const std::string& flatName, bool top,
                 std::vector<std::pair<std::string, const PathEntry*>>& out,
                 std::vector<std::size_t>& groupStarts) {
  for (const auto& [component, child] : node.children) {
    const std::string flat = FlatName(flatName, WordsOf(component).words);
    if (top) groupStarts.push_back(out.size());
    for (const PathEntry& entry : child->entries) out.push_back({flat, &entry});
    CollectFlat(*child, flat, false, out, groupStarts);
  }
}

std::string Guard(const std::string& name) {
  std::string guard;
  for (const char c : name) {
    guard += c == ':' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  std::string collapsed;
  for (const char c : guard) {
    if (c == '_' && !collapsed.empty() && collapsed.back() == '_') continue;
    collapsed += c;
  }
  return collapsed;
}

void WriteHeading(const WriterSettings& settings, const DeclaredPaths& paths, Lines& lines) {
  lines.Comment(settings.language, "Generated by ostra-features codegen from " +
                                       SourceNames(paths.sources(), settings.builtInLists) +
                                       "; do not edit.");
  lines.Comment(settings.language, "To make it again: " + settings.command);
  lines.Comment(settings.language,
                "Each name holds one feature path, to pass where a path is asked for.");
}

GeneratedSource WriteCpp(const DeclaredPaths& paths, const WriterSettings& settings) {
  Lines lines;
  WriteHeading(settings, paths, lines);
  const std::string guard = Guard(settings.cppNamespace) + "_H_";
  lines.Add("");
  lines.Add("#ifndef " + guard);
  lines.Add("#define " + guard);
  lines.Add("");
  const std::vector<std::string> parts = NamespaceParts(settings.cppNamespace);
  // C++11 has no nested namespace definition.
  for (const std::string& part : parts) lines.Add("namespace " + part + " {");
  WriteCppNode(paths.root(), lines, true);
  lines.Add("");
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    lines.Add("}  // namespace " + *part);
  }
  lines.Add("");
  lines.Add("#endif  // " + guard);
  return lines.Take();
}

GeneratedSource WriteFlat(const DeclaredPaths& paths, const WriterSettings& settings) {
  Lines lines;
  WriteHeading(settings, paths, lines);
  const std::string prefix = NamePrefix(settings);
  const std::string guard = prefix + "PATHS_H_";
  if (settings.language == Language::kC) {
    lines.Add("");
    lines.Add("#ifndef " + guard);
    lines.Add("#define " + guard);
  }
  std::vector<std::pair<std::string, const PathEntry*>> names;
  std::vector<std::size_t> groupStarts;
  CollectFlat(paths.root(), "", true, names, groupStarts);
  std::size_t group = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    while (group < groupStarts.size() && groupStarts[group] <= i) {
      if (groupStarts[group] == i) lines.Add("");
      ++group;
    }
    const std::string name = prefix + names[i].first;
    const PathEntry& entry = *names[i].second;
    lines.Comment(settings.language, DescribeFacts(entry.facts), entry.path);
    switch (settings.language) {
      case Language::kC:
        lines.Add("#define " + name + " " + Literal(entry.path), entry.path);
        break;
      case Language::kPython:
        lines.Add(name + " = " + Literal(entry.path), entry.path);
        break;
      default:
        lines.Add("export const " + name + " = " + Literal(entry.path) + ";", entry.path);
        break;
    }
  }
  if (settings.language == Language::kC) {
    lines.Add("");
    lines.Add("#endif /* " + guard + " */");
  }
  if (settings.language == Language::kTypeScript) {
    lines.Add("");
    lines.Comment(settings.language, "Every path above, as a type that takes no other string.");
    if (names.empty()) lines.Add("export type FeaturePath = never;");
    if (!names.empty()) lines.Add("export type FeaturePath =");
    for (std::size_t i = 0; i < names.size(); ++i) {
      lines.Add("  | typeof " + prefix + names[i].first + (i + 1 == names.size() ? ";" : ""),
                names[i].second->path);
    }
  }
  return lines.Take();
}

}  // namespace

bool LanguageNamed(const std::string& name, Language& language) {
  static const std::map<std::string, Language> kNames = {
      {"cpp", Language::kCpp},
      {"c", Language::kC},
      {"python", Language::kPython},
      {"typescript", Language::kTypeScript},
      {"javascript", Language::kJavaScript},
  };
  const auto found = kNames.find(name);
  if (found == kNames.end()) return false;
  language = found->second;
  return true;
}

std::string NamePrefix(const WriterSettings& settings) {
  if (settings.prefixGiven) return settings.prefix;
  return settings.language == Language::kC ? "OSTRA_FEATURE_" : "";
}

std::vector<NamingProblem> FindNamingProblems(const DeclaredPaths& paths,
                                              const WriterSettings& settings) {
  NameChecker checker(settings);
  checker.Visit(paths.root(), "", "");
  return checker.Problems();
}

namespace {

// The name of a path of `components` (at least one), after `name`: C++'s
// when `cpp`, else the flat one without its prefix; empty when a component
// gives no name. `wordsOf` cuts a component into words.
template <class WordsOfComponent>
std::string NameOfComponents(const std::vector<std::string>& components, bool cpp, std::string name,
                             WordsOfComponent&& wordsOf) {
  for (std::size_t i = 0; i < components.size(); ++i) {
    const ComponentWords& words = wordsOf(components[i]);
    if (!words.problem.empty()) return "";
    if (!cpp) {
      name = FlatName(name, words.words);
    } else if (i + 1 == components.size()) {
      name += "::" + CppConstantName(words.words);
    } else {
      name += "::" + CppNamespaceName(words.words);
    }
  }
  return name;
}

}  // namespace

std::string NameOfPath(const std::string& path, const WriterSettings& settings) {
  const std::vector<std::string> components = PathComponents(path);
  if (components.empty()) return "";
  const bool cpp = settings.language == Language::kCpp;
  const std::string name = NameOfComponents(components, cpp, cpp ? settings.cppNamespace : "",
                                            [](const std::string& c) { return WordsOf(c); });
  return cpp || name.empty() ? name : NamePrefix(settings) + name;
}

GeneratedPathNames PathNamer::NamesOf(const std::string& path) {
  const std::vector<std::string> components = PathComponents(path);
  if (components.empty()) return {};
  const auto wordsOf = [this](const std::string& component) -> const ComponentWords& {
    auto found = words_.find(component);
    if (found == words_.end()) found = words_.emplace(component, WordsOf(component)).first;
    return found->second;
  };
  GeneratedPathNames names;
  names.cpp = NameOfComponents(components, true, "", wordsOf);
  if (!names.cpp.empty()) names.flat = NameOfComponents(components, false, "", wordsOf);
  return names;
}

GeneratedSource WriteSource(const DeclaredPaths& paths, const WriterSettings& settings) {
  return IsFlat(settings.language) ? WriteFlat(paths, settings) : WriteCpp(paths, settings);
}

}  // namespace ostra_features
