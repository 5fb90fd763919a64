/*
 * Exercises RegistryAccess against a real store in a temporary folder, so that conversions, status
 * codes and routing are checked through to the stored bytes. The fixture creates one key and keeps
 * it open as key_; tests either write through RegistryAccess or plant raw bytes with SetRaw, then
 * read back. A forwarding store that changes a value in the middle of a read covers the rereads in
 * QueryValueEx. The last test opens the same file a second time, read-only, to check the fallback
 * to read access.
 */
#include "settings/registry_access.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ScriptedMessageBoxes;
using testing::TempDir;

// A store in a temporary file, its key "Software\Test", and the fields that
// read values are routed to.
class RegistryAccessTest : public ::testing::Test {
 protected:
  // Builds a drive table from a temporary "usb" folder, so that the drive and folder fields can be
  // given paths that exist on any machine. The folders are made before a test hands their paths to
  // a field.
  RegistryAccessTest() : drives_({dir_ / "usb"}, dir_.path()), fields_(fs_, drives_, boxes_) {
    testing::MakeFolder(dir_ / "usb/sub");
    testing::MakeFolder(dir_ / "folder");
    std::string notice;
    const Status opened =
        OpenRegistryStore(dir_ / "registry.db", RegistryOpenMode::kReadWrite, &store_, &notice);
    EXPECT_TRUE(opened.ok()) << opened.reason();
    registry_ = std::make_unique<RegistryAccess>(*store_, &fields_);
    // The key has to exist before it is opened on the next lines, because OpenKey does not create
    // one.
    EXPECT_TRUE(registry_->CreateNewKey("Software\\Test", kHkeyLocalMachine).ok());
    EXPECT_EQ(store_->OpenKey(kHkeyLocalMachine, "Software\\Test", kKeyAccess, &key_),
              kErrorSuccess);
  }
  // Runs before the members are destroyed, so store_ is still alive to close the key.
  ~RegistryAccessTest() override { store_->CloseKey(key_); }

  // Writes past RegistryAccess, which lets a test store what SetValueEx would not, such as a
  // binary value or an integer of eight bytes. The length comes from the view, so NUL bytes inside
  // it are stored too.
  void SetRaw(const char* name, std::uint32_t type, std::string_view bytes) {
    ASSERT_EQ(
        store_->SetValue(key_, name, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<std::uint32_t>(bytes.size())),
        kErrorSuccess);
  }

  // The order of these members matters. fields_ is built from fs_, drives_ and boxes_, and
  // registry_ refers to both *store_ and fields_. Destruction runs in reverse, so registry_ goes
  // first and the temporary folder last, after the store that has its file there.
  TempDir dir_;
  SystemFileSystem fs_;
  DriveTable drives_;
  ScriptedMessageBoxes boxes_;
  Fields fields_;
  std::unique_ptr<RegistryStore> store_;
  std::unique_ptr<RegistryAccess> registry_;
  RegistryKey key_ = 0;
};

