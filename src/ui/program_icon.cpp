/*
 * Gathers one icon from PNG resources; both %1 marks take the size, as in 16x16.
 */
#include "ui/program_icon.h"

namespace linkloom {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/linkloom.png").arg(size),
                 QSize(size, size));
  }
  return icon;
}

}  // namespace linkloom
