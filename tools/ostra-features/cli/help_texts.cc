/*
 * Supplies the --help text of the tool and of its subcommands as string literals, which live as
 * long as the program, so callers never free or copy them. Two macros carry the option lines that
 * several texts share: one for commands that answer in a single context, one for those that take
 * lists of contexts. The texts are plain data that nothing here compares with the parser, so a
 * changed option, default or exit code has to be changed in the wording as well.
 */
#include "cli/commands.h"

namespace ostra_features {

// The exit codes in the last paragraph restate the kExit constants of commands.h. What 1 means
// depends on the command, so a command that gains a use for kExitFindings needs a mention there
// too.
const char* ToolHelp() {
  // In a raw string the line breaks and leading spaces are printed as they stand. The text starts
  // right after the opening parenthesis, so that no blank line comes first, and the break before
  // the closing one ends the last line.
  return R"(usage: ostra-features COMMAND [ARGS...]

Shows what the ostra feature manager decides for a feature configuration.

commands:
  eval [CONFIG]          every feature the document declares, with its answer
  query CONFIG PATH...   the answer for each PATH; exit 1 when any is off
  matrix CONFIG          the answers for every combination of contexts
  explain CONFIG PATH    why PATH reads as it does
  check CONFIG|DIR...    what the library will ignore or can never apply
  diff OLD NEW           the features whose answers or properties differ
  codegen CONFIG...      source that names every declared feature path
  refs CONFIG|DIR... --source DIR...
                         paths host sources ask for that nothing declares,
                         and features no source names or that never change

CONFIG is a file, or '-' for standard input. 'ostra-features COMMAND --help'
describes each command. Exit codes: 0 success, 1 answered but not everything
on (query), warnings past a gate (check), differences (diff), or paths that
cannot be named or a stale file (codegen), undeclared paths (refs), 2 bad usage or an input that
cannot be read, 3 a document the reader rejects.
)";
}

// This has to be a macro of literals: the compiler joins adjacent literals, but could not join a
// const char* variable to them. Each line ends in \n so that a text can go straight on with its
// own options. The defaults restate the ones ContextFrom fills in, empty strings and 0.
#define OSTRA_CONTEXT_OPTIONS                                                   \
  "  --platform P     the host's platform string, e.g. win64 (default empty)\n" \
  "  --language L     the host's language string, e.g. en_US (default empty)\n" \
  "  --licensing S    the host's licensing string, e.g. pro (default empty)\n"  \
  "  --options N      the option bits, decimal or 0x hex (default 0)\n"

// CONFIG is optional here, and RunEval is the one command function handed a ToolEnvironment, which
// BundledExamplePath needs to find the example.
const char* EvalHelp() {
  // Adjacent literals are joined with nothing between them, so a piece that loses its \n runs into
  // the next. The space before the macro name matters as well: written directly against the
  // closing quote, the name would be read as a literal suffix and not expanded.
  return "usage: ostra-features eval [CONFIG] [context options] [--format table|json]\n"
         "\n"
         "Loads CONFIG as a host would and prints every feature path the document\n"
         "declares, in document order, with its answer and its properties. Without\n"
         "CONFIG it uses the bundled example configuration.\n"
         "\n"
         "options:\n" OSTRA_CONTEXT_OPTIONS "  --format F       'table' (default) or 'json'\n";
}

// The two exit codes are kExitSuccess and kExitFindings. One PATH that is off is enough for 1,
// however many others are on, so a script can test several features in one call.
const char* QueryHelp() {
  // The text ends with the macro, so the \n of the macro's last line is also what ends the help
  // output.
  return "usage: ostra-features query CONFIG PATH... [context options]\n"
         "\n"
         "Prints 'on' or 'off' for each PATH, one line each. Exits with 0 when every\n"
         "PATH is on and with 1 otherwise.\n"
         "\n"
         "options:\n" OSTRA_CONTEXT_OPTIONS;
}

