// A host with one path mistyped: it must not compile.

#include <string>

#include "feature_paths.h"

int main() { return std::string(feature_paths::Tools::kRuller).empty() ? 1 : 0; }
