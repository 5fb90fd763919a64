// Exports read back by real clients: the JSON by Python's json module, the
// Markdown rendered by cmark, the CommonMark reference renderer. Each must
// give back every folder, title and address of a tree of hostile names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_line_run.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::MakeFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// One entry of the tree, in the order of the export: a folder (no address)
// or a shortcut file, by its path below the tree, with the title or name it
// must come back with. JSON gives back every character; Markdown shows a
// title without its control and bidirectional formatting characters (a
// break between words as a space) and percent-encodes them in an address,
// given here when that makes a difference.
struct Entry {
  std::string path;
  std::string text;
  std::string address;  // empty for a folder
  std::string shown = text;
  std::string shown_address = address;
  bool folder() const { return address.empty(); }
  int depth() const { return static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1; }
};

const std::vector<Entry>& HostileTree() {
  static const std::vector<Entry> tree = {
      {"\"Quoted\" & 'single'.url", "\"Quoted\" & 'single'", "http://q.example/?a=1&b=2&copy=3"},
      {"&amp; &#65; &copy;.url", "&amp; &#65; &copy;", "http://e.example/?q=&amp;&#65;&lt"},
      {"*stars* _under_ `tick` ~~strike~~ # C#.url", "*stars* _under_ `tick` ~~strike~~ # C#",
       "http://s.example/*a*_b_~c~#frag"},
      {"<img src=x onerror=alert(1)>.url", "<img src=x onerror=alert(1)>",
       "http://i.example/\"><script>alert(1)</script>"},
      {"[brackets] (parens) \\back\\.url", "[brackets] (parens) \\back\\",
       "https://en.wikipedia.org/wiki/Foo_(bar)_(baz))"},
      {"Caf\xC3\xA9 \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC.url",
       "Caf\xC3\xA9 \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC",
       "http://\xE4\xBE\x8B.example/\xE3\x83\x91"},
      {"esc\x1B[31m red \xE2\x80\xAE"
       "exe.txt.url",
       "esc\x1B[31m red \xE2\x80\xAE"
       "exe.txt",
       "http://c.example/\x1B\xE2\x80\xAE\xC2\x85", "esc[31m red exe.txt",
       "http://c.example/%1B%E2%80%AE%C2%85"},
      {"line\nbreak.url", "line\nbreak", "mailto:a@b.example?subject=a%20b", "line break"},
      {"Na\xEFve \x93quotes\x94.url", "Na\xC3\xAFve \xE2\x80\x9Cquotes\xE2\x80\x9D",
       "http://w.example/a b\\c`d{e}|^"},
      {"Empty", "Empty", ""},
      {"News & <Views>", "News & <Views>", ""},
      {"News & <Views>/Daily \"Quote\".url", "Daily \"Quote\"", "ftp://daily.example/?x='y'"},
      {"News & <Views>/Deeper [1]", "Deeper [1]", ""},
      {"News & <Views>/Deeper [1]/Deepest.url", "Deepest", "https://deep.example/"},
      {"News & <Views>/Deeper [1]/Empty too", "Empty too", ""},
      {"Tab\tand \xE2\x81\xA6isolate", "Tab\tand \xE2\x81\xA6isolate", "", "Tab and isolate"},
      {"Z \xE2\x80\x94 last", "Z \xE2\x80\x94 last", ""},
  };
  return tree;
}

// Writes the tree under `root`, with a shortcut without an address, which
// every export leaves out.
void MakeHostileTree(const std::string& root) {
  for (const Entry& entry : HostileTree()) {
    if (entry.folder()) {
      MakeFolder(root + "/" + entry.path);
    } else {
      WriteFile(root + "/" + entry.path, "[InternetShortcut]\r\nURL=" + entry.address + "\r\n");
    }
  }
  WriteFile(root + "/News & <Views>/No address.url", "[InternetShortcut]\r\n");
}

