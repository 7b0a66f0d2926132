// The HTML standard's table processing model, as far as its table model
// errors go: a column or a row in which no cell begins (spans past the
// columns, rowspans past their row group, rows without cells) and cells that
// overlap. Linear in the table's cells, whatever their spans.
#pragma once

#include "parse/HElement.h"
#include "parse/HErrors.h"

namespace tarvel {

// Reports the table model errors of `table` (an HTML5 table element).
void CheckTableModel(const THElement& table, THErrors& errors);

}  // namespace tarvel
