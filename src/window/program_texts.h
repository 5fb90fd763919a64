#pragma once

// The captions the window's layout leaves to the program: the About panel's
// word on passing the program on, the remark on the author's team, and the
// author's addresses. Every window shows the same ones.

#include <string_view>

namespace linkloom {

// The program's text for the control named `control`; empty for a control
// whose caption the layout gives.
std::string_view ProgramText(std::string_view control);

}  // namespace linkloom
