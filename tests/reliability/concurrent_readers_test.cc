// IsFeatureEnabled and GetFeatureProperties only read, so any number of
// threads may call them on one manager while nothing writes. Run under
// ThreadSanitizer this shows that they really touch no shared state.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ostra/feature_manager.h"
#include "support/manager_fixture.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2000;

// Nested features with rules and properties, so the readers walk ancestors
// and copy property lists.
std::string ConcurrencyDocument() {
  std::string document = "<Features>";
  for (int i = 0; i < 20; ++i) {
    const std::string name = "F" + std::to_string(i);
    document += "<Feature name='" + name + "' enabled='" + (i % 3 ? "1" : "0") + "'>";
    document += "<Configs><Disable platform='mac64'/><Enable language='de_DE'/></Configs>";
    document += "<Properties><Property name='index' value='" + std::to_string(i) +
                "'/><Property name='name' value='" + name + "'/></Properties>";
    document +=
        "<Features><Feature name='Child' enabled='1'><Properties>"
        "<Property name='nested' value='yes'/></Properties></Feature></Features>";
    document += "</Feature>";
  }
  return document + "</Features>";
}

struct Expected {
  std::string path;
  bool enabled;
  ostra::FeaturePropertyList properties;
};

class ConcurrentReadersTest : public ostra_test::ManagerTest {};

TEST_F(ConcurrentReadersTest, EightReadersSeeWhatOneReaderSees) {
  ASSERT_EQ(InitFromString(ConcurrencyDocument()), 0);
  ostra::IFeatureManager* manager = ostra::GetFeatureManager();

  // The answers of a single reader, before any thread starts.
  std::vector<Expected> expected;
  for (int i = 0; i < 22; ++i) {
    for (const std::string suffix : {"", "/Child", "/Missing", "/Child/Deeper"}) {
      Expected answer;
      answer.path = "F" + std::to_string(i) + suffix;
      answer.enabled = manager->IsFeatureEnabled(answer.path);
      manager->GetFeatureProperties(answer.path, answer.properties);
      expected.push_back(answer);
    }
  }

  std::atomic<int> waiting{kThreads};
  std::atomic<int> mismatches{0};
  auto reader = [&](int offset) {
    // Start together, so the calls overlap as much as possible.
    waiting.fetch_sub(1);
    while (waiting.load() > 0) std::this_thread::yield();
    ostra::FeaturePropertyList properties;
    for (int round = 0; round < kRounds; ++round) {
      const Expected& answer = expected[(round + offset) % expected.size()];
      if (manager->IsFeatureEnabled(answer.path) != answer.enabled) ++mismatches;
      manager->GetFeatureProperties(answer.path, properties);
      if (properties != answer.properties) ++mismatches;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(reader, t * 7);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
