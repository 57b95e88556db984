// The archive update dialog on an archive of the example layout made for the picture, then
// brought out of line the three ways the dialog shows: a model input file touched 10 seconds
// later (yellow), a file added to "bin" (blue) and a georef file removed from the layout (red).
#include "UpdateScreenshotsUnit.h"

#include "HelpPagesUnit.h"
#include "frmArchiveUpdateUnit.h"

#include "tasks/ArchiveTasksUnit.h"
#include "tasks/UpdateTasksUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "project/ArchiveTreeEditUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

const QString ShotUrlRoot = QStringLiteral("https://files.example.org/valley/");

bool Touch(const QString& AFile, int ASeconds) {
  QFile File(AFile);
  return File.open(QIODevice::ReadWrite | QIODevice::Append) &&
         File.setFileTime(QFileInfo(AFile).lastModified().addSecs(ASeconds), QFileDevice::FileModificationTime);
}

QWidget* UpdateDialog(TShotContext& AContext) {
  try {
    TArchiveProject Project;
    Project.Open(AContext.Layout);
    const QString Archive = AContext.Examples + QStringLiteral("/archive");
    QDir(Archive).removeRecursively();
    QDir().mkpath(Archive);
    Project.SetArchiveDirectory(Archive);
    TTaskCallbacks Callbacks;  // no questions, no "Done"
    if (!CreateArchiveTask(Project, ShotUrlRoot, Callbacks)) {
      QTextStream(stderr) << "screenshots: the example's archive was not made\n";
      return nullptr;
    }
    TArchiveLayout& Layout = Project.Layout();
    if (!Touch(AContext.Examples + QStringLiteral("/models/Transient/Transient.bas"), 10)) {
      return nullptr;
    }
    const QString Added = AContext.Examples + QStringLiteral("/models/Steady/RunSteadyQuick.bat");
    QFile::copy(AContext.Examples + QStringLiteral("/models/Steady/RunSteady.bat"), Added);
    TTreeDialogs TreeDialogs;
    TreeDialogs.Dialogs = AContext.Dialogs;
    AddFilesToNode(Project, Layout.BinNode(), {Added}, true, TreeDialogs);
    for (int I = 0; I < Layout.GeoRefDirNode()->ChildCount(); ++I) {
      if (Layout.GeoRefDirNode()->Child(I)->Text().endsWith(QStringLiteral(".prj"))) {
        Layout.DeleteNode(Layout.GeoRefDirNode()->Child(I));
        break;
      }
    }
    std::unique_ptr<TArchiveComparison> Comparison = UpdateArchiveTask(Project, ShotUrlRoot, Callbacks);
    // The example copy as it was, for the pictures made after this one: the comparison holds
    // what it needs to be drawn.
    QFile::remove(Added);
    Touch(AContext.Examples + QStringLiteral("/models/Transient/Transient.bas"), -10);
    QDir(Archive).removeRecursively();
    auto* Dialog = new TfrmArchiveUpdate(AContext.Owner);
    Dialog->DisplayArchive(Comparison.get());
    // The comparison lives as long as the dialog; the dialog's model has let go of it by then.
    QObject::connect(Dialog, &QObject::destroyed, [Owned = Comparison.release()] { delete Owned; });
    return Dialog;
  } catch (const std::exception& E) {
    QTextStream(stderr) << "screenshots: " << E.what() << '\n';
    return nullptr;
  }
}

}  // namespace

QList<TShot> UpdateDialogShots() {
  return {{QStringLiteral("frmArchiveUpdate"),
           QStringLiteral("the archive update dialog with a changed, an added and a removed file"), &UpdateDialog,
           false, HelpPages::ArchiveUpdateDialog}};
}
