// check's cost as documents grow: a program of its own, since timing takes
// seconds, which the everyday test run leaves to the Linux leg of CI (label
// "cost").

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "check/lint.h"
#include "cli/arguments.h"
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

}  // namespace
