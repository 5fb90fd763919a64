#pragma once

// The program's icon, a page with a chain link, at every size it is drawn in.

#include <QIcon>

namespace linkloom {

QIcon ProgramIcon();

}  // namespace linkloom
