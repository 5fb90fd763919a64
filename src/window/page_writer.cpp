/*
 * Turns the form's fields into page options and writes the finished page to disk. The file name is
 * settled first, because the result's path is built from it, and the fields are read just before
 * the page is rendered into the file system's sink.
 */
#include "window/page_writer.h"

#include "platform/ascii.h"
#include "render/render.h"

namespace linkloom {
namespace {

std::optional<std::string> TextOption(const TextBox& field) {
  // Emptiness is tested before trimming, so a field of spaces alone still yields a value.
  if (field.Text().empty()) return std::nullopt;
  return std::string(TrimSpaces(field.Text()));
}

}  // namespace

PageOptions ReadPageOptions(const Fields& fields) {
  PageOptions options;
  options.title = TextOption(fields.txtTitle);
  options.picture = TextOption(fields.txtPicture);
  options.background_color = TextOption(fields.txtColor);
  options.text_color = TextOption(fields.txtText);
  options.link_color = TextOption(fields.txtLink);
  options.visited_link_color = TextOption(fields.txtVlink);
  // A greyed box, value 2, counts as off here but as on for the two options below.
  options.target = fields.chkTarget.Value() == 1;
  options.index = fields.chkName.Value() != 0;
  options.table = fields.chkTable.Value() != 0;
  return options;
}

PageResult BuildHTML(Fields& fields, const Catalog& catalog, PageStyle style, FileSystem& fs,
                     DriveTable& drives, Clock& clock, PageNameRule rule,
                     const ModernPageExtras& extras) {
  const std::string& folder = fields.dirHTML.Path();
  FolderId id;
  if (fs.EnterableFolder(folder, &id).ok()) drives.SetCurrentFolder(folder);
  const std::string name = WithHtmExtension(fields.txtHTML.Text(), rule);
  if (name != fields.txtHTML.Text()) fields.txtHTML.SetText(name);

  PageResult result;
  result.path = JoinPath(folder, name);
  const PageOptions options = ReadPageOptions(fields);
  result.status = WriteFileWith(fs, result.path, [&](const ByteSink& sink) {
    RenderPage(style, options, catalog, clock.LocalDateTime(), sink, extras);
  });
  return result;
}

}  // namespace linkloom
