#pragma once

// How a run takes one of the values kept beside the settings (Sort,
// Exclude, ...) when the command line does not give it: the stored text,
// parsed; nothing stored, the default; a stored text that cannot be read or
// used, the default after exactly one note naming it.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "render/terminal_text.h"
#include "settings/settings.h"

namespace linkloom {

// The stored value `name` as `parse` (text -> std::optional<Value>) reads
// it, else `fallback`. A value that cannot be read, or that `parse` refuses,
// gets a note on `err`: "the stored NAME "TEXT" `refused`; `instead`".
template <typename Value, typename Parse>
Value StoredChoice(const StoredSettings& stored, std::string_view name, const Parse& parse,
                   Value fallback, std::string_view refused, std::string_view instead,
                   std::ostream& err) {
  if (const std::optional<std::string> why = stored.WhyUnreadable(name)) {
    err << "linkloom: note: the stored " << name << " cannot be read: " << Escaped(*why) << "; "
        << instead << '\n';
    return fallback;
  }
  const std::optional<std::string> text = stored.Get(name);
  if (!text) return fallback;
  if (const std::optional<Value> value = parse(*text)) return *value;
  err << "linkloom: note: the stored " << name << " \"" << Escaped(*text) << "\" " << refused
      << "; " << instead << '\n';
  return fallback;
}

}  // namespace linkloom
