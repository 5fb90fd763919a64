#pragma once

// The page writer: settles the page's path from the output folder and file
// name fields, and writes the page in place of any old one.

#include <string>

#include "form/fields.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "render/link_list.h"
#include "render/modern_page.h"
#include "render/page_lines.h"
#include "render/page_name.h"
#include "walk/catalog.h"

namespace linkloom {

// The page options as the fields hold them now.
PageOptions ReadPageOptions(const Fields& fields);

struct PageResult {
  std::string path;  // the page's full path
  Status status;     // why the page was not written; the old page is then untouched
};

// Writes the page of `catalog` in `style` in place of any old one, the
// modern page with `extras`. Gives the file name field ".htm" when `rule`
// asks for it and makes the output folder current on its drive, whether or
// not the page can be written.
PageResult BuildHTML(Fields& fields, const Catalog& catalog, PageStyle style, FileSystem& fs,
                     DriveTable& drives, Clock& clock, PageNameRule rule = PageNameRule::kAppendHtm,
                     const ModernPageExtras& extras = {});

}  // namespace linkloom
