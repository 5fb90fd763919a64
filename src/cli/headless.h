#pragma once

// The field model without a window: the real file system and drives, and
// message boxes that print their text on standard error.

#include <ostream>
#include <string>

#include "form/fields.h"
#include "form/message_box.h"
#include "platform/drives.h"
#include "platform/file_system.h"

namespace linkloom {

class StderrMessageBoxes : public MessageBoxService {
 public:
  explicit StderrMessageBoxes(std::ostream& err) : err_(err) {}
  MessageAnswer Show(const std::string& text, MessageCode, const std::string&) override {
    err_ << "linkloom: " << text << '\n';
    return MessageAnswer::kOk;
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
