// What the tool's commands cost beside the library's own load of the same
// document, and check's cost as documents grow: a program of its own, since
// timing takes seconds, which the everyday test run leaves to the Linux leg
// of CI (label "cost").

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "check/lint.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "compare/comparison.h"
#include "compare/html_page.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "model/host_session.h"
#include "state/feature_manager_impl.h"

namespace {

using ostra_features::Document;
using ostra_features::HostContext;

// A document of `count` features in which every tenth path repeats an
// earlier one.
std::string RepeatingDocument(int count) {
  std::string text = "<Features>\n";
  for (int i = 0; i < count; ++i) {
    const int name = i % 10 == 9 ? i - 1 : i;
    text += "  <Feature name=\"F" + std::to_string(name) + "\" enabled=\"1\"/>\n";
  }
  return text + "</Features>\n";
}

// The fastest of interleaved runs, in microseconds, of reading a document
// and of check's walk over it (building the manager and its records, then
// linting from them).
struct CheckTimes {
  double read = 1e300;
  double walk = 1e300;
};

void TimeCheck(const std::string& text, CheckTimes& best) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto document = Document::FromText(text, "repeating.xml");
  const auto read = Clock::now();
  ostra_features::LoadRecords records;
  const auto manager = document->BuildManager(HostContext{}, &records);
  const auto warnings = ostra_features::LintDocument(*document, records, {});
  const auto walked = Clock::now();
  EXPECT_FALSE(warnings.empty());
  const std::chrono::duration<double, std::micro> readTime = read - start;
  const std::chrono::duration<double, std::micro> walkTime = walked - read;
  best.read = std::min(best.read, readTime.count());
  best.walk = std::min(best.walk, walkTime.count());
}

TEST(CheckCost, GrowsLinearlyWithRepeatedPaths) {
  // Sixteen times the features: a linear walk grows about as reading the
  // document does (both some twenty to thirty times here, as the larger
  // tree falls out of the caches), one that looks at every record for each
  // repeated path some 256 times, ten times the reading's growth and more.
  // Each run reads and walks, the sizes take turns and the fastest of each
  // counts; both sizes run tens of milliseconds at least, so a machine busy
  // with other work slows the reading and the walk of both alike, where a
  // run of a millisecond or two could slip between its other work.
  const std::string small = RepeatingDocument(12000);
  const std::string large = RepeatingDocument(192000);
  CheckTimes smallTime;
  CheckTimes largeTime;
  for (int run = 0; run < 4; ++run) {
    TimeCheck(small, smallTime);
    TimeCheck(large, largeTime);
  }
  const double readGrowth = largeTime.read / smallTime.read;
  const double walkGrowth = largeTime.walk / smallTime.walk;
  EXPECT_LT(walkGrowth, 3 * readGrowth)
      << "reading took " << smallTime.read << " us, then " << largeTime.read
      << " us; the walk took " << smallTime.walk << " us, then " << largeTime.walk << " us";
}

using Clock = std::chrono::steady_clock;

