/*
 * Runs the save, open and new commands of a project through the dialog service, and makes the text
 * files that are then edited. Open and new first pass ConfirmLeaveProject, which may itself run
 * SaveProjectAction; false from these commands means the user cancelled. Exceptions from the
 * project are not caught, so a failed save also stops the open or new that asked for it.
 * PrepareModelGeorefToEdit fills the georef template from a shapefile's outline and falls back to
 * PrepareTextFileToEdit for the plain one.
 */
#include "project/ProjectActionsUnit.h"

#include "DataSetReaderUnit.h"

#include "TextFileUnit.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString StructureFilter = QStringLiteral("Archive Structure Files (*.asxml)");

// The folder of the file last opened or saved, when it still exists.
QString LastStructureFolder(const TArchiveProject& AProject) {
  if (AProject.StructureFileName().isEmpty()) {
    return QString();
  }
  const QString Folder = QFileInfo(AProject.StructureFileName()).absolutePath();
  // A folder that was removed since gives an empty start folder rather than a path the dialog
  // cannot show.
  return QFileInfo(Folder).isDir() ? Folder : QString();
}

}  // namespace

QString SaveProjectQuestion() { return QStringLiteral("Do you want to save your project"); }

bool SaveProjectAction(TArchiveProject& AProject, IDialogService& ADialogs) {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Save");
  Request.StartFolder = LastStructureFolder(AProject);
  Request.Filter = StructureFilter;
  if (!AProject.StructureFileName().isEmpty()) {
    Request.FileName = QFileInfo(AProject.StructureFileName()).fileName();
  }
  const std::optional<QString> Chosen = ADialogs.SaveFileName(Request);
  if (!Chosen) {
    return false;
  }
  QString FileName = *Chosen;
  // Only a name with no suffix is completed: "site" becomes "site.asxml", but "site.v2" stays as
  // it is because "v2" already counts as its suffix.
  if (QFileInfo(FileName).suffix().isEmpty()) {
    FileName += QStringLiteral(".asxml");
  }
  AProject.Save(FileName);
  return true;
}

bool ConfirmLeaveProject(TArchiveProject& AProject, IDialogService& ADialogs) {
  if (!AProject.ShouldSaveFile()) {
    return true;
  }
  switch (ADialogs.AskYesNoCancel(SaveProjectQuestion())) {
    case maYes:
      return SaveProjectAction(AProject, ADialogs);
    case maNo:
      return true;
    // Every answer other than Yes or No keeps the project, so an unexpected one cannot discard
    // changes.
    default:
      return false;
  }
}

bool NewProjectAction(TArchiveProject& AProject, IDialogService& ADialogs) {
  if (!ConfirmLeaveProject(AProject, ADialogs)) {
    return false;
  }
  AProject.New();
  return true;
}

bool OpenProjectAction(TArchiveProject& AProject, IDialogService& ADialogs) {
  // Asked before a file is chosen: after Yes the project is already saved even if the open dialog
  // is then cancelled, and after No the unsaved project is still there.
  if (!ConfirmLeaveProject(AProject, ADialogs)) {
    return false;
  }
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Open");
  Request.StartFolder = LastStructureFolder(AProject);
  Request.Filter = StructureFilter;
  const std::optional<QString> Chosen = ADialogs.OpenFileName(Request);
  if (!Chosen) {
    return false;
  }
  AProject.Open(*Chosen);
  return true;
}

bool OpenProjectFileAction(TArchiveProject& AProject, IDialogService& ADialogs, const QString& AFileName) {
  if (!ConfirmLeaveProject(AProject, ADialogs)) {
    return false;
  }
  AProject.Open(AFileName);
  return true;
}

QString CancelRunningTaskQuestion() {
  return QStringLiteral("A command is still running. Do you want to cancel it?");
}

QString EditWithoutFileNameWarning(TEditedTextFile AFile) {
  return QStringLiteral("You must specify a %1 file name before you can edit it")
      .arg(AFile == etfReadme ? QStringLiteral("readme.txt") : QStringLiteral("modelgeoref.txt"));
}

