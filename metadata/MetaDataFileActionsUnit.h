// The file commands of the metadata editors: what the open and save dialogs ask and propose,
// the question before a record with unsaved changes is left, and the captions that name the
// record's file. The editor that shows the record opens and saves it (with its busy cursor,
// the tree laid out again); these decide what is asked and what follows. Everything is asked
// through the dialog service; nothing here knows a window.
#pragma once

#include "DialogServiceUnit.h"

#include <QString>

#include <functional>
#include <optional>

// The filter of the open and save dialogs: "XML files (*.xml)".
QString MetaDataFileFilter();
// A chosen save name without an extension gets ".xml"; one with an extension stays.
QString WithMetaDataExtension(const QString& AFileName);

// The question before a record with unsaved changes is left (the window closes, another file
// is opened or dropped): "Do you want to save the changes to your metadata file?"
QString SaveMetaDataChangesQuestion();

// Before a record is left: with unsaved changes (AChanged) the question, in an information
// box with Yes, No and Cancel. Yes runs ASave (the caller's save, which shows its own
// messages), and the record is left only when it has no unsaved changes afterwards: a
// cancelled save dialog or a failed save keep it as it is. No leaves it unsaved. Cancel, and
// closing the box, keep everything as it was. True when the caller may go on; without
// changes nothing is asked and the answer is true.
bool ConfirmLeaveMetaData(IDialogService& ADialogs, const std::function<bool()>& AChanged,
                          const std::function<void()>& ASave);

// Where the record's file is named: only in the names the open and save dialogs propose (and
// in the caption). Empty until a file was opened, saved, dropped or named on the command line.
struct TMetaDataFileNames {
  QString OpenDialog;
  QString SaveDialog;
};

// The open dialog for a metadata file, starting at the name it proposes. The chosen file, or
// nothing when it was cancelled.
std::optional<QString> ChooseMetaDataFileToOpen(IDialogService& ADialogs, const TMetaDataFileNames& ANames);
// The save dialog, always shown (there is no silent save to the file opened), starting in the
// folder of the name it proposes with that name; a name without an extension gets ".xml".
// The chosen file, or nothing when it was cancelled.
std::optional<QString> ChooseMetaDataFileToSave(IDialogService& ADialogs, const TMetaDataFileNames& ANames);

// After a file was opened (chosen in the open dialog, named on the command line, dropped):
// both dialogs propose it. After a save, only the save dialog does.
void MetaDataFileOpened(TMetaDataFileNames& ANames, const QString& AFileName);
void MetaDataFileSaved(TMetaDataFileNames& ANames, const QString& AFileName);
// After a file could not be read: no file is behind the record, so neither dialog proposes
// one (a later save never offers to write over the file that was not read).
void MetaDataFileNotRead(TMetaDataFileNames& ANames);

// The save dialog for a record that has no file behind it because AUnread could not be read:
// it proposes AUnread's folder and no name, and a choice of AUnread itself is refused with
// an error (UnreadFileRefusal) and the dialog shown again. The chosen file, or nothing when
// the dialog was cancelled.
std::optional<QString> ChooseMetaDataFileInsteadOfUnread(IDialogService& ADialogs, const QString& AUnread);
QString UnreadFileRefusal(const QString& AUnread);

// The caption that names the record's file, after opening and after saving alike:
// "FILE; ROOT" (ROOT is the program's name and version). FILE is the full name, shown
// natively.
QString MetaDataFileCaption(const QString& AFileName, const QString& ACaptionRoot);
