// matrix and diff as one self-contained HTML page: a coloured grid of the
// answers (on, off, and in a diff how each cell changes) under bands naming
// each column's context, the feature tree folding, a filter box, and for
// every cell the text explain prints for it and the properties a host gets.
// Everything the page shows is in the file; it loads nothing, and runs no
// script but its own (compare/page.js).

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_HTML_PAGE_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_HTML_PAGE_H_

#include <cstddef>
#include <ostream>
#include <vector>

#include "compare/comparison.h"
#include "model/document.h"

namespace ostra_features {

// The rows `rows` of `matrix`, answered for `document`; `recorded`, when
// given, is the recorded load AnswerAll made (else the page makes one).
void WriteMatrixPage(const Document& document, const Matrix& matrix,
                     const std::vector<std::size_t>& rows, std::ostream& out,
                     RecordedLoad* recorded = nullptr);

// The features of `report` (with their enclosing features, to keep the
// tree whole), old against new, changed cells marked.
// `beforeRecorded` and `afterRecorded` as for WriteMatrixPage, from
// CompareDocuments.
void WriteDiffPage(const Document& before, const Document& after, const DiffReport& report,
                   std::ostream& out, RecordedLoad* beforeRecorded = nullptr,
                   RecordedLoad* afterRecorded = nullptr);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_HTML_PAGE_H_
