/*
 * Decides what the metadata editors' file commands ask, propose and accept, while reading, writing
 * and display stay with the caller. The lasting state is the pair of proposed names in
 * TMetaDataFileNames: the caller reports how an open or save went, that changes the names, and the
 * next dialog takes its proposal from them. After a failed read the names are emptied, and a
 * separate save loop keeps the unread file from being chosen.
 */
#include "MetaDataFileActionsUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder of a proposed name and the name in it (both empty without a name).
void ProposeName(TFileDialogRequest& ARequest, const QString& AFileName) {
  if (AFileName.isEmpty()) {
    return;
  }
  const QFileInfo Info(AFileName);
  ARequest.StartFolder = Info.absolutePath();
  ARequest.FileName = Info.fileName();
}

}  // namespace

QString MetaDataFileFilter() { return QStringLiteral("XML files (*.xml)"); }

QString WithMetaDataExtension(const QString& AFileName) {
  // An empty name stays empty, so it cannot turn into a bare ".xml".
  if (AFileName.isEmpty() || !ExtractLastExtension(AFileName).isEmpty()) {
    return AFileName;
  }
  return AFileName + QStringLiteral(".xml");
}

QString SaveMetaDataChangesQuestion() {
  return QStringLiteral("Do you want to save the changes to your metadata file?");
}

bool ConfirmLeaveMetaData(IDialogService& ADialogs, const std::function<bool()>& AChanged,
                          const std::function<void()>& ASave) {
  if (!AChanged()) {
    return true;
  }
  switch (ADialogs.AskYesNoCancel(SaveMetaDataChangesQuestion(), mkInformation)) {
    case maYes:
      ASave();
      // A cancelled save dialog or a failed save leave the changes unsaved: keep them.
      return !AChanged();
    case maNo:
      return true;
    // Yes, No and Cancel are the buttons asked for; any OK answer is treated like Cancel, so the
    // record is kept.
    case maOK:
    case maCancel:
      break;
  }
  return false;
}

std::optional<QString> ChooseMetaDataFileToOpen(IDialogService& ADialogs, const TMetaDataFileNames& ANames) {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Open");
  Request.Filter = MetaDataFileFilter();
  ProposeName(Request, ANames.OpenDialog);
  return ADialogs.OpenFileName(Request);
}

std::optional<QString> ChooseMetaDataFileToSave(IDialogService& ADialogs, const TMetaDataFileNames& ANames) {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Save");
  Request.Filter = MetaDataFileFilter();
  ProposeName(Request, ANames.SaveDialog);
  const std::optional<QString> Chosen = ADialogs.SaveFileName(Request);
  // An accepted dialog without a name counts as cancelled.
  if (!Chosen || Chosen->isEmpty()) {
    return std::nullopt;
  }
  return WithMetaDataExtension(*Chosen);
}

void MetaDataFileOpened(TMetaDataFileNames& ANames, const QString& AFileName) {
  ANames.SaveDialog = AFileName;
  ANames.OpenDialog = AFileName;
}

void MetaDataFileSaved(TMetaDataFileNames& ANames, const QString& AFileName) { ANames.SaveDialog = AFileName; }

void MetaDataFileNotRead(TMetaDataFileNames& ANames) { ANames = TMetaDataFileNames(); }

QString UnreadFileRefusal(const QString& AUnread) {
  return QStringLiteral("%1 could not be read, so the record is not saved over it. Choose another name.")
      .arg(NativePath(AUnread));
}

std::optional<QString> ChooseMetaDataFileInsteadOfUnread(IDialogService& ADialogs, const QString& AUnread) {
  while (true) {
    TFileDialogRequest Request;
    Request.Caption = QStringLiteral("Save");
    Request.Filter = MetaDataFileFilter();
    // Without an unread name there is no folder to propose, and the first name chosen is accepted
    // below.
    if (!AUnread.isEmpty()) {
      Request.StartFolder = QFileInfo(AUnread).absolutePath();
    }
    const std::optional<QString> Chosen = ADialogs.SaveFileName(Request);
    if (!Chosen || Chosen->isEmpty()) {
      return std::nullopt;
    }
    // The extension is added before the comparison, so typing "roads" is also refused when the
    // unread file is "roads.xml" in that folder.
    const QString Name = WithMetaDataExtension(*Chosen);
    if (AUnread.isEmpty() || !SamePath(QFileInfo(Name).absoluteFilePath(), QFileInfo(AUnread).absoluteFilePath())) {
      return Name;
    }
    ADialogs.Inform(mkError, UnreadFileRefusal(AUnread));
  }
}

namespace {

QString CaptionFileName(const QString& AFileName) {
  return QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath());
}

}  // namespace

QString MetaDataFileCaption(const QString& AFileName, const QString& ACaptionRoot) {
  // Both places are filled by one arg call, so a "%2" inside the file name is not taken for the
  // place of the caption root.
  return QStringLiteral("%1; %2").arg(CaptionFileName(AFileName), ACaptionRoot);
}