TEST_F(RegistryAccessTest, ValuesRoundTripWithTheirType) {
  // Both fields get their contents before the table is built, but it is SetValueEx that reads
  // them, through the FieldRef entries.
  fields_.txtTitle.SetText("from a field");
  ASSERT_TRUE(fields_.chkTable.SetValue(2).ok());
  struct Case {
    RegWriteValue written;
    std::uint32_t type;
    RegValue read;
  };
  // The type asked for decides the conversion, not the type held: 42 written as a string comes
  // back as "42", and "17" written as an integer comes back as 17. The -5 row checks that the sign
  // survives the trip through unsigned bytes.
  const Case cases[] = {
      {std::string("links.htm"), kRegString, std::string("links.htm")},
      {std::string(""), kRegString, std::string("")},
      {std::string("Caf\xC3\xA9 \"<&>\""), kRegString, std::string("Caf\xC3\xA9 \"<&>\"")},
      {std::int32_t{42}, kRegString, std::string("42")},
      {RegWriteValue{}, kRegString, std::string("")},
      {FieldRef{&fields_.txtTitle}, kRegString, std::string("from a field")},
      {FieldRef{&fields_.chkTable}, kRegString, std::string("2")},
      {std::int32_t{-5}, kRegDword, std::int32_t{-5}},
      {std::int32_t{0x12345678}, kRegDword, std::int32_t{0x12345678}},
      {std::string("17"), kRegDword, std::int32_t{17}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(registry_->SetValueEx(key_, "v", c.type, c.written).ok()) << ValueAsText(c.read);
    RegValue read;
    EXPECT_TRUE(registry_->QueryValueEx(key_, "v", &read).ok()) << ValueAsText(c.read);
    EXPECT_EQ(read, c.read) << ValueAsText(c.read);
  }
}

TEST_F(RegistryAccessTest, IntegersAreFourLittleEndianBytes) {
  ASSERT_TRUE(registry_->SetValueEx(key_, "n", kRegDword, std::int32_t{0x01020304}).ok());
  // The buffer is larger than an integer needs, so the size returned shows what is really stored
  // and is not capped by the room offered.
  unsigned char bytes[8] = {};
  std::uint32_t size = sizeof bytes, type = 0;
  ASSERT_EQ(store_->QueryValue(key_, "n", &type, bytes, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegDword);
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "\x04\x03\x02\x01");
  // Text that is no number is turned down with a code of its own instead of being stored as 0.
  EXPECT_EQ(registry_->SetValueEx(key_, "n", kRegDword, std::string("twelve")).code(),
            kErrorInvalidParameter);
}

TEST_F(RegistryAccessTest, StringsKeepEveryStoredByte) {
  // The explicit length of 4 takes in the NUL; without it the view would end at "abc" and the test
  // would show nothing.
  SetRaw("nul", kRegString, std::string_view("abc\0", 4));
  RegValue read;
  EXPECT_TRUE(registry_->QueryValueEx(key_, "nul", &read).ok());
  EXPECT_EQ(read, RegValue(std::string("abc\0", 4)));
}

TEST_F(RegistryAccessTest, FailedReadsLeaveTheValueAlone) {
  SetRaw("binary", kRegBinary, "\x01\x02");
  // Eight bytes marked as an integer: the read offers room for four and gets kErrorMoreData. As
  // the size is the same at both reads, this is not taken for a replacement and is reported at
  // once.
  SetRaw("long", kRegDword, "12345678");
  struct Case {
    const char* name;
    std::int32_t status;
  };
  for (const Case& c : {Case{"missing", kErrorFileNotFound}, Case{"binary", kWrongType},
                        Case{"long", kErrorMoreData}}) {
    // The value starts with a content of its own, so a read that cleared or overwrote it on
    // failure would be noticed.
    RegValue value = std::string("kept");
    EXPECT_EQ(registry_->QueryValueEx(key_, c.name, &value).code(), c.status) << c.name;
    EXPECT_EQ(value, RegValue(std::string("kept"))) << c.name;
  }
  // A handle of 0 stands for a key that was not opened; the store's own code for it must come
  // through unchanged.
  RegValue value;
  EXPECT_EQ(registry_->QueryValueEx(0, "v", &value).code(), kErrorInvalidHandle);
}

// Forwards to a store and, after each of the first `changes` size reads,
// lets another writer replace the value read.
class ChangingStore : public RegistryStore {
 public:
  ChangingStore(RegistryStore& store, std::function<void(int)> change, int changes)
      : store_(store), change_(std::move(change)), changes_(changes) {}
  std::int32_t CreateKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                         RegistryKey* key, std::uint32_t* disposition) override {
    return store_.CreateKey(root, sub_key, access, key, disposition);
  }
  std::int32_t OpenKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                       RegistryKey* key) override {
    return store_.OpenKey(root, sub_key, access, key);
  }
  std::int32_t QueryValue(RegistryKey key, std::string_view name, std::uint32_t* type,
                          unsigned char* data, std::uint32_t* size) override {
    const std::int32_t status = store_.QueryValue(key, name, type, data, size);
    // Null data marks a read of the size. The change runs after the store has answered, so the
    // caller leaves with a size that is already out of date. The counter passed on starts at 0 and
    // stops at changes_, after which reads are undisturbed.
    if (data == nullptr && done_ < changes_) change_(done_++);
    return status;
  }
  std::int32_t SetValue(RegistryKey key, std::string_view name, std::uint32_t type,
                        const unsigned char* data, std::uint32_t size) override {
    return store_.SetValue(key, name, type, data, size);
  }
  std::int32_t CloseKey(RegistryKey key) override { return store_.CloseKey(key); }

 private:
  RegistryStore& store_;
  std::function<void(int)> change_;
  int changes_;
  int done_ = 0;
};

