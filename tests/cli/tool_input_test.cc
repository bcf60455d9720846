// How ostra-features reads its inputs: once, whole, from any kind of file,
// with the system's reason when it cannot; and check's cost as documents
// grow.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "arguments.h"
#include "document.h"
#include "host_answers.h"
#include "host_session.h"
#include "input.h"
#include "lint.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra_features::Document;
using ostra_features::HostContext;
using ostra_features::HostSession;

const char kDocument[] = R"(<Features>
  <Feature name="Editor" enabled="1">
    <Configs><Disable platform="mac-all"/></Configs>
    <Properties><Property name="theme" value="light"/></Properties>
    <Features><Feature name="Spelling" enabled="1"/></Features>
  </Feature>
  <Feature name="Sync"><Configs><Enable licensing="pro"/></Configs></Feature>
</Features>
)";

TEST(DocumentInput, AFifoGivesWhatTheRegularFileGives) {
  const ostra_test::TempFile regular(kDocument);
  const std::string fifo = regular.path() + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer opens the FIFO once; a second open by the reader would wait
  // for a writer forever.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << kDocument; });
  const auto fromFifo = Document::Load(fifo);
  writer.join();
  std::remove(fifo.c_str());
  const auto fromFile = Document::Load(regular.path());

  EXPECT_EQ(fromFifo->text(), kDocument);
  for (const char* platform : {"win64", "mac64"}) {
    SCOPED_TRACE(platform);
    const HostContext context{platform, "en_US", "pro", 0};
    EXPECT_EQ(ostra_test::HostAnswers(*fromFifo, context),
              ostra_test::HostAnswers(*fromFile, context));
    EXPECT_EQ(ostra_test::HostAnswers(*fromFifo, context).size(), 3u);
  }
}

TEST(DocumentInput, AnEmptyFileIsADocumentWithoutFeatures) {
  // The path form reads an empty file as a configuration that declares
  // nothing, so only what the built-in lists hold reads on: not the case
  // without configuration, where every path does.
  const ostra_test::TempFile empty("");
  const auto document = Document::Load(empty.path());
  EXPECT_FALSE(document->noConfiguration());
  const HostSession host(*document, HostContext{});
  EXPECT_FALSE(host.IsEnabled("Anything"));
}

TEST(DocumentInput, RefusesAnEmptyConfigArgument) {
  EXPECT_THROW(Document::Load(""), ostra_features::UsageError);
}

TEST(DocumentInput, GivesTheSystemsReason) {
  const ostra_test::TempFile file(kDocument);
  const std::string directory = file.path() + ".d";
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{file.path() + ".missing", "No such file or directory"},
               {directory, "Is a directory"},
               {file.path() + "/below", "Not a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Document::Load(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const ostra_features::InputError& error) {
      EXPECT_EQ(error.source, c.path);
      EXPECT_EQ(error.reason, c.reason);
    }
  }
  rmdir(directory.c_str());
}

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
