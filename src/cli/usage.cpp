/*
 * Holds the help texts as views of string literals, which last as long as the program and need no
 * set-up at start. Adjacent literals are joined with nothing between them, so a line needs its own
 * \n, and each text ends in one. A constant read from other files needs its extern declaration
 * seen first, because const alone gives it internal linkage. The words repeat behaviour coded
 * elsewhere and must be changed along with it.
 */
#include "cli/usage.h"

namespace linkloom {

// Worded for generate: 1 and 3 are kept apart because with 3 the new page is already in place and
// only the settings are behind. Status 2 promises that nothing was written, so the checks behind
// it have to come before any output or store is touched; a bad --style, for one, leaves no page.
const std::string_view kExitStatusUsage =
    "Exit status:\n"
    "  0  the page was written (and, with --save, the settings stored)\n"
    "  1  the page was not written; an old page is left as it was\n"
    "  2  bad usage, or no usable shortcut or output folder; nothing was written\n"
    "  3  the page was written, but --save could not store the settings\n";

// Descriptions start after 29 columns. A command too long for that, such as generate with its
// arguments, has its description on the next line at the same column.
const std::string_view kProgramUsage =
    "Usage:\n"
    "  linkloom                   open the window\n"
    "  linkloom generate [FOLDER] [-o FILE] [options]\n"
    "                             write the link page of a shortcut folder\n"
    "  linkloom export [FOLDER] [--format F] [-o FILE] [options]\n"
    "                             write a shortcut folder as a file of bookmarks\n"
    "                             that browsers import (or as JSON or Markdown)\n"
    "  linkloom settings          print the stored settings\n"
    "  linkloom --help | --version\n"
    "\n"
    "Linkloom turns a folder tree of Internet shortcut files (*.url) into one\n"
    "HTML page of links. Whatever the command line does not give comes from the\n"
    "stored settings, which the window and 'linkloom generate --save' keep.\n"
    "Run 'linkloom generate --help' for the options of the page and\n"
    "'linkloom export --help' for those of the bookmarks.\n";

// Descriptions start after 27 columns, set by "--subdirs, --no-subdirs" with two spaces on either
// side. With "-o out/page" the file is out/page.htm, while "-o -" is no file name at all, which is
// why --save then has no page folder or name to store. Backslashes are doubled for the compiler:
// the four before the last \n of the escapes line print as two, the escape for one backslash.
const std::string_view kGenerateUsage =
    "Usage: linkloom generate [FOLDER] [-o FILE] [options]\n"
    "\n"
    "Writes one HTML page of links from the shortcut files (*.url, or the kinds\n"
    "--kinds names) in FOLDER and, with --subdirs, in its subfolders, a section\n"
    "for each. Whatever is not given here comes from the stored settings: those\n"
    "the window or --save kept last; at the first start both folders are\n"
    "~/Favorites (or ~ when there is none), the page is links.htm, subfolders are\n"
    "on and everything else is off or empty.\n"
    "\n"
    "  FOLDER                   the shortcut folder\n"
    "  -o, --output FILE        the page to write; \".htm\" is added unless FILE\n"
    "                           ends in it, and an old page is replaced only by a\n"
    "                           whole new one. \"-\" or /dev/stdout writes the page\n"
    "                           to standard output; a character device or a pipe\n"
    "                           gets it as it is, without \".htm\"\n"
    "  --subdirs, --no-subdirs  include the subfolders as sections, or not\n"
    "  --kinds LIST             the kinds of shortcut file to read, separated by\n"
    "                           commas: url, website, webloc, desktop. Default:\n"
    "                           the kinds --save stored last, at first url\n"
    "  --title TEXT             the page's title\n"
    "  --picture FILE           the background picture\n"
    "  --bgcolor COLOUR         the background colour (at most 6 characters)\n"
    "  --text-color COLOUR      the text colour\n"
    "  --link-color COLOUR      the colour of links\n"
    "  --vlink-color COLOUR     the colour of visited links\n"
    "  --target, --no-target    open links in the top frame (TARGET=\"_top\"), or not\n"
    "  --index, --no-index      an index of the sections at the top, or not\n"
    "  --table, --no-table      the links in a two-column table, or not\n"
    "  --save                   store the settings as they are after the run; the\n"
    "                           page's folder and name too, unless the page went\n"
    "                           to standard output, a device or a pipe\n"
    "  -q, --quiet              print nothing but problems\n"
    "  -h, --help               print this text\n"
    "\n"
    "Paths and names holding control characters are printed with \\n, \\t, \\\\\n"
    "and \\xHH escapes.\n";

// Differs from generate in two ways a user may trip over: without -o the output goes to standard
// output rather than to a stored page, and FILE is used as given, so "-o out/bookmarks" gets no
// ending. It carries its own exit statuses because the shared list speaks of the page and --save;
// there is no 3 here, as export stores nothing.
const std::string_view kExportUsage =
    "Usage: linkloom export [FOLDER] [--format F] [-o FILE] [options]\n"
    "\n"
    "Writes the shortcut files (*.url) in FOLDER and, with --subdirs, in its\n"
    "subfolders as bookmarks, each subfolder a folder of its own, in the order of\n"
    "the page. A shortcut without an address is left out, with a warning. Without\n"
    "FOLDER, and for --subdirs, the stored settings apply; export never changes them.\n"
    "\n"
    "  FOLDER                   the shortcut folder\n"
    "  --format F               netscape (the default): the bookmark file every\n"
    "                           browser imports; json; or markdown\n"
    "  -o, --output FILE        the file to write, replaced only by a whole new\n"
    "                           one; \"-\" or none writes to standard output, which\n"
    "                           then holds the bookmarks alone\n"
    "  --subdirs, --no-subdirs  include the subfolders, or not\n"
    "  -q, --quiet              print nothing but problems\n"
    "  -h, --help               print this text\n"
    "\n"
    "Exit status:\n"
    "  0  the bookmarks were written\n"
    "  1  they were not written; an old file is left as it was\n"
    "  2  bad usage, or no usable shortcut folder; nothing was written\n";

// One line a setting holds because line feeds are escaped: a value of "Mine", a line feed and
// "Target=1" stays on its line and cannot pass for a setting named Target. An empty value and one
// not stored both print as Name=, so only the note tells them apart. The count is spelled out and
// has to follow the list of settings by hand.
const std::string_view kSettingsUsage =
    "Usage: linkloom settings\n"
    "\n"
    "Prints the sixteen stored settings, one Name=value a line; at the first\n"
    "start the defaults are stored first. A setting that is not stored prints\n"
    "as Name= with a note on standard error. Control characters in a value are\n"
    "printed as \\n, \\t, \\\\ and \\xHH escapes.\n";

}  // namespace linkloom