TEST_F(RegistryAccessTest, AValueReplacedBetweenItsTwoReadsIsReadAgain) {
  struct Case {
    const char* name;
    int changes;
    std::function<void(int)> change;
    RegValue read;
  };
  // "grows" starts at 5 bytes and is replaced by 10, 11 and 12 bytes after three size reads, so
  // the fourth round is the first to fit, with 12. "changes type" reads successfully but as
  // another type, which forces a second round. "shrinks" needs no second round: two bytes fit the
  // buffer of five, and the result is cut to "ab".
  const Case cases[] = {
      {"grows", 3,
       [&](int n) { SetRaw("v", kRegString, std::string(static_cast<std::size_t>(10 + n), 'x')); },
       std::string(12, 'x')},
      {"changes type", 1, [&](int) { SetRaw("v", kRegDword, std::string_view("\x07\0\0\0", 4)); },
       std::int32_t{7}},
      {"shrinks", 1, [&](int) { SetRaw("v", kRegString, "ab"); }, std::string("ab")},
  };
  for (const Case& c : cases) {
    // Each case starts again from the same five-byte string, since the case before left its own
    // value behind. It goes directly to the real store and so does not use up a change.
    SetRaw("v", kRegString, "short");
    ChangingStore store(*store_, c.change, c.changes);
    RegistryAccess registry(store, &fields_);
    RegValue value;
    EXPECT_TRUE(registry.QueryValueEx(key_, "v", &value).ok()) << c.name;
    EXPECT_EQ(value, c.read) << c.name;
  }
}

TEST_F(RegistryAccessTest, OtherTypesWriteNothing) {
  // The call reports ok although it stores nothing, so the status proves little; the read that
  // follows shows that no value appeared.
  EXPECT_TRUE(registry_->SetValueEx(key_, "x", kRegBinary, std::string("data")).ok());
  RegValue value;
  EXPECT_EQ(registry_->QueryValueEx(key_, "x", &value).code(), kErrorFileNotFound);
}

TEST_F(RegistryAccessTest, SetKeyValueNeverCreatesAKey) {
  EXPECT_EQ(registry_->SetKeyValue("Software\\Missing", "v", std::string("x"), kRegString).code(),
            kErrorFileNotFound);
  RegistryKey key = 0;
  // Asking the store itself shows that the failed write did not leave an empty key behind.
  EXPECT_EQ(store_->OpenKey(kHkeyLocalMachine, "Software\\Missing", kKeyAccess, &key),
            kErrorFileNotFound);
  // The same call on an existing key succeeds, so the refusal above was due to the key and not to
  // the value.
  EXPECT_TRUE(registry_->SetKeyValue("Software\\Test", "v", std::string("x"), kRegString).ok());
  RegValue value;
  EXPECT_TRUE(registry_->QueryValueEx(key_, "v", &value).ok());
  EXPECT_EQ(value, RegValue(std::string("x")));
}

