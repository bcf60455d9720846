// The kinds of condition list a config entry holds, apart from the table in
// config/document_shape.h that names their attributes, so that code which
// only indexes by kind (the per-load answers, the load reports, the tools)
// needs neither the table nor the configuration tree's header.

#ifndef OSTRA_SRC_CONFIG_CONDITION_LIST_H_
#define OSTRA_SRC_CONFIG_CONDITION_LIST_H_

#include <cstddef>

namespace ostra {

// The condition lists of a config entry, in the order an entry tests them.
// Each has one row in kConditionAttributes (config/document_shape.h).
enum class ConditionList { kPlatform, kLanguage, kLicensing };
constexpr std::size_t kConditionListCount = 3;

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_CONDITION_LIST_H_
