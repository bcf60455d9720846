// The answers condition matching gave for the list values one load has met.

#ifndef OSTRA_SRC_CONFIG_LIST_ANSWERS_H_
#define OSTRA_SRC_CONFIG_LIST_ANSWERS_H_

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>

#include "config/condition_list.h"

namespace ostra {

// A document repeats a few condition values over thousands of config
// entries, and splitting and comparing a list costs far more than finding
// its text in a table. So while a document loads, each distinct value is
// tested once per kind of list and its answer is reused for every later
// entry that holds the same text. An answer depends only on that text, the
// manager's context strings and the global locale, none of which changes
// while the document loads. The keys point into the configuration tree,
// which outlives the answers.
class ListAnswers {
 public:
  // The answer for `value` as a list of `kind`: the one `test` gives, asked
  // only the first time the value is met.
  template <class Test>
  bool Answer(ConditionList kind, std::string_view value, Test test) {
    Answers& answers = answers_[static_cast<std::size_t>(kind)];
    const auto found = answers.find(value);
    if (found != answers.end()) return found->second;
    const bool answer = test();
    answers.emplace(value, answer);
    return answer;
  }

 private:
  using Answers = boost::unordered_flat_map<std::string_view, bool, std::hash<std::string_view>>;
  std::array<Answers, kConditionListCount> answers_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_LIST_ANSWERS_H_
