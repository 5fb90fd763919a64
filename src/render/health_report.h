#pragma once

// A report saved by `linkloom check --format json`, applied to the links of
// a catalog, so that a page can show which of them are dead or moved. The
// report is only read: nothing in the shortcut folder changes.

#include <string_view>

#include "platform/status.h"
#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

// Gives each link of `catalog` whose address the report `text` names as
// dead or moved that health in `marks`: the verdict with its status or
// detail, the report's time, and for a moved link where it went. The report
// names addresses with their user information hidden, and is matched so.
// Links it does not name, and what it says of addresses the catalog does
// not hold, are left alone. Fails, marking nothing, when `text` is not such
// a report (not JSON, or no "links" list), saying why.
Status ApplyHealthReport(std::string_view text, const Catalog& catalog, LinkMarks& marks);

}  // namespace linkloom
