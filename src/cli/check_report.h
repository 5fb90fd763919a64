#pragma once

// The report of `linkloom check`: each checked shortcut's verdict, grouped
// by verdict with the dead and moved first, then the groups of duplicates;
// as text for people or as one JSON document.

#include <cstddef>
#include <string>
#include <vector>

#include "check/duplicates.h"
#include "check/link_check.h"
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
};

// Whether any link is dead or in error.
bool AnyFailed(const CheckFindings& findings);

// The report as text: outside text escaped (Escaped), user information in
// addresses hidden (HideCredentials).
std::string TextReport(const Catalog& catalog, const CheckFindings& findings);
// The report as a JSON document: {"links": [...], "duplicates": [...],
// "summary": {...}, "interrupted": bool}.
std::string JsonReport(const Catalog& catalog, const CheckFindings& findings);

}  // namespace linkloom
