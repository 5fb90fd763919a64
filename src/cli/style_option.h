#pragma once

// The --style option of `linkloom generate`, and the choice of the style of
// the page a run writes.

#include <optional>
#include <ostream>

#include "render/modern_page.h"
#include "settings/settings.h"

namespace CLI {
class App;
}  // namespace CLI

namespace linkloom {

// Adds `--style classic|modern` to `command`; the style given goes to
// `style`. Any other word is a usage error.
void AddStyleOption(CLI::App& command, std::optional<PageStyle>& style);

// The style a run writes: the one `given`, else the stored Style value, else
// the classic page. A stored value that cannot be read or is no style is
// named in a note on `err`, and the classic page is written.
PageStyle ChooseStyle(const std::optional<PageStyle>& given, const StoredSettings& stored,
                      std::ostream& err);

}  // namespace linkloom