struct Program {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path) with standard output and error to files in
// `scratch`, and waits for it by its process id.
Program RunProgram(const std::vector<std::string>& argv, const std::string& scratch) {
  const std::string out = scratch + "/program.out", err = scratch + "/program.err";
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  Program program;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return program;
  program.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  program.out = ReadFile(out);
  program.err = ReadFile(err);
  return program;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

class ExportClientsTest : public ::testing::Test {
 protected:
  ExportClientsTest() { MakeHostileTree(tree_); }

  // Exports the tree in `format` to a file and gives its path.
  std::string Export(const std::string& format) {
    const std::string file = dir_ / ("bookmarks." + format);
    const testing::CommandOutcome run =
        testing::RunInProcess({"export", tree_, "--format", format, "-o", file, "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    return file;
  }

  TempDir dir_;
  const std::string tree_ = dir_ / "tree";
  testing::ScopedEnvironment environment_{{"HOME", dir_.path()},
                                          {"XDG_CONFIG_HOME", dir_ / "config"}};
};

// Python's own parser reads the document, rejecting control characters in
// strings, and prints each child as hexadecimal UTF-8, so that every byte
// of every title and address is compared.
constexpr const char* kJsonWalk = R"(
import json, re, sys
def walk(children, depth):
    for child in children:
        if child["type"] == "folder":
            print("F", depth, child["name"].encode().hex(), sep="\t")
            walk(child["children"], depth + 1)
        else:
            print("L", depth, child["title"].encode().hex(), child["url"].encode().hex(), sep="\t")
with open(sys.argv[1], encoding="utf-8") as file:
    document = json.load(file)
assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", document["generated"])
print("folder", document["folder"].encode().hex(), sep="\t")
walk(document["children"], 1)
)";

TEST_F(ExportClientsTest, PythonReadsEveryTitleAndAddressOfTheJson) {
  std::string expected = "folder\t" + Hex(tree_) + "\n";
  for (const Entry& entry : HostileTree()) {
    expected += (entry.folder() ? "F\t" : "L\t") + std::to_string(entry.depth()) + "\t" +
                Hex(entry.text) + (entry.folder() ? "" : "\t" + Hex(entry.address)) + "\n";
  }
  const Program python =
      RunProgram({"/usr/bin/python3", "-c", kJsonWalk, Export("json")}, dir_.path());
  ASSERT_EQ(python.status, 0) << python.err;
  EXPECT_EQ(python.out, expected);
}

// What cmark writes into HTML for text: &, <, > and " as references.
std::string UnescapeHtml(std::string text) {
  const std::pair<const char*, const char*> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : references) {
    for (std::size_t at = 0; (at = text.find(reference, at)) != std::string::npos; ++at) {
      text.replace(at, std::strlen(reference), character);
    }
  }
  return text;
}

// The link cmark makes of `address`: every byte outside its safe set
// percent-encoded, "%" kept as it is.
std::string CmarkHref(std::string_view address) {
  std::string href;
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      href += c;
    } else if (std::string_view("!#$%&'()*+,-./:;=?@_~").find(c) != std::string_view::npos) {
      href += c;
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      href += code;
    }
  }
  return href;
}

TEST_F(ExportClientsTest, CmarkRendersOneWholeLinkPerShortcutAndEachFolder) {
  std::vector<std::string> expected_links, expected_folders;
  for (const Entry& entry : HostileTree()) {
    if (entry.folder()) {
      expected_folders.push_back(entry.shown);
    } else {
      expected_links.push_back(entry.shown + " -> " + CmarkHref(entry.shown_address));
    }
  }
  const Program cmark = RunProgram({"/usr/bin/cmark", Export("markdown")}, dir_.path());
  ASSERT_EQ(cmark.status, 0) << cmark.err;

  std::vector<std::string> links, folders;
  const std::regex link(R"re(<a href="([^"]*)">([\s\S]*?)</a>)re");
  for (std::sregex_iterator it(cmark.out.begin(), cmark.out.end(), link), end; it != end; ++it) {
    links.push_back(UnescapeHtml((*it)[2]) + " -> " + UnescapeHtml((*it)[1]));
  }
  const std::regex heading(R"(<h([2-6])>([\s\S]*?)</h\1>|<p><strong>([\s\S]*?)</strong></p>)");
  for (std::sregex_iterator it(cmark.out.begin(), cmark.out.end(), heading), end; it != end; ++it) {
    folders.push_back(UnescapeHtml((*it)[2].matched ? (*it)[2] : (*it)[3]));
  }
  EXPECT_EQ(links, expected_links) << cmark.out;
  EXPECT_EQ(folders, expected_folders) << cmark.out;
  EXPECT_EQ(cmark.out.find("<script"), std::string::npos);
  EXPECT_EQ(cmark.out.find("<img"), std::string::npos);
  for (const char* raw : {"\x1B", "\t", "\xC2\x85", "\xE2\x80\xAE", "\xE2\x81\xA6"}) {
    EXPECT_EQ(cmark.out.find(raw), std::string::npos) << ::testing::PrintToString(raw);
  }
}

}  // namespace
}  // namespace linkloom
