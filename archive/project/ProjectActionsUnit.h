// The main window's commands on the project that ask the user but need no builder: "Open"
// and "Save" with their dialogs, the save prompt before the project is left (closing the
// window, opening another file), the question before a running command is cancelled, and
// the text files the editor commands open (readme.txt, modelgeoref.txt with its template).
// Everything is asked through the dialog service; nothing here knows a window.
#pragma once

#include "project/ArchiveProjectUnit.h"

#include "DataSetFactsUnit.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The save prompt: "Do you want to save your project".
QString SaveProjectQuestion();

// "Save": the save dialog (starting in the folder of the file last opened or saved when it
// exists, proposing that name; filter "Archive Structure Files (*.asxml)"; a name without an
// extension gets ".asxml"), then TArchiveProject::Save. False when the dialog was cancelled;
// a failed write throws EArchiveLayoutError (the project stays changed).
bool SaveProjectAction(TArchiveProject& AProject, IDialogService& ADialogs);

// Before the project is left (the window closes, another file is opened): with unsaved
// changes the save prompt with Yes, No and Cancel. Yes saves (SaveProjectAction); No goes on
// without saving; Cancel, and Yes followed by a cancelled save dialog, keep the project as it
// is. True when the caller may go on. Without changes it asks nothing and answers true. A
// failed save throws (and the caller does not go on).
bool ConfirmLeaveProject(TArchiveProject& AProject, IDialogService& ADialogs);

// "Open": ConfirmLeaveProject, the open dialog (filter "Archive Structure Files (*.asxml)",
// starting in the folder of the file last opened or saved), then TArchiveProject::Open.
// False when the prompt or the dialog was cancelled; a file that does not read throws
// EArchiveLayoutError.
bool OpenProjectAction(TArchiveProject& AProject, IDialogService& ADialogs);
// Opening a named file (the program started on a structure file): ConfirmLeaveProject, then
// TArchiveProject::Open. False when the prompt was cancelled.
bool OpenProjectFileAction(TArchiveProject& AProject, IDialogService& ADialogs, const QString& AFileName);

// "New": ConfirmLeaveProject, then TArchiveProject::New. False when the prompt was cancelled.
bool NewProjectAction(TArchiveProject& AProject, IDialogService& ADialogs);

// A command is running when the window is closed: "A command is still running. Do you want
// to cancel it?"
QString CancelRunningTaskQuestion();

// The text files the editor opens from the readme and modelgeoref pages.
enum TEditedTextFile : std::uint8_t { etfReadme, etfModelGeoref };
// The warning when no file is named: "You must specify a readme.txt file name before you can
// edit it" (or modelgeoref.txt).
QString EditWithoutFileNameWarning(TEditedTextFile AFile);
// The eleven lines a new modelgeoref.txt starts with.
QStringList ModelGeorefTemplate();
// Makes the file to edit when it does not exist: readme.txt empty, modelgeoref.txt with the
// template (CR LF line ends). An existing file is left as it is. False with the file
// system's message in AError when it cannot be made.
bool PrepareTextFileToEdit(const QString& AFileName, TEditedTextFile AFile, QString& AError);
// The template of modelgeoref.txt with what the outline of the model grid tells: the datum
// under "# Datum", the projection under "# Projection", and the four corners in geographic
// degrees (longitude, then latitude), for the author to review.
QStringList ModelGeorefTemplate(const TGeorefOutline& AOutline);
// PrepareTextFileToEdit for modelgeoref.txt: a new file takes its corners, datum and projection
// from the layout's georef shapefile AGeorefShapefile when it names one. When that cannot be
// read the plain template is written and ANote says why; otherwise ANote is empty.
bool PrepareModelGeorefToEdit(const QString& AFileName, const QString& AGeorefShapefile, QString& AError,
                              QString& ANote);

// The warning of "Edit metadata file" when no file is named.
QString EditMetadataWithoutFileNameWarning();
