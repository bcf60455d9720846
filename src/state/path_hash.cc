/*
 * Hashes a path exactly as written, through a full PathScan.
 */
#include "state/path_hash.h"

#include "state/path_scan.h"

namespace ostra {

std::size_t HashOfPath(std::string_view path) { return PathScan(path).Own().hash; }

}  // namespace ostra