QStringList ModelGeorefTemplate() {
  // The overload that takes an outline reuses the first six lines, up to "# Datum"; adding or
  // removing a line among them means changing its count as well. The spaces after the corner names
  // bring all four to twelve characters, so the coordinates line up.
  return {QStringLiteral("# Reference 1"),
          QStringLiteral("# Include the reference to the model documentation report and doi."),
          QString(),
          QStringLiteral("# Reference 2"),
          QStringLiteral("# Include the reference to the model data release and doi."),
          QStringLiteral("# Datum"),
          QString(),
          QStringLiteral("upper_left  "),
          QStringLiteral("upper_right "),
          QStringLiteral("lower_right "),
          QStringLiteral("lower_left  ")};
}

bool PrepareTextFileToEdit(const QString& AFileName, TEditedTextFile AFile, QString& AError) {
  if (QFileInfo::exists(AFileName)) {
    return true;
  }
  TTextFile File;
  File.Encoding = SystemAnsiEncoding();
  if (AFile == etfModelGeoref) {
    File.Lines = ModelGeorefTemplate();
  }
  return WriteTextFile(AFileName, File, AError);
}

QStringList ModelGeorefTemplate(const TGeorefOutline& AOutline) {
  // Fixed notation with six decimals, and QString::number uses a decimal point whatever the
  // locale: longitude -90.5 and latitude 43.25 give "upper_left  -90.500000 43.250000".
  const auto Corner = [](const char* AName, const TGeorefOutline::TCorner& ACorner) {
    return QString::fromLatin1(AName) + QString::number(ACorner.Longitude, 'f', 6) + u' ' +
           QString::number(ACorner.Latitude, 'f', 6);
  };
  QStringList Lines = ModelGeorefTemplate().mid(0, 6);
  Lines << AOutline.Datum << QStringLiteral("# Projection") << AOutline.Projection;
  // Tells the reader of the file that the corners are not the grid's own; the list then has 14
  // entries instead of 13.
  if (!AOutline.FromVertices) {
    Lines << QStringLiteral("# The outline is no quadrilateral: the corners are those of its extent.");
  }
  Lines << Corner("upper_left  ", AOutline.UpperLeft) << Corner("upper_right ", AOutline.UpperRight)
        << Corner("lower_right ", AOutline.LowerRight) << Corner("lower_left  ", AOutline.LowerLeft);
  return Lines;
}

bool PrepareModelGeorefToEdit(const QString& AFileName, const QString& AGeorefShapefile, QString& AError,
                              QString& ANote) {
  // Cleared first so that a note from an earlier call does not remain when this one has nothing to
  // report.
  ANote.clear();
  // Tested before the shapefile is opened: for an existing file the outline would be read for
  // nothing, and PrepareTextFileToEdit simply returns true.
  if (QFileInfo::exists(AFileName) || AGeorefShapefile.isEmpty()) {
    return PrepareTextFileToEdit(AFileName, etfModelGeoref, AError);
  }
  TGeorefOutline Outline;
  QString Reason;
  // An unreadable shapefile is not a failure of this method: the reason goes to ANote, while
  // AError and the result speak only of writing the file.
  if (!ReadGeorefOutline(AGeorefShapefile, Outline, Reason)) {
    ANote = QStringLiteral("The corners, datum and projection of modelgeoref.txt could not be taken from the georef "
                           "shapefile: %1")
                .arg(Reason);
    return PrepareTextFileToEdit(AFileName, etfModelGeoref, AError);
  }
  TTextFile File;
  File.Encoding = SystemAnsiEncoding();
  File.Lines = ModelGeorefTemplate(Outline);
  return WriteTextFile(AFileName, File, AError);
}

QString EditMetadataWithoutFileNameWarning() {
  return QStringLiteral("You must specify a metadata file name before you can edit it");
}