// Here the strings are lists, while --options stays one number that holds for all the
// combinations. --licensing is therefore a list in these commands but a single string under
// OSTRA_CONTEXT_OPTIONS. The descriptions start at column 22 instead of 19, to fit the longer
// names, so lines cannot move between the two macros without being realigned.
#define OSTRA_CONTEXT_LIST_OPTIONS                                               \
  "  --contexts FILE     the lists of a contexts file (see the documentation)\n" \
  "  --platforms A,B     platform strings, replacing the file's list\n"          \
  "  --languages X,Y     language strings, replacing the file's list\n"          \
  "  --licensings S,T    licensing strings, replacing the file's list\n"         \
  "                      (--licensing is the same)\n"                            \
  "  --options N         the option bits, decimal or 0x hex (default 0)\n"

// The columns are the product of the three lists. A list that is not given counts as one empty
// string, not as no entries: two platforms, three languages and no licensings make 2 * 3 * 1 = 6
// columns. The 120-column limit is only quoted here, so a change to it has to reach this text.
const char* MatrixHelp() {
  // A second usage line is indented to the first argument: "usage: ostra-features " is 22
  // characters and "matrix " 7, so 29 spaces. A renamed command needs a new indent.
  return "usage: ostra-features matrix CONFIG [context lists] [--only-differing]\n"
         "                             [--format table|compact|csv|json|html]\n"
         "\n"
         "Prints one row per declared feature path and one column per combination\n"
         "of the listed platform, language and licensing strings. A list that is\n"
         "not given stands for the empty string; '' in a header is the empty string.\n"
         "\n"
         "options:\n" OSTRA_CONTEXT_LIST_OPTIONS
         "  --only-differing    only the rows whose answer is not the same everywhere\n"
         "  --format F          'table' (default: on and off under the three context\n"
         "                      strings, or 'compact' when that is over 120 columns\n"
         "                      wide), 'compact' (one character per context, the\n"
         "                      contexts listed below), 'csv', 'json', or 'html' (one\n"
         "                      self-contained page with each cell's explanation)\n";
}

// Exit code 1 means a difference was found, not that the run failed; trouble such as an unreadable
// input is 2. The form names offered here each have a branch in FormatOption, and a new one needs
// both a branch there and a line here.
const char* DiffHelp() {
  return "usage: ostra-features diff OLD NEW [context lists]\n"
         "                           [--format table|markdown|github|json|html]\n"
         "\n"
         "Prints one line for each way a feature's answer or properties change\n"
         "between the configurations OLD and NEW, with the contexts it changes in,\n"
         "summarised; features that only one of them declares are marked added or\n"
         "removed. Exits with 0 when nothing differs and with 1 when something does.\n"
         "\n"
         "options:\n" OSTRA_CONTEXT_LIST_OPTIONS
         "  --format F          'table' (default), 'markdown' (a pull-request comment),\n"
         "                      'github' (workflow annotations), 'json' (each context's\n"
         "                      differences), or 'html' (one self-contained page)\n";
}

// The rules are named in words here, so a new way for the library to decide an answer needs its
// own phrase. Option bit 0 is the lowest bit of --options: 1 and 0x5 set it, while 4 and the
// default 0 leave it clear.
const char* ExplainHelp() {
  return "usage: ostra-features explain CONFIG PATH [context options]\n"
         "\n"
         "Prints the answer for PATH and the rule that decided it: no configuration,\n"
         "the always-on list, the suppressible list under option bit 0, an ancestor\n"
         "that blocks, the path's own stored state, or no stored state. For stored\n"
         "states it shows the element's enabled value and which Enable or Disable\n"
         "entry matched, on which attribute.\n"
         "\n"
         "options:\n" OSTRA_CONTEXT_OPTIONS;
}

