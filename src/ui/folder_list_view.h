#pragma once

// A folder list bound to a FolderList of the field model, both ways. It
// shows, as such lists do, the folders from the root down to the folder
// shown, each indented under the one above, and then that folder's
// subfolders. A double-click or Enter on an entry opens it: the model's
// Path moves there, and the list follows.

#include <QTreeWidget>

namespace linkloom {

class FolderList;

class FolderListView : public QTreeWidget {
  Q_OBJECT

 public:
  FolderListView(FolderList& model, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Entries are never folded: no branch marks beside them.
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

 private:
  void ShowModel();
  void Open(QTreeWidgetItem* item);
  QTreeWidgetItem* AddEntry(QTreeWidgetItem* above, const std::string& path, bool open_folder);

  FolderList& model_;
};

// The folders from the root down to the absolute `path`, each a full path:
// "/a/b" gives "/", "/a", "/a/b".
std::vector<std::string> FoldersDownTo(const std::string& path);

}  // namespace linkloom
