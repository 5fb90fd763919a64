/*
 * Guards the hand-written layout table against slips that would still compile. The tests walk the
 * rows and check that controls fit in containers made earlier, that tab indexes form an unbroken
 * run, that access keys agree with captions and that field controls have a matching field. A new
 * row is covered without touching the tests, and SCOPED_TRACE or the failure message names the row
 * at fault.
 */
#include "form/frm_url_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "form/fields.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

// The letter after the caption's "&", upper case; 0 for none. "&&" shows an
// ampersand and marks nothing.
char AmpersandLetter(std::string_view caption) {
  // Written as i + 1 < size so that an empty caption does not wrap around below zero, and so that
  // a last "&" with nothing after it marks no letter.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return static_cast<char>(std::toupper(caption[i + 1]));
    // Skips the second half of a pair, which would otherwise be taken as a marker. In "R&&&D" the
    // pair at 1 and 2 is passed over, and the "&" at 3 then marks D.
    ++i;
  }
  return 0;
}

TEST(FrmUrlLayoutTest, AmpersandLetterReadsCaptionsAsTheWindowsDo) {
  const struct {
    std::string_view caption;
    char letter;
  } cases[] = {{"&OK", 'O'}, {"E&xit", 'X'}, {"R&&D", 0}, {"R&&&D", 'D'}, {"end&", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(AmpersandLetter(c.caption), c.letter) << c.caption;
}

// Each name once; each container the window or a control named before, whose
// area holds the control.
TEST(FrmUrlLayoutTest, ControlsSitInsideContainersMadeBeforeThem) {
  const WindowRow& window = FrmUrlWindow();
  // Seeded with the window, so rows placed directly in it find their container like the others.
  std::map<std::string_view, TwipsRect> made{
      {window.name, {0, 0, window.client_width, window.client_height}}};
  for (const ControlRow& row : FrmUrlControls()) {
    SCOPED_TRACE(std::string(row.name));
    const auto container = made.find(row.container);
    ASSERT_TRUE(container != made.end()) << "container " << row.container << " not made before";
    const TwipsRect& area = container->second;
    EXPECT_GE(row.box.left, 0);
    EXPECT_GE(row.box.top, 0);
    EXPECT_GT(row.box.width, 0);
    EXPECT_GT(row.box.height, 0);
    EXPECT_LE(row.box.left + row.box.width, area.width);
    EXPECT_LE(row.box.top + row.box.height, area.height);
    // Stored with its origin at 0, 0, because the rows inside it give their places relative to it;
    // only width and height matter for them.
    EXPECT_TRUE(made.emplace(row.name, TwipsRect{0, 0, row.box.width, row.box.height}).second)
        << "named twice";
    EXPECT_EQ(FindControl(row.name), &row);
  }
  EXPECT_EQ(FindControl("Label1(12)"), nullptr);
}

TEST(FrmUrlLayoutTest, TabIndexesCountFromZeroWithoutGapsOrTwins) {
  std::set<int> indexes;
  std::size_t with_index = 0;
  for (const ControlRow& row : FrmUrlControls()) {
    if (row.tab_index == kNoTabIndex) continue;
    ++with_index;
    EXPECT_TRUE(indexes.insert(row.tab_index).second) << row.name << " " << row.tab_index;
  }
  ASSERT_FALSE(indexes.empty());
  EXPECT_EQ(*indexes.begin(), 0);
  // The indexes are distinct and start at 0, so a highest value of count - 1 leaves no room for a
  // gap: 41 of them must end at 40.
  EXPECT_EQ(*indexes.rbegin(), static_cast<int>(indexes.size()) - 1);

  const std::vector<const ControlRow*> order = InTabOrder();
  ASSERT_EQ(order.size(), with_index);
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i]->tab_index, static_cast<int>(i)) << order[i]->name;
  }
}

TEST(FrmUrlLayoutTest, AccessKeysAreTheLettersAfterAmpersands) {
  for (const ControlRow& row : FrmUrlControls()) {
    EXPECT_EQ(row.access_key, AmpersandLetter(row.caption)) << row.name;
  }
}

// Every control that shows a field is bound to a field of its kind, a text
// box with the table's limit; no other control is bound.
TEST(FrmUrlLayoutTest, FieldControlsAreBoundToFieldsOfTheirKind) {
  testing::TempDir dir;
  SystemFileSystem fs;
  DriveTable drives({}, dir.path());
  testing::ScriptedMessageBoxes boxes;
  // Fields takes its collaborators by reference, so they are declared first and outlive it.
  Fields fields(fs, drives, boxes);
  for (const ControlRow& row : FrmUrlControls()) {
    SCOPED_TRACE(std::string(row.name));
    const std::optional<FieldRef> field = FieldNamed(fields, row.name);
    switch (row.kind) {
      case ControlKind::kTextBox:
        // Must be an ASSERT: the next line dereferences the optional and std::get would throw on
        // another type.
        ASSERT_TRUE(field && std::holds_alternative<TextBox*>(*field));
        EXPECT_EQ(std::get<TextBox*>(*field)->MaxLength(), row.properties.max_length);
        break;
      case ControlKind::kCheckBox:
        EXPECT_TRUE(field && std::holds_alternative<CheckBox*>(*field));
        break;
      case ControlKind::kDriveList:
        EXPECT_TRUE(field && std::holds_alternative<DriveList*>(*field));
        break;
      case ControlKind::kFolderList:
        EXPECT_TRUE(field && std::holds_alternative<FolderList*>(*field));
        break;
      default:
        EXPECT_FALSE(field.has_value());
        break;
    }
  }
  EXPECT_FALSE(FieldNamed(fields, "txtNothing").has_value());
}

}  // namespace
}  // namespace linkloom
