#pragma once

// The report of `linkloom check`, a renderer like the pages and exports:
// each checked shortcut's verdict, grouped by verdict with the dead and
// moved first, then the groups of duplicates; as text for people or as one
// JSON document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check/duplicates.h"
#include "check/link_check.h"
#include "render/render.h"
#include "walk/catalog.h"

namespace linkloom {

struct CheckedLink {
  std::size_t entry = 0;  // the shortcut's catalog index
  LinkResult result;
};

struct CheckFindings {
  std::vector<CheckedLink> links;  // in catalog order; empty with --duplicates-only
  std::vector<DuplicateGroup> duplicates;
  bool interrupted = false;
  FileTime checked;  // when the check ran; unknown when not told
};

// Whether any link is dead or in error.
bool AnyFailed(const CheckFindings& findings);

enum class ReportFormat : std::uint8_t {
  // Text: outside text escaped (Escaped), user information in addresses
  // hidden (HideCredentials).
  kText,
  // One JSON document: {"links": [...], "duplicates": [...], "summary":
  // {...}, "interrupted": bool, "checked": TIME}, addresses hidden alike;
  // "checked" (ISO 8601, UTC) only when the time is known.
  kJson,
};

// The report of `findings` about the shortcuts of `catalog` in `format`.
void RenderCheckReport(ReportFormat format, const Catalog& catalog, const CheckFindings& findings,
                       const ByteSink& sink);

}  // namespace linkloom
