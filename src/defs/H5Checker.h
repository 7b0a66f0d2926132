// The HTML5 check: a page parsed by the HTML standard's rules checked
// against the standard's table (Html5Definitions): known elements and
// attributes, obsolete ones with their replacement, where an element may
// stand, what it may hold and what no descendant may be, required
// attributes and children, and attribute values by their kind. It collects
// the title and every URL the page's attributes name.
#pragma once

#include "defs/H5Definitions.h"
#include "defs/HChecker.h"

namespace tarvel {

// Checks the elements of `parse` (whose label is kHtml5Label) and appends the
// links to Links and the title to Title of `results`. Ids and names are
// CheckIdNames' job.
void CheckHtml5Elements(const THParser& parse, THErrors& errors, const YieldHook& keepAlive,
                        THCheckResults& results,
                        const TH5Definitions& definitions = Html5Definitions());

}  // namespace tarvel
