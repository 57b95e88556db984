/*
 * Intercepts file drops on the metadata panel, answers the drag source at once, then asks for
 * confirmation and opens the file from a later event loop pass, signalling the outcome.
 */
#include "MetaDataFileDropUnit.h"

#include "frameMetaDataEditorUnit.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

TMetaDataFileDropGate::TMetaDataFileDropGate(TframeMetaDataEditor& APanel, std::function<bool()> AConfirm)
    : QObject(&APanel), FPanel(APanel), FConfirm(std::move(AConfirm)) {
  APanel.installEventFilter(this);
}

bool TMetaDataFileDropGate::Drop(QDropEvent* AEvent) {
  if (!FPanel.isEnabled() || !FPanel.FrameDragOver(AEvent->mimeData())) {
    AEvent->ignore();
    return false;
  }
  // A link action tells the source its file stays in place; accepting a move could let it delete
  // the original.
  AEvent->setDropAction(Qt::LinkAction);
  AEvent->accept();
  // Copied now, since the event's mime data may be gone when the timer fires.
  const QString FileName = AEvent->mimeData()->urls().front().toLocalFile();
  QTimer::singleShot(0, this, [this, FileName] { Open(FileName); });
  return true;
}

bool TMetaDataFileDropGate::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == &FPanel && AEvent->type() == QEvent::Drop) {
    Drop(static_cast<QDropEvent*>(AEvent));
    return true;  // the panel opens it once the host agrees
  }
  return QObject::eventFilter(AWatched, AEvent);
}

void TMetaDataFileDropGate::Open(const QString& AFileName) {
  bool Opened = false;
  // An unset callback counts as consent; a refusal still emits DropHandled, with false.
  if (!FConfirm || FConfirm()) {
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(AFileName)});
    Opened = FPanel.FrameDragDrop(&Data);
  }
  emit DropHandled(AFileName, Opened);
}