// --max-warnings N is a limit that may be reached but not passed: with 5, five warnings still
// succeed and the sixth gives exit code 1, and with 0 the first one does. --quiet changes only
// what is printed, so a run can exit with 1 for warnings it did not show.
const char* CheckHelp() {
  // The forms differ from those of eval, matrix and diff: 'text' and 'sarif' have no value in
  // Format, and FormatOption falls back to "table", so this --format cannot go through
  // FormatOption as it stands.
  return "usage: ostra-features check CONFIG|DIR... [--strict] [--quiet] [--max-warnings N]\n"
         "                            [--contexts FILE] [--ignore RULE[,RULE...]]\n"
         "                            [--format text|json|sarif|github]\n"
         "                            [--fix [--dry-run] [--unsafe-fixes]\n"
         "                                   [--fix-follow-links]]\n"
         "                            [--config FILE | --no-config] [--color WHEN]\n"
         "                            [--stdin-filename NAME]\n"
         "\n"
         "Reports, for each CONFIG (for a DIR, each .xml file in it whose root is\n"
         "Features), a document the reader rejects (exit 3), and everything the\n"
         "library skips silently, that can never take effect, or that other XML\n"
         "tools refuse, as FILE:LINE:COLUMN: warning: MESSAGE [RULE]\n"
         "(columns in code points). Exits with 0, or with 1 under --strict when there\n"
         "is any warning or past --max-warnings (--quiet too), or with 2 when a file\n"
         "cannot be read.\n"
         "\n"
         "options:\n"
         "  --strict          exit with 1 on any warning; report unused suppressions\n"
         "  --quiet           report errors only (the warnings still count)\n"
         "  --max-warnings N  exit with 1 when there are more than N warnings\n"
         "  --contexts FILE   the hosts the product ships: also check every condition\n"
         "                    token against them, and find features off in all of them\n"
         "  --ignore RULE     do not report RULE (repeatable, or a comma list)\n"
         "  --format F        'text' (default), 'json', 'sarif' (SARIF 2.1.0) or\n"
         "                    'github' (workflow annotations)\n"
         "  --fix             repair misspelled names, yes-like enabled values and tags\n"
         "                    missing their '/' in place, where no host's answer changes;\n"
         "                    --dry-run prints a diff instead\n"
         "  --unsafe-fixes    also make the fixes that change answers, saying which\n"
         "  --fix-follow-links  fix the file a symbolic link names, inside the link's\n"
         "                    repository or the working directory (links are refused)\n"
         "  --config FILE     the project file (default: .ostra-features.toml found\n"
         "                    upward from the first CONFIG, no higher than the\n"
         "                    repository's top and the working directory);\n"
         "                    --no-config reads none\n"
         "  --color WHEN      'auto' (default; off when NO_COLOR is set or TERM=dumb),\n"
         "                    'always', 'never'\n"
         "  --stdin-filename NAME  the name standard input ('-') is reported under\n"
         "\n"
         "In a document, <!-- ostra-features: ignore RULE --> silences RULE on the next\n"
         "line, <!-- ostra-features: ignore-file RULE --> in the whole file; a reason\n"
         "follows a colon: <!-- ostra-features: ignore RULE: REASON -->.\n";
}

// --language names the programming language to generate, whereas in ContextOptionNames the same
// word is the host's language string. The two meanings cannot share one command line, and this
// text accordingly leaves out the context options.
const char* CodegenHelp() {
  // The sample names all stand for one path, so they must change together if the naming scheme
  // does. The C macro is the default prefix OSTRA_FEATURE_ followed by TOOLS_RULER, the same flat
  // name the Python, TypeScript and JavaScript constants have without a prefix.
  return "usage: ostra-features codegen CONFIG... --language cpp|c|python|typescript|javascript\n"
         "                              [--output FILE | --check FILE]\n"
         "                              [--namespace NS] [--prefix PREFIX] [--no-builtin-lists]\n"
         "                              [--format text|github]\n"
         "\n"
         "Writes source that names every feature path the CONFIGs declare and the\n"
         "built-in lists hold, one constant each, sorted as the tree, with the path's\n"
         "default state, whether a rule switches it and its properties in a comment:\n"
         "C++ constants in namespaces that mirror the tree (feature_paths::Tools::kRuler),\n"
         "C macros (OSTRA_FEATURE_TOOLS_RULER), Python, TypeScript and JavaScript\n"
         "constants (TOOLS_RULER). A component that cannot become a name, two paths\n"
         "that would get one name, and a path two CONFIGs declare differently are\n"
         "reported as FILE:LINE: error: PATH: MESSAGE [RULE]; then nothing is written\n"
         "and the exit code is 1. A document the reader rejects exits with 3.\n"
         "\n"
         "options:\n"
         "  --language L      'cpp', 'c', 'python', 'typescript' or 'javascript'\n"
         "  --output FILE     write to FILE instead of standard output\n"
         "  --check FILE      compare FILE with what would be written: exit 0 when it\n"
         "                    is the same, 1 naming each path that differs\n"
         "  --namespace NS    the C++ namespace (default feature_paths; a::b nests)\n"
         "  --prefix PREFIX   what every C, Python, TypeScript or JavaScript name starts\n"
         "                    with (default OSTRA_FEATURE_ for C, none for the others)\n"
         "  --no-builtin-lists  leave out the paths of the library's built-in lists\n"
         "  --format F        how errors and --check's findings are written: 'text'\n"
         "                    (default; errors on standard error) or 'github' (workflow\n"
         "                    annotations on standard output, the rest on standard error)\n";
}

