// Handles of the C interface from many threads. Each handle is a manager
// of its own, so threads that open, query, change, explain and close their
// own handles share nothing; and any number of threads may read one handle
// while nothing writes to it. Run under ThreadSanitizer this shows that the
// handles touch no shared state, the process-wide manager included.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ostra/feature_manager_c.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 300;

const char kDocument[] =
    "<Features>"
    "<Feature name='Tools' enabled='1'><Properties><Property name='unit' value='mm'/>"
    "<Property name='grid' value='5'/></Properties>"
    "<Features><Feature name='Ruler' enabled='1'/></Features></Feature>"
    "<Feature name='Reports'><Configs><Enable language='de_DE'/></Configs>"
    "<Features><Feature name='Export' enabled='1'/></Features></Feature>"
    "</Features>";

// What one query of a handle gives: the answer, the explanation and the
// properties, so that answers from different threads can be compared whole.
struct Answer {
  int enabled;
  int reason;
  std::string decidedBy;
  std::vector<std::pair<std::string, std::string>> properties;

  bool operator==(const Answer& other) const {
    return enabled == other.enabled && reason == other.reason && decidedBy == other.decidedBy &&
           properties == other.properties;
  }
};

void AddProperty(void* context, const char* name, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(name,
                                                                                        value);
}

Answer Ask(const ostra_manager* manager, const std::string& path) {
  Answer answer;
  answer.enabled = ostra_manager_is_feature_enabled(manager, path.c_str());
  ostra_explanation why;
  if (ostra_manager_explain_feature(manager, path.c_str(), &why) == OSTRA_OK) {
    answer.reason = why.reason;
    answer.decidedBy.assign(why.decided_by, why.decided_by_size);
    if (why.enabled != answer.enabled) answer.reason = -1;
  } else {
    answer.reason = -2;
  }
  ostra_manager_get_feature_properties(manager, path.c_str(), &AddProperty, &answer.properties,
                                       nullptr);
  return answer;
}

const char* const kPaths[] = {"Tools",          "Tools/Ruler", "Tools/Ruler/Mark",  "Reports",
                              "Reports/Export", "Nowhere",     "Reports/Export/Pdf"};

ostra_manager* Open(const char* language) {
  ostra_manager* manager = nullptr;
  ostra_error error;
  if (ostra_manager_open_memory(kDocument, sizeof kDocument - 1, "win64", language, "pro", 0,
                                &manager, &error) != OSTRA_OK) {
    return nullptr;
  }
  return manager;
}

// The answers of one handle for every path, asked from a single thread.
std::vector<Answer> AnswersOf(const ostra_manager* manager) {
  std::vector<Answer> answers;
  for (const char* path : kPaths) answers.push_back(Ask(manager, path));
  return answers;
}

TEST(ConcurrentHandlesTest, ThreadsWithHandlesOfTheirOwnShareNothing) {
  // Each thread's language decides Reports, so each thread's handle answers
  // differently from its neighbour's; switching Tools off in its own handle
  // must reach no other handle.
  const char* const languages[] = {"de_DE", "en_US"};
  std::vector<Answer> expected[2];
  std::vector<Answer> expectedAfterSwitch[2];
  for (int i = 0; i < 2; ++i) {
    ostra_manager* manager = Open(languages[i]);
    ASSERT_NE(manager, nullptr);
    expected[i] = AnswersOf(manager);
    ASSERT_EQ(ostra_manager_set_feature_enabled(manager, "Tools", 0), OSTRA_OK);
    expectedAfterSwitch[i] = AnswersOf(manager);
    ostra_manager_close(manager);
  }
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_NE(expected[0], expectedAfterSwitch[0]);

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int kind = t % 2;
      for (int round = 0; round < kRounds; ++round) {
        ostra_manager* manager = Open(languages[kind]);
        if (manager == nullptr) {
          ++mismatches;
          return;
        }
        if (AnswersOf(manager) != expected[kind]) ++mismatches;
        if (ostra_manager_set_feature_enabled(manager, "Tools", 0) != OSTRA_OK) ++mismatches;
        if (AnswersOf(manager) != expectedAfterSwitch[kind]) ++mismatches;
        ostra_manager_close(manager);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(ConcurrentHandlesTest, ReadersOfOneHandleSeeWhatOneReaderSees) {
  ostra_manager* manager = Open("de_DE");
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(ostra_manager_set_feature_enabled(manager, "Reports", 0), OSTRA_OK);
  const std::vector<Answer> expected = AnswersOf(manager);

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        if (AnswersOf(manager) != expected) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  ostra_manager_close(manager);
}

// The first queries of a process may come from several threads at once,
// before any init: they must agree on one default manager.
TEST(ConcurrentHandlesTest, FirstQueriesBeforeAnyInitBuildOneManager) {
  for (int round = 0; round < 50; ++round) {
    ostra_deinit();
    std::atomic<int> waiting{kThreads};
    std::atomic<int> enabled{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        enabled.fetch_add(ostra_is_feature_enabled("Nothing/Stored"));
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(enabled.load(), 0);
    EXPECT_EQ(ostra_manager_exists(), 1);
  }
  ostra_deinit();
}

}  // namespace
