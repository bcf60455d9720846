// How ostra-features reads its inputs: once, whole, from any kind of file,
// with the system's reason when it cannot.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/arguments.h"
#include "cli/input.h"
#include "host_answers.h"
#include "model/document.h"
#include "model/host_session.h"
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

}  // namespace
