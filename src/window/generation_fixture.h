#pragma once

// The generation command over real folders, for tests that run it whole: a
// shortcut folder `in` with its subfolders, the page `out`/links.htm.

#include <string>

#include "form/fields.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "testing/test_support.h"
#include "window/generator.h"

namespace linkloom::testing {

struct Generation {
  Generation(const std::string& in, const std::string& out)
      : drives({}, in), fields(fs, drives, boxes), generator(fields, fs, drives, clock) {
    (void)fields.chkSubDir.SetValue(1);
    (void)fields.dirURL.SetPath(in);
    (void)fields.dirHTML.SetPath(out);
    fields.txtHTML.SetText("links.htm");
  }

  SystemFileSystem fs;
  DriveTable drives;
  ScriptedMessageBoxes boxes;
  FixedClock clock;
  Fields fields;
  Generator generator;
};

}  // namespace linkloom::testing
