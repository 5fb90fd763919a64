/*
 * Checks how settings are loaded, defaulted and saved, using a store file and a field model in a
 * temporary folder. A typical test calls Load, which writes the defaults at a first start, changes
 * the store or the fields, and then calls Reopen and Load to act as the next start of the program.
 * Reopen replaces the store, the fields and the registry access but keeps the folder and the drive
 * table, so what passes from one start to the next is what the file and the drives hold. Reopening
 * read-only stands for a store that may not be written.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::FixedClock;
using testing::MakeFolder;
using testing::ScriptedMessageBoxes;
using testing::TempDir;
using Values = std::map<std::string, std::string>;

// A store in a temporary file and a field model over a tree with two
// drives: the tree's root "/" and "usb".
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : drives_({dir_ / "usb"}, dir_ / "start") {
    // Loading skips a stored folder that does not exist, so the folders the tests expect to load
    // are made here. "gone", used below, is not among them.
    for (const char* folder : {"start", "favorites", "usb/stick", "other"})
      MakeFolder(dir_ / folder);
    Reopen();
  }

  // A new field model and store, as at the next start of the program.
  void Reopen(RegistryOpenMode mode = RegistryOpenMode::kReadWrite) {
    // The registry access works on both the store and the fields, so it goes first. The store is
    // then released before the same file is opened again.
    registry_.reset();
    store_.reset();
    fields_ = std::make_unique<Fields>(fs_, drives_, boxes_);
    FollowDrives(*fields_);
    std::string notice;
    const Status opened = OpenRegistryStore(dir_ / "registry.db", mode, &store_, &notice);
    // A failed assertion returns from Reopen only, not from the test that called it, and registry_
    // is then still null.
    ASSERT_TRUE(opened.ok()) << opened.reason();
    registry_ = std::make_unique<RegistryAccess>(*store_, fields_.get());
  }

  SettingTexts Load() { return LoadSettings(*registry_, *fields_, defaults_); }

  // Every value of a key, as text; empty when the key cannot be opened.
  Values Stored(std::string_view key_path, const std::vector<std::string>& names) {
    Values values;
    RegistryKey key = 0;
    if (store_->OpenKey(kHkeyLocalMachine, key_path, kKeyRead, &key) != kErrorSuccess)
      return values;
    for (const std::string& name : names) {
      RegValue value;
      // A value that cannot be read gets no entry, so a missing value and one stored as empty text
      // compare as different.
      if (registry_->QueryValueEx(key, name, &value).ok()) values[name] = ValueAsText(value);
    }
    store_->CloseKey(key);
    return values;
  }

  Values StoredValues() {
    std::vector<std::string> names;
    // The names come from the settings table, so a value kept beside the settings, such as Kinds,
    // does not turn up here even when it is stored. The tests that expect a count of 0 rest on
    // this.
    for (const Setting& setting : SettingsTable(*fields_, defaults_))
      names.emplace_back(setting.name);
    return Stored(kSettingsKey, names);
  }

  void SetStored(const std::string& name, const std::string& value) {
    const Status stored =
        registry_->SetKeyValue(std::string(kSettingsKey), name, value, kRegString);
    EXPECT_TRUE(stored.ok()) << name << ": " << stored.reason();
  }

  // Declared first because drives_ and defaults_ are built from it, and destroyed last, after the
  // store whose file lies in it.
  TempDir dir_;
  SystemFileSystem fs_;
  DriveTable drives_;
  ScriptedMessageBoxes boxes_;
  // The drive is "/" because favorites lies under the root and not under usb.
  FolderDefaults defaults_{dir_ / "favorites", "/"};
  std::unique_ptr<Fields> fields_;
  std::unique_ptr<RegistryStore> store_;
  std::unique_ptr<RegistryAccess> registry_;
};

// Compares the whole map of sixteen values, so one default that is missing or different fails the
// test. The fields are checked as well, since one Load has to both write the defaults and show
// them.
TEST_F(SettingsTest, FirstStartWritesTheDefaultsAndLoadsThem) {
  Load();
  const std::string favorites = dir_ / "favorites";
  EXPECT_EQ(Stored(kProductKey, {"Install"}), (Values{{"Install", "Eagles"}}));
  EXPECT_EQ(StoredValues(), (Values{{"Background Color", ""},
                                    {"Background Graphic", ""},
                                    {"Text Color", ""},
                                    {"Title", ""},
                                    {"Link Color", ""},
                                    {"Visited Link Color", ""},
                                    {"URL Directory", favorites},
                                    {"HTML Directory", favorites},
                                    {"DriveH", "/"},
                                    {"DriveU", "/"},
                                    {"Filename", "links.htm"},
                                    {"Target", "0"},
                                    {"Name List", "0"},
                                    {"Build Table", "0"},
                                    {"SubDir", "1"},
                                    {"Save", "1"}}));
  EXPECT_EQ(fields_->dirURL.Path(), favorites);
  EXPECT_EQ(fields_->dirHTML.Path(), favorites);
  EXPECT_EQ(fields_->txtHTML.Text(), "links.htm");
  EXPECT_EQ(fields_->chkSubDir.Value(), 1);
  EXPECT_EQ(fields_->chkSave.Value(), 1);
  EXPECT_EQ(fields_->txtDummy.Text(), "");
}

// The values planted here differ from the defaults. Had the second start written the defaults
// again, Title would be empty and Build Table 0 instead of 2.
TEST_F(SettingsTest, ASecondStartRewritesNothing) {
  Load();
  SetStored("Title", "Mine");
  SetStored("Build Table", "2");
  SetStored("URL Directory", dir_ / "other");
  Reopen();
  Load();
  EXPECT_EQ(fields_->txtTitle.Text(), "Mine");
  EXPECT_EQ(fields_->chkTable.Value(), 2);
  EXPECT_EQ(fields_->dirURL.Path(), dir_ / "other");
  EXPECT_EQ(StoredValues().at("Title"), "Mine");
}

// Plants one bad value of each kind: text where a number belongs, a folder that does not exist and
// an unknown drive. Each field keeps what the new model gave it and does not fall back to the
// default: SubDir ends at 0 although its default is 1, and the HTML folder at start instead of
// favorites.
TEST_F(SettingsTest, UnusableValuesAreSkipped) {
  Load();
  SetStored("SubDir", "yes");
  SetStored("HTML Directory", dir_ / "gone");
  SetStored("DriveU", "/no/such/drive");
  Reopen();
  Load();
  EXPECT_EQ(fields_->chkSubDir.Value(), 0);  // kept its state at start
  EXPECT_EQ(fields_->dirHTML.Path(), dir_ / "start");
  EXPECT_EQ(fields_->Drive2.Drive(), "/");
  EXPECT_EQ(fields_->txtHTML.Text(), "links.htm");  // later rows still load
}

TEST_F(SettingsTest, AStoredDriveThatDiffersMovesItsFolderList) {
  Load();
  // Set on drives_, which Reopen keeps, so the next start finds usb/stick as the current folder of
  // the usb drive.
  drives_.SetCurrentFolder(dir_ / "usb/stick");
  // Drive1 starts at "/", so loading usb is a change and takes dirHTML to that drive's current
  // folder, in place of the favorites folder stored for it. DriveU still holds "/", so dirURL
  // keeps its stored folder.
  SetStored("DriveH", dir_ / "usb");
  Reopen();
  Load();
  EXPECT_EQ(fields_->Drive1.Drive(), dir_ / "usb");
  EXPECT_EQ(fields_->dirHTML.Path(), dir_ / "usb/stick");  // replaced by the drive's folder
  EXPECT_EQ(fields_->dirURL.Path(), dir_ / "favorites");   // its drive did not change
}

// With Install present the start does not count as a first one, so no defaults are written even
// though the settings key is missing.
TEST_F(SettingsTest, InstallWithoutTheSettingsKeyWritesAndLoadsNothing) {
  ASSERT_TRUE(registry_->CreateNewKey(std::string(kProductKey), kHkeyLocalMachine).ok());
  ASSERT_TRUE(
      registry_->SetKeyValue(std::string(kProductKey), "Install", std::string("Eagles"), kRegString)
          .ok());
  fields_->txtTitle.SetText("typed");
  Load();
  // The typed text is cleared and Filename stays empty instead of becoming links.htm: a setting
  // that is not there loads as empty text, not as its default.
  EXPECT_EQ(fields_->txtTitle.Text(), "");
  EXPECT_EQ(fields_->txtHTML.Text(), "");
  const Status saved = UpdateRegistry(*registry_, *fields_);
  // The reason begins with the setting that failed, here Background Color, and the code is still
  // the store's own.
  EXPECT_EQ(saved.reason(), "Background Color: the store holds no such key");
  EXPECT_EQ(saved.code(), kErrorFileNotFound);
  RegistryKey key = 0;
  // Neither loading nor the failed save has made the key.
  EXPECT_EQ(store_->OpenKey(kHkeyLocalMachine, kSettingsKey, kKeyRead, &key), kErrorFileNotFound);
}

TEST_F(SettingsTest, AStoreThatMayNotBeWrittenIsReadAndOnlySavingFails) {
  Load();
  SetStored("Title", "Mine");
  SetStored("URL Directory", dir_ / "other");
  Reopen(RegistryOpenMode::kReadOnly);
  // Typed so that the check for "Mine" shows the load really replaced the field's text.
  fields_->txtTitle.SetText("typed");
  const SettingTexts loaded = Load();
  EXPECT_EQ(fields_->txtTitle.Text(), "Mine");
  EXPECT_EQ(fields_->dirURL.Path(), dir_ / "other");
  EXPECT_EQ(fields_->txtHTML.Text(), "links.htm");
  ASSERT_EQ(loaded.size(), 16u);
  EXPECT_EQ(loaded[3], std::pair(std::string("Title"), std::optional<std::string>("Mine")));

  fields_->txtTitle.SetText("new");
  const Status saved = UpdateRegistry(*registry_, *fields_);
  EXPECT_EQ(saved.reason(), "Background Color: the store may not be written");
  // Opened for writing again and read from the file, to show that the refused save left Title as
  // it was.
  Reopen();
  EXPECT_EQ(StoredValues().at("Title"), "Mine");
}

// A store that may not be written and holds no settings yet: the defaults
// are loaded as if written, and nothing is written.
TEST_F(SettingsTest, AFirstStartOnAStoreThatMayNotBeWrittenLoadsTheDefaults) {
  // The fixture has already opened this store for writing but loaded nothing, so the store exists
  // and is still empty.
  Reopen(RegistryOpenMode::kReadOnly);
  const SettingTexts loaded = Load();
  const std::string favorites = dir_ / "favorites";
  EXPECT_EQ(fields_->dirURL.Path(), favorites);
  EXPECT_EQ(fields_->dirHTML.Path(), favorites);
  EXPECT_EQ(fields_->txtHTML.Text(), "links.htm");
  EXPECT_EQ(fields_->chkSubDir.Value(), 1);
  EXPECT_EQ(fields_->chkSave.Value(), 1);
  EXPECT_EQ(fields_->txtTitle.Text(), "");
  const std::vector<Setting> table = SettingsTable(*fields_, defaults_);
  ASSERT_EQ(loaded.size(), table.size());
  // Each returned pair must match the table row at the same position, in name and in default text,
  // so the order is checked too.
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(loaded[i].first, table[i].name);
    EXPECT_EQ(loaded[i].second, table[i].default_value) << table[i].name;
  }
  // Reads the store afresh: neither the Install value nor any setting may have reached it.
  Reopen();
  EXPECT_EQ(Stored(kProductKey, {"Install"}), Values{});
  EXPECT_EQ(StoredValues(), Values{});
}

TEST_F(SettingsTest, SavingStoresEveryFieldButThoseNamedUnchanged) {
  Load();
  fields_->txtHTML.SetText("page.htm");
  ASSERT_TRUE(fields_->dirURL.SetPath(dir_ / "other").ok());
  ASSERT_TRUE(fields_->chkTarget.SetValue(1).ok());
  ASSERT_TRUE(UpdateRegistry(*registry_, *fields_).ok());
  const Values stored = StoredValues();
  EXPECT_EQ(stored.at("Filename"), "page.htm");
  EXPECT_EQ(stored.at("URL Directory"), dir_ / "other");
  EXPECT_EQ(stored.at("Target"), "1");
  // Still sixteen, so saving neither dropped a value nor left one unreadable.
  EXPECT_EQ(stored.size(), 16u);

  // Settings named as unchanged keep what is stored; the others are saved.
  fields_->txtHTML.SetText("other.htm");
  // Both fields are changed but only Filename is named as unchanged. The store therefore keeps
  // page.htm although the field says other.htm, while Title is saved.
  fields_->txtTitle.SetText("Kept apart");
  ASSERT_TRUE(UpdateRegistry(*registry_, *fields_, {"Filename"}).ok());
  EXPECT_EQ(StoredValues().at("Filename"), "page.htm");
  EXPECT_EQ(StoredValues().at("Title"), "Kept apart");
}

// Kinds lives beside the sixteen settings: a first start does not write it,
// loading and saving the settings leave it as it is, and only its own calls
// read and write it.
TEST_F(SettingsTest, KindsIsReadAndWrittenOnlyOnItsOwn) {
  Load();
  // Starts as "stale" to show that a failed read empties the text and does not leave the old one
  // behind.
  std::string kinds = "stale";
  EXPECT_EQ(ReadKinds(*registry_, &kinds).code(), kErrorFileNotFound);
  EXPECT_EQ(kinds, "");

  ASSERT_TRUE(SaveKinds(*registry_, "url,webloc").ok());
  fields_->txtTitle.SetText("saved");
  // Saves all the settings after Kinds is stored, so the check after the next start shows that
  // neither the save nor the load touched it.
  ASSERT_TRUE(UpdateRegistry(*registry_, *fields_).ok());
  Reopen();
  Load();
  EXPECT_EQ(fields_->txtTitle.Text(), "saved");
  EXPECT_TRUE(ReadKinds(*registry_, &kinds).ok());
  EXPECT_EQ(kinds, "url,webloc");
  EXPECT_EQ(StoredValues().count("Kinds"), 0u);  // not one of the sixteen

  Reopen(RegistryOpenMode::kReadOnly);
  EXPECT_EQ(SaveKinds(*registry_, "url").code(), kErrorAccessDenied);
}

// Style is kept as Kinds is, apart from it.
TEST_F(SettingsTest, StyleIsReadAndWrittenOnlyOnItsOwn) {
  Load();
  std::string style = "stale";
  EXPECT_EQ(ReadStyle(*registry_, &style).code(), kErrorFileNotFound);
  EXPECT_EQ(style, "");

  ASSERT_TRUE(SaveStyle(*registry_, "modern").ok());
  // Both values are stored with different texts, so a mix-up of the two names would show when they
  // are read back.
  ASSERT_TRUE(SaveKinds(*registry_, "url").ok());
  ASSERT_TRUE(UpdateRegistry(*registry_, *fields_).ok());
  Reopen();
  Load();
  EXPECT_TRUE(ReadStyle(*registry_, &style).ok());
  EXPECT_EQ(style, "modern");
  std::string kinds;
  EXPECT_TRUE(ReadKinds(*registry_, &kinds).ok());
  EXPECT_EQ(kinds, "url");
  EXPECT_EQ(StoredValues().count("Style"), 0u);  // not one of the sixteen

  Reopen(RegistryOpenMode::kReadOnly);
  EXPECT_EQ(SaveStyle(*registry_, "classic").code(), kErrorAccessDenied);
}

// The values beside the settings each keep their own text, a multi-line
// one whole, and the loaded settings hold every one stored, in their order,
// after the sixteen; one never stored is not among them.
TEST_F(SettingsTest, EveryOwnValueIsKeptApartAndLoadedAfterTheSixteen) {
  Load();
  // Css is saved first but expected last, so the order checked below cannot come from the order of
  // saving. Exclude holds a line break, to show that a text of two lines comes back whole.
  const std::pair<std::string_view, std::string> saved[] = {
      {kCssName, "/home/me/my.css"}, {kExcludeName, "Old\n*.tmp.url"},
      {kSortName, "newest"},         {kMaxDepthName, "2"},
      {kColumnsName, "3"},
  };
  for (const auto& [name, text] : saved) ASSERT_TRUE(SaveOwnValue(*registry_, name, text).ok());
  ASSERT_TRUE(UpdateRegistry(*registry_, *fields_).ok());
  Reopen();
  const StoredSettings stored = LoadStoredSettings(*registry_, defaults_);
  std::vector<std::string> names;
  for (const auto& [name, text] : stored.values()) names.push_back(name);
  // Sixteen settings and the five values saved above make 21 names; an own value that was never
  // stored adds none.
  ASSERT_EQ(names.size(), kSettingNames.size() + 5);
  // Skips the sixteen settings at the front and compares the names that follow them, order
  // included.
  EXPECT_EQ(std::vector<std::string>(names.begin() + kSettingNames.size(), names.end()),
            (std::vector<std::string>{"Sort", "Exclude", "MaxDepth", "Columns", "Css"}));
  for (const auto& [name, text] : saved) {
    EXPECT_EQ(stored.Get(name), text) << name;
    std::string read;
    EXPECT_TRUE(ReadOwnValue(*registry_, name, &read).ok()) << name;
    EXPECT_EQ(read, text) << name;
  }
  // Kinds was not stored in this test, so asking for it gives no value, not an empty text.
  EXPECT_EQ(stored.Get(kKindsName), std::nullopt);
  EXPECT_EQ(StoredValues().count("Exclude"), 0u);  // not one of the sixteen
}

}  // namespace
}  // namespace linkloom