// The fastest of `runs` runs of `work`, in seconds.
double Fastest(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// The time of a load of `text` as a host makes it.
double HostLoad(const std::string& text) {
  return Fastest(1, [&] {
    std::istringstream stream(text);
    const ostra::FeatureManagerImpl manager(stream, "win64", "en_US", "pro", 0);
  });
}

const char* const kPlatforms[] = {"win32", "win64",  "winarm64", "win7",  "win10",
                                  "mac64", "macarm", "mac10",    "mac11", "mac12"};
const char* const kLanguages[] = {"en_US", "de_DE", "fr_FR", "ja_JP", "es_ES",
                                  "it_IT", "pt_BR", "zh_CN", "ko_KR", "ru_RU"};

// `tops` top-level features, each with nine nested ones holding ten each,
// every one with a rule and a property; `renamed` names the top-level
// feature Top5 "Top5b", which moves its hundred features elsewhere. With
// `hundredClasses` the rules name the ten platforms and ten languages above
// by turns, so that the hundred contexts they make all answer differently.
std::string FeatureTree(int tops, bool renamed, bool hundredClasses = false) {
  std::string text = "<Features>\n";
  int count = 0;
  const std::function<void(const std::string&, int)> feature = [&](const std::string& name,
                                                                   int depth) {
    ++count;
    const std::string rule = hundredClasses
                                 ? std::string("platform=\"") + kPlatforms[count % 10] +
                                       "\" language=\"" + kLanguages[count / 10 % 10] + "\""
                                 : std::string("platform=\"mac-all\"");
    text += "<Feature name=\"" + name + "\" enabled=\"1\"><Configs><Disable " + rule +
            "/></Configs><Properties><Property name=\"size\" value=\"" + std::to_string(count) +
            "\"/></Properties>";
    if (depth < 2) {
      text += "<Features>";
      for (int i = 0; i < (depth == 0 ? 9 : 10); ++i) {
        feature((depth == 0 ? "Group" : "Leaf") + std::to_string(i), depth + 1);
      }
      text += "</Features>";
    }
    text += "</Feature>\n";
  };
  for (int top = 0; top < tops; ++top) {
    feature("Top" + std::to_string(top) + (renamed && top == 5 ? "b" : ""), 0);
  }
  return text + "</Features>\n";
}

// The suggestions of "did you mean" look at every candidate, but never at
// more of it than can still be near: a long name against many short ones,
// or many names against the paths of a renamed subtree, cost no more than
// reading the document.
TEST(SuggestionCost, StaysWithinALoadOfTheDocument) {
  struct Case {
    const char* what;
    std::string text;  // the document, the one the load is timed on
    double bound;      // in loads of it
    std::function<void(const std::string&)> run;
  };
  std::string flat = "<Features>\n";
  for (int i = 0; i < 300000; ++i) flat += "<Feature name=\"F" + std::to_string(i) + "\"/>\n";
  flat += "</Features>\n";
  std::string tokens;
  for (int i = 0; i < 5; ++i) tokens += (i == 0 ? "" : ",") + std::string(5000, 'a' + i);
  const std::string hostile =
      "<Features><Feature name=\"A\" enabled=\"1\"><Configs><Disable "
      "platform=\"" +
      tokens + "\" language=\"" + tokens + "\"/></Configs></Feature></Features>\n";
  const Case cases[] = {
      {"query of a 10 KB path over 300,000 features", flat, 4,
       [](const std::string& text) {
         const auto document = Document::FromText(text, "flat.xml");
         const ostra_features::HostSession host(*document, HostContext{});
         EXPECT_TRUE(
             ostra_features::NearestDeclaredPaths(std::string(10000, 'F'), host.declaredPaths())
                 .empty());
       }},
      {"check --contexts of five 5 KB tokens", hostile, 30,
       [](const std::string& text) {
         const auto document = Document::FromText(text, "tokens.xml");
         ostra_features::LoadRecords records;
         document->BuildManager(HostContext{}, &records);
         ostra_features::DeclaredContexts declared;
         declared.platforms = {"win64", "mac64"};
         declared.languages = {"en_US", "de_DE"};
         ostra_features::LintSettings settings;
         settings.contexts = &declared;
         EXPECT_FALSE(ostra_features::LintDocument(*document, records, settings).empty());
       }},
      {"diff --format html of a renamed subtree at 5,000 features", FeatureTree(50, false), 30,
       [](const std::string& text) {
         const auto before = Document::FromText(text, "old.xml");
         const auto after = Document::FromText(FeatureTree(50, true), "new.xml");
         const ostra_features::DiffReport report =
             ostra_features::CompareDocuments(*before, *after, {HostContext{}});
         std::ostringstream page;
         ostra_features::WriteDiffPage(*before, *after, report, page);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // By turns, so that both see the machine alike.
    double load = 1e300;
    double run = 1e300;
    for (int round = 0; round < 3; ++round) {
      load = std::min(load, HostLoad(c.text));
      run = std::min(run, Fastest(1, [&] { c.run(c.text); }));
    }
    EXPECT_LT(run, c.bound * load) << "one load took " << load << " s, the command " << run << " s";
  }
}

// The diff page explains every cell it shows, but each document is loaded
// once, not once for each class of contexts its rules tell apart; and a
// long value is printed in time that grows with its length alone.
TEST(PageCost, StaysWithinLoadsOfTheDocument) {
  std::vector<HostContext> hundred;
  for (const char* platform : kPlatforms) {
    for (const char* language : kLanguages) hundred.push_back({platform, language, "", 0});
  }
  struct Case {
    const char* what;
    std::string text;  // the document, the one the load is timed on
    double bound;      // in loads of it
    std::function<void(const std::string&)> run;
  };
  const std::string longValue =
      "<Features><Feature name=\"A\" enabled=\"1\"><Properties><Property name=\"blob\" "
      "value=\"" +
      std::string(30000000, 'x') + "\"/></Properties></Feature></Features>\n";
  const Case cases[] = {
      {"diff --format html of a renamed subtree over 100 contexts", FeatureTree(20, false, true),
       40,
       [&](const std::string& text) {
         const auto before = Document::FromText(text, "old.xml");
         const auto after = Document::FromText(FeatureTree(20, true, true), "new.xml");
         const ostra_features::DiffReport report =
             ostra_features::CompareDocuments(*before, *after, hundred);
         std::ostringstream page;
         ostra_features::WriteDiffPage(*before, *after, report, page);
       }},
      {"eval's table of a 30 MB property value", longValue, 5,
       [](const std::string& text) {
         const auto document = Document::FromText(text, "long.xml");
         const ostra_features::HostSession host(*document, HostContext{});
         ostra_features::Table table;
         table.AddRow({"A", "on", ostra_features::FormatProperties(host.Properties("A"))});
         std::ostringstream out;
         table.Print(out);
         EXPECT_GT(out.str().size(), 30000000u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double load = 1e300;
    double run = 1e300;
    for (int round = 0; round < 3; ++round) {
      load = std::min(load, HostLoad(c.text));
      run = std::min(run, Fastest(1, [&] { c.run(c.text); }));
    }
    EXPECT_LT(run, c.bound * load) << "one load took " << load << " s, the command " << run << " s";
  }
}

// The peak resident memory, in kilobytes, of a child process that runs
// `work`, so that each figure is a process's own and not this one's.
long PeakOfChild(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    std::_Exit(0);
  }
  int status = 0;
  struct rusage usage {};
  EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return usage.ru_maxrss;
}

// A command over a document with one long value holds it about as often as
// the library's load does (in the text, the tree and the manager), and
// once more where it prints it, never in copies on the way.
TEST(MemoryCost, ALongValueIsNotCopiedOnTheWay) {
  const std::string path = ::testing::TempDir() + "long-value.xml";
  {
    std::ofstream file(path, std::ios::binary);
    file << "<Features><Feature name=\"A\" enabled=\"1\"><Properties><Property name=\"blob\" "
            "value=\"";
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 200; ++i) file << chunk;
    file << "\"/></Properties></Feature></Features>\n";
  }
  const long load = PeakOfChild(
      [&] { const ostra::FeatureManagerImpl manager(path, "win64", "en_US", "pro", 0); });
  struct Case {
    const char* what;
    std::function<void(std::ostream&)> run;
  };
  const ostra_features::ToolEnvironment environment;
  const Case cases[] = {
      {"eval", [&](std::ostream& out) { ostra_features::RunEval({path}, environment, out); }},
      {"explain",
       [&](std::ostream& out) {
         ostra_features::RunExplain({path, "A"}, out);
       }},
      {"query",
       [&](std::ostream& out) {
         ostra_features::RunQuery({path, "A"}, out);
       }},
      {"matrix", [&](std::ostream& out) { ostra_features::RunMatrix({path}, out); }},
      {"check", [&](std::ostream& out) { ostra_features::RunCheck({path}, out); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long peak = PeakOfChild([&] {
      // Written nowhere: what is printed costs no memory here.
      std::ostream nowhere(nullptr);
      c.run(nowhere);
    });
    EXPECT_LT(peak, 1.6 * load) << "the load peaked at " << load << " KB, the command at " << peak
                                << " KB";
  }
  std::remove(path.c_str());
}

// check's context checks look at one context of each class the rules tell
// apart, found from each kind's values without making the combinations: a
// million declared contexts cost what a handful do.
TEST(CheckCost, DeclaredContextsCostTheirClassesNotTheirCombinations) {
  const auto document = Document::FromText(
      "<Features><Feature name=\"A\" enabled=\"1\"><Configs><Disable platform=\"win7\" "
      "language=\"l2\"/></Configs></Feature><Feature name=\"B\"/></Features>\n",
      "two.xml");
  ostra_features::LoadRecords records;
  document->BuildManager(HostContext{}, &records);
  const auto values = [](const char* prefix, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(prefix + std::to_string(i));
    return list;
  };
  ostra_features::DeclaredContexts few{values("win", 3), values("l", 3), values("c", 1)};
  ostra_features::DeclaredContexts many{values("win", 300), values("l", 300), values("c", 100)};
  const auto check = [&](const ostra_features::DeclaredContexts& declared) {
    ostra_features::LintSettings settings;
    settings.contexts = &declared;
    EXPECT_FALSE(ostra_features::LintDocument(*document, records, settings).empty());
  };
  const double fewTime = Fastest(3, [&] { check(few); });
  const double manyTime = Fastest(3, [&] { check(many); });
  // The many values are each tested once: some hundreds of list tests
  // against a few, where the combinations would be nine million.
  EXPECT_LT(manyTime, 200 * fewTime) << few.platforms.size() << " took " << fewTime << " s";
}

}  // namespace
