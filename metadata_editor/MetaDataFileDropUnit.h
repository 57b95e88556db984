// Drops of a file on the editor panel that its host lets through first: a drop the panel
// would take (FrameDragOver) is accepted at once, so that the program it came from is not
// kept waiting while a question is open, and handled right after it: the host's Confirm (the
// question about unsaved changes) runs, and when it agrees the panel opens the file
// (FrameDragDrop, which shows a failure and sends FileDropped).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDropEvent;
class TframeMetaDataEditor;

class TMetaDataFileDropGate : public QObject {
  Q_OBJECT

 public:
  // Watches APanel's drops (the tree's and the value panel's come to the panel too).
  TMetaDataFileDropGate(TframeMetaDataEditor& APanel, std::function<bool()> AConfirm);

  // A drop on another widget of the host (its menu bar, its frame), handled the same way;
  // true when it was taken.
  bool Drop(QDropEvent* AEvent);

 signals:
  // A taken drop has been handled: the file opened (AOpened) or not (the host said no, or
  // the file did not read).
  void DropHandled(const QString& AFileName, bool AOpened);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void Open(const QString& AFileName);

  TframeMetaDataEditor& FPanel;
  std::function<bool()> FConfirm;
};
