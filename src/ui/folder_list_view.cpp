/*
 * Shows the model's folder as a tree rebuilt from nothing on each change. Opening an entry only
 * sets the model's path; the model's changed signal then brings ShowModel round to redraw. Moving
 * the selection writes nothing to the model, so no guard against echoes is kept.
 */
#include "ui/folder_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

#include "form/fields.h"
#include "platform/file_system.h"

namespace linkloom {
namespace {

// Holds an entry's full path as bytes, since its text is only the last component.
constexpr int kPathRole = Qt::UserRole;

}  // namespace

std::vector<std::string> FoldersDownTo(const std::string& path) {
  std::vector<std::string> folders{"/"};
  // For "/a/b", end goes from 0 to 2, giving "/a", then to npos, giving the whole path and ending
  // the loop. The root alone skips the loop, so "/" is not listed twice.
  for (std::size_t end = 0; path.size() > 1 && end != std::string::npos;) {
    end = path.find('/', end + 1);
    folders.push_back(path.substr(0, end));
  }
  return folders;
}

FolderListView::FolderListView(FolderList& model, QWidget* parent)
    : QTreeWidget(parent), model_(model) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setIndentation(8);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  model_.changed.Connect([this] { ShowModel(); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, &FolderListView::Open);
  ShowModel();
}

void FolderListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Open(currentItem());
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void FolderListView::ShowModel() {
  clear();
  QTreeWidgetItem* shown = nullptr;
  for (const std::string& folder : FoldersDownTo(model_.Path())) {
    // Each folder becomes the parent of the next, so after the loop shown is the model's own
    // folder, under which its subfolders go.
    shown = AddEntry(shown, folder, true);
  }
  for (std::size_t k = 0; k < model_.ListCount(); ++k) AddEntry(shown, model_.List(k), false);
  expandAll();
  setCurrentItem(shown);
  scrollToItem(shown);
}

QTreeWidgetItem* FolderListView::AddEntry(QTreeWidgetItem* above, const std::string& path,
                                          bool open_folder) {
  auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(this);
  item->setText(0, QString::fromStdString(std::string(LastComponent(path))));
  item->setData(0, kPathRole, QByteArray::fromStdString(path));
  item->setIcon(
      0, style()->standardIcon(open_folder ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
  return item;
}

void FolderListView::Open(QTreeWidgetItem* item) {
  // currentItem() is null when no entry is current. The path is copied out before SetPath, because
  // a rebuild deletes the item; do not use the item after that call.
  if (item == nullptr) return;
  // A folder that has gone leaves the list where it is.
  (void)model_.SetPath(item->data(0, kPathRole).toByteArray().toStdString());
}

}  // namespace linkloom
