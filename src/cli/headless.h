#pragma once

// The field model without a window: the real file system and drives, and
// message boxes that print their text on standard error.

#include <ostream>
#include <string>

#include "platform/drives.h"
#include "platform/fields.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

namespace linkloom {

class StderrMessageBoxes : public MessageBoxService {
 public:
  explicit StderrMessageBoxes(std::ostream& err) : err_(err) {}
  int Show(const std::string& text, int, const std::string&) override {
    err_ << "linkloom: " << text << '\n';
    return kAnswerOk;
  }

 private:
  std::ostream& err_;
};

// Owns what a field model works on; the drive lists move their folder lists
// as they do in the window.
struct HeadlessForm {
  explicit HeadlessForm(std::ostream& err) : message_boxes(err), fields(fs, drives, message_boxes) {
    FollowDrives(fields);
  }

  PosixFileSystem fs;
  DriveTable drives;
  StderrMessageBoxes message_boxes;
  Fields fields;
};

}  // namespace linkloom
