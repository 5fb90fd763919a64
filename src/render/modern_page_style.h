#pragma once

// The modern page's own style and script, and how text from outside is
// written into a style sheet. Used by the page writer (modern_page.cpp)
// alone.

#include <string>
#include <string_view>

namespace linkloom::modern_page {

// The colours of each scheme as custom properties, and the layout that
// uses them.
extern const std::string_view kLightScheme;
extern const std::string_view kDarkScheme;
extern const std::string_view kLayout;

// Filters the links as the user types, folds the contents beside the links
// on a wide screen, and opens the sections around a section linked to.
extern const std::string_view kScript;

// How many links a list holds at most: a longer run of links is written as
// several lists, each of which the browser lays out only when it is near
// the screen (content-visibility), so that a keystroke in the filter costs
// the lists in view, not all of them. A multiple of every column count the
// grid takes (1 to 6), so that the lists of a run line up.
inline constexpr std::size_t kLinksPerList = 60;

// A CSS string's inside: quotes, backslashes, "<" and ">" (which could end
// the style element) and control characters as CSS escapes.
std::string CssString(std::string_view text);

// The user's style sheet as the page writes it, so that it can neither end
// its element nor differ from what the browser hashes: each "<" as the CSS
// escape "\3C ", line ends as LF, NUL left out, and each byte that starts no
// UTF-8 sequence as U+FFFD.
std::string UserStyleSheet(std::string_view css);

// The class name of the host numbered `number` ("h0", "h1", ..., "hz",
// "h10", ...) or of the icon numbered `number` ("i0", ...): base 36.
std::string HostClass(std::size_t number);
std::string IconClass(std::size_t number);

}  // namespace linkloom::modern_page