// The severity decides the exit code: one undeclared-path is an error and gives 1 by itself, while
// unused-feature and same-everywhere are warnings that do so only under --strict or past
// --max-warnings. Uses are found by literals and generated names, so a path that a source puts
// together at run time does not count as named.
const char* RefsHelp() {
  // --prefix has to repeat what codegen was given: with APP_ the constant is APP_TOOLS_RULER, and
  // a use of it is recognised only under that prefix. For a repeatable option such as --source,
  // ParseArguments keeps the full list in allValues, while values holds just the last one.
  return "usage: ostra-features refs CONFIG|DIR... --source DIR [--source DIR...]\n"
         "                           [--contexts FILE] [--function NAME] [--prefix P]\n"
         "                           [--strict] [--quiet] [--max-warnings N]\n"
         "                           [--ignore RULE[,RULE...]]\n"
         "                           [--format text|json|sarif|github]\n"
         "                           [--config FILE | --no-config] [--color WHEN]\n"
         "\n"
         "Reads every C, C++, C#, Python, JavaScript and TypeScript file under each\n"
         "--source once, and reports, as check does (FILE:LINE:COLUMN: SEVERITY:\n"
         "MESSAGE [RULE]):\n"
         "  undeclared-path (error)  a string literal passed to a query function\n"
         "                    (IsFeatureEnabled, ostra_is_feature_enabled, is_enabled,\n"
         "                    isEnabled, ...) that no CONFIG declares and no built-in\n"
         "                    list holds, with the nearest declared path\n"
         "  unused-feature    a declared feature that no source names, by a literal\n"
         "                    or a name codegen generates, nor any path below it\n"
         "  same-everywhere   with contexts, a feature whose answer is the same in\n"
         "                    every context: a candidate for removal, and why\n"
         "Exits with 1 on any error, or under --strict on any warning or past\n"
         "--max-warnings, with 2 when an input cannot be read, 3 when a CONFIG is\n"
         "rejected, else 0.\n"
         "\n"
         "options:\n"
         "  --source DIR      a folder (or file) of host sources (repeatable)\n"
         "  --contexts FILE   the hosts the product ships, for same-everywhere\n"
         "  --function NAME   one more function whose literal arguments are paths\n"
         "  --prefix P        the --prefix codegen was given for the flat names\n"
         "  --strict          exit with 1 on any warning; report unused suppressions\n"
         "  --quiet           report errors only (the warnings still count)\n"
         "  --max-warnings N  exit with 1 when there are more than N warnings\n"
         "  --ignore RULE     do not report RULE (repeatable, or a comma list)\n"
         "  --format F        'text' (default), 'json', 'sarif' or 'github'\n"
         "  --config FILE     the project file, found as check finds it;\n"
         "                    --no-config reads none\n"
         "  --color WHEN      'auto' (default), 'always', 'never'\n"
         "\n"
         "In a document, <!-- ostra-features: ignore same-everywhere --> on the line\n"
         "before a feature keeps a permanent one quiet, as check's suppressions do.\n";
}

}  // namespace ostra_features