TEST_F(RegistryAccessTest, TheRoutingChoosesTheDestination) {
  const std::string usb = dir_ / "usb", folder = dir_ / "folder";
  SetRaw("drive", kRegString, usb);
  SetRaw("folder", kRegString, folder);
  SetRaw("text", kRegString, "hello");
  fields_.txtTitle.SetText("untouched");
  struct Case {
    const char* name;
    Routing routing;
    const char* what;
    std::function<std::string()> destination;
    std::string expected;
  };
  // The rows depend on their order, as the last three share txtTitle. "nowhere" must find it
  // "untouched", the next row sets it to "hello", and the missing value then replaces that with
  // "".
  const Case cases[] = {
      {"drive", Routing::kOutputDrive, "output drive", [&] { return fields_.Drive1.Drive(); }, usb},
      {"drive", Routing::kShortcutDrive, "shortcut drive", [&] { return fields_.Drive2.Drive(); },
       usb},
      {"folder", Routing::kShortcutFolder, "shortcut folder", [&] { return fields_.dirURL.Path(); },
       folder},
      {"folder", Routing::kOutputFolder, "output folder", [&] { return fields_.dirHTML.Path(); },
       folder},
      {"text", Routing::kNowhere, "nowhere", [&] { return fields_.txtTitle.Text(); }, "untouched"},
      {"text", Routing::kField, "field", [&] { return fields_.txtTitle.Text(); }, "hello"},
      {"missing", Routing::kField, "missing", [&] { return fields_.txtTitle.Text(); }, ""},
  };
  for (const Case& c : cases) {
    // The title field is passed for each routing, so the "nowhere" row also shows that a field
    // given is left alone unless the routing is kField.
    const QueryOutcome outcome =
        registry_->QueryValue("Software\\Test", c.name, c.routing, &fields_.txtTitle);
    EXPECT_EQ(c.destination(), c.expected) << c.what;
    EXPECT_TRUE(outcome.handed_on.ok()) << c.what;
    // A missing value is a failed read, yet its empty text was accepted by the field; the two
    // statuses are independent.
    EXPECT_EQ(outcome.read.ok(), std::string(c.name) != "missing") << c.what;
  }
}

// The field's refusal comes back beside the read's own status: a value read
// and refused, and a value missing and refused, are told apart.
TEST_F(RegistryAccessTest, FieldsRefuseWhatTheyCannotShow) {
  // "maybe" serves twice: it is no value for the check box and no folder for dirURL. "2" is a
  // value the check box takes, which shows that the refusal depends on the text.
  SetRaw("bad", kRegString, "maybe");
  SetRaw("two", kRegString, "2");
  struct Case {
    const char* name;
    Routing routing;
    bool read;
    bool handed_on;
  };
  const Case cases[] = {
      {"bad", Routing::kField, true, false},
      {"two", Routing::kField, true, true},
      {"bad", Routing::kShortcutFolder, true, false},
      {"missing", Routing::kOutputDrive, false, false},
  };
  for (const Case& c : cases) {
    const QueryOutcome outcome =
        registry_->QueryValue("Software\\Test", c.name, c.routing, &fields_.chkName);
    EXPECT_EQ(outcome.read.ok(), c.read) << c.name;
    EXPECT_EQ(outcome.handed_on.ok(), c.handed_on) << c.name;
  }
  // A refusal leaves the field as it was: chkName keeps the 2 from the one accepted row, and
  // Drive1 does not move when it is given "" for the missing value.
  EXPECT_EQ(fields_.chkName.Value(), 2);
  EXPECT_EQ(fields_.Drive1.Drive(), "/");
}

TEST_F(RegistryAccessTest, AStoreThatMayNotBeWrittenIsReadWithReadAccessAlone) {
  SetRaw("text", kRegString, "hello");
  std::string notice;
  std::unique_ptr<RegistryStore> read_only;
  // Opens the file that store_ already has open for writing, so the value planted above is visible
  // through both stores.
  ASSERT_TRUE(
      OpenRegistryStore(dir_ / "registry.db", RegistryOpenMode::kReadOnly, &read_only, &notice)
          .ok());
  RegistryAccess registry(*read_only, &fields_);
  // A text other than the stored one, so that "hello" in the field can come just from this read.
  fields_.txtTitle.SetText("before");
  const QueryOutcome outcome =
      registry.QueryValue("Software\\Test", "text", Routing::kField, &fields_.txtTitle);
  EXPECT_TRUE(outcome.read.ok()) << outcome.read.reason();
  EXPECT_TRUE(outcome.handed_on.ok());
  EXPECT_EQ(fields_.txtTitle.Text(), "hello");
  EXPECT_EQ(outcome.text, "hello");

  // Writes still ask for the program's usual access, which such a store refuses.
  EXPECT_EQ(
      registry.SetKeyValue("Software\\Test", "text", std::string("changed"), kRegString).code(),
      kErrorAccessDenied);
  RegValue value;
  // Read back through the writable store, which shows that the refused write did not reach the
  // file.
  EXPECT_TRUE(registry_->QueryValueEx(key_, "text", &value).ok());
  EXPECT_EQ(value, RegValue(std::string("hello")));
}

}  // namespace
}  // namespace linkloom
