/*
 * Puts together the renderer's list of pictures: the main window's pages first, then the lists of
 * the other units, then the entries written out here. An entry only holds a function, and its
 * window is made when that function is called with a context. Functions that open the example
 * layout or the models return null when that fails, after deleting what they had made. Where a
 * dialog works on a project of its own, the dialog's destroyed signal deletes the project.
 */
#include "ScreenshotListUnit.h"

#include "MetaDataScreenshotsUnit.h"
#include "TreeScreenshotsUnit.h"
#include "UpdateScreenshotsUnit.h"

#include "HelpPagesUnit.h"
#include "frmAboutUnit.h"
#include "frmExtensionsUnit.h"
#include "frmHelpUnit.h"
#include "frmModelFilesUnit.h"
#include "frmPreviewUnit.h"
#include "frmRavelstowUnit.h"
#include "frmReadmeUnit.h"
#include "RecentFilesMenuUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "project/ArchiveTreeEditUnit.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTextStream>
#include <QTreeView>

namespace {

QWidget* Editor(TShotContext& AContext, const QString& AFile) {
  auto* Editor = new TfrmReadme(*AContext.Dialogs, AContext.Owner);
  Editor->GetFile(AContext.Examples + QLatin1Char('/') + AFile);
  return Editor;
}

// The main window on the example layout at APage, a model chosen in the tree so that its
// description shows.
QWidget* MainWindow(TShotContext& AContext, int APage) {
  auto* Window = new TfrmRavelstow(*AContext.Dialogs);
  // Replaces the window's handler with one that does nothing, so that no address is opened while
  // pictures are made.
  Window->OpenAddress = [](const QString&) {};
  Window->show();
  // A layout that does not open gives null, so callers that go on to use the window must check for
  // it.
  if (!Window->OpenStructureFile(AContext.Layout)) {
    delete Window;
    return nullptr;
  }
  // An archive directory beside the layout, as a modeller would name one.
  Window->Project().SetArchiveDirectory(QFileInfo(AContext.Layout).absolutePath() + QStringLiteral("/archive"));
  if (auto* Tree = Window->findChild<QTreeView*>(QStringLiteral("tvArchive"))) {
    const TArchiveLayout& Layout = Window->Project().Layout();
    // The input node may be absent or have no children; the page is then pictured without a chosen
    // model.
    if (Layout.InputNode() && Layout.InputNode()->ChildCount() > 0) {
      Tree->setCurrentIndex(Window->TreeModel().IndexOf(Layout.InputNode()->Child(0)));
    }
  }
  Window->ShowPage(APage);
  return Window;
}

// The extensions dialog on the rules of a project with the example layout open (the project
// goes with the dialog); with AListOpen, the second row's file type list is open.
QWidget* Extensions(TShotContext& AContext, bool AListOpen) {
  // The dialog is given the project by reference, so the project must live at least as long as the
  // dialog.
  auto* Project = new TArchiveProject;
  try {
    Project->Open(AContext.Layout);
  } catch (const EArchiveLayoutError& E) {
    QTextStream(stderr) << "screenshots: " << E.Message() << '\n';
    // No dialog exists yet to take the project with it, so it is deleted by hand.
    delete Project;
    return nullptr;
  }
  auto* Dialog = new TfrmExtensions(*Project, *AContext.Dialogs, AContext.Owner);
  // QObject emits destroyed from its own destructor, after that of the dialog class has run, so
  // the project is still there while the dialog is torn down.
  QObject::connect(Dialog, &QObject::destroyed, [Project] { delete Project; });
  Dialog->GetExtensionData();
  if (AListOpen) {
    // Rows count from 0, so row 1 is the second one.
    const QModelIndex Cell = Dialog->Model().index(1, ecFileType);
    Dialog->sgExtensions->setCurrentIndex(Cell);
    Dialog->sgExtensions->edit(Cell);  // the list opens once the dialog shows
  }
  return Dialog;
}

// The model files dialog over the example's models, the first model opened; its project goes
// with it.
QWidget* ModelFiles(TShotContext& AContext) {
  auto* Project = new TArchiveProject;
  auto* Dialog = new TfrmModelFiles(*Project, *AContext.Dialogs, AContext.Owner);
  // Connected before the files are listed, so that deleting the dialog on failure below frees the
  // project as well.
  QObject::connect(Dialog, &QObject::destroyed, [Project] { delete Project; });
  if (!Dialog->GetFileData(AContext.Examples + QStringLiteral("/models"))) {
    delete Dialog;
    return nullptr;
  }
  const QModelIndex Top = Dialog->TreeModel().index(0, 0);
  // The first model is the first child of the top row, hence the two index calls.
  const QModelIndex First = Dialog->TreeModel().index(0, 0, Top);
  Dialog->tvFiles->expand(First);
  Dialog->tvFiles->setCurrentIndex(First);
  return Dialog;
}

// The progress box of the listing, as it first shows while a large model directory is listed
// (the count of files found follows a moment later).
QWidget* ModelFilesListing(TShotContext& AContext) {
  auto* Project = new TArchiveProject;
  auto* Dialog = new TfrmModelFiles(*Project, *AContext.Dialogs, AContext.Owner);
  QObject::connect(Dialog, &QObject::destroyed, [Project] { delete Project; });
  auto* Picture = new QLabel;
  // The label is what the caller gets and deletes, so the rest hangs on it: its end schedules the
  // dialog's deletion, and the dialog's end deletes the project. deleteLater takes effect once
  // control is back in an event loop.
  QObject::connect(Picture, &QObject::destroyed, Dialog, &QObject::deleteLater);
  // Set before GetFileData is called, as the picture has to be taken while the listing is under
  // way.
  Dialog->OnListingStarted = [Dialog, Picture] {
    // The box is looked for under the dialog's parent, so this picture needs an owner in the
    // context. If no box is found, the label stays empty.
    if (auto* Progress = Dialog->parentWidget()->findChild<QProgressDialog*>(QStringLiteral("dlgModelFilesProgress"))) {
      Progress->show();
      Progress->adjustSize();
      // The label keeps a copy of the box's pixels, so the picture does not depend on the box
      // staying open. The size is adjusted first, because grab() draws the widget at its current
      // size.
      Picture->setPixmap(Progress->grab());
      Picture->setWindowTitle(Progress->windowTitle());
      Picture->adjustSize();
    }
    // With the picture taken, or no box found, the listing has no further use and is cancelled.
    Dialog->CancelListing();
  };
  Dialog->GetFileData(AContext.Examples + QStringLiteral("/models"));
  return Picture;
}

QWidget* Help(TShotContext& AContext, const QString& APage) {
  TfrmHelp* Window = HelpWindow(AContext.Owner);
  Window->SetFolder(AContext.Help);
  Window->ShowPage(APage);
  return Window;
}

}  // namespace

QList<TShot> MainWindowPages() {
  QList<TShot> Shots;
  for (int Page = 0; Page < rpPageCount; ++Page) {
    const QString HelpPage = TfrmRavelstow::HelpPageName(Page);
    // completeBaseName() drops the folder and the last suffix, so a help page "pages/rules.html"
    // would give the name "main_rules".
    Shots.append({QStringLiteral("main_") + QFileInfo(HelpPage).completeBaseName(),
                  QStringLiteral("the main window's page \"%1\"").arg(TfrmRavelstow::PageTitle(Page)),
                  [Page](TShotContext& C) { return MainWindow(C, Page); }, true, HelpPage});
  }
  return Shots;
}

const QList<TShot>& Screenshots() {
  // Joined once, on the first call; later calls return the same list. The order here is the order
  // of the pictures.
  static const QList<TShot> Shots = MainWindowPages() + TreePageShots() + MetadataShots() + UpdateDialogShots() + QList<TShot>{
      {QStringLiteral("frmReadme"), QStringLiteral("the text editor on the example readme.txt"),
       [](TShotContext& C) { return Editor(C, QStringLiteral("readme.txt")); }, false, HelpPages::ReadmeEditor},
      {QStringLiteral("frmReadme_modelgeoref"), QStringLiteral("the text editor on the example modelgeoref.txt"),
       [](TShotContext& C) { return Editor(C, QStringLiteral("modelgeoref.txt")); }, false, QString()},
      {QStringLiteral("frmPreview_image"), QStringLiteral("the preview of the example thumbnail"),
       [](TShotContext& C) -> QWidget* {
         return ShowPreview(C.Owner, *C.Dialogs, C.Examples + QStringLiteral("/thumbnail.png"));
       },
       false, QString()},
      {QStringLiteral("frmPreview_text"), QStringLiteral("the preview of the example modelgeoref.txt"),
       [](TShotContext& C) -> QWidget* {
         return ShowPreview(C.Owner, *C.Dialogs, C.Examples + QStringLiteral("/modelgeoref.txt"));
       },
       false, QString()},
      {QStringLiteral("frmExtensions"), QStringLiteral("the extensions dialog on the example project's rules"),
       [](TShotContext& C) { return Extensions(C, false); }, false, HelpPages::ExtensionsDialog},
      {QStringLiteral("frmExtensions_file_type"), QStringLiteral("the extensions dialog with a file type's list open"),
       [](TShotContext& C) { return Extensions(C, true); }, false, QString()},
      {QStringLiteral("frmModelFiles"), QStringLiteral("the model files dialog over the example's models"),
       [](TShotContext& C) { return ModelFiles(C); }, false, HelpPages::ModelFilesDialog},
      {QStringLiteral("frmModelFiles_listing"), QStringLiteral("the progress box while a model directory is listed"),
       [](TShotContext& C) { return ModelFilesListing(C); }, false, QString()},
      {QStringLiteral("frmHelp"), QStringLiteral("the help window on its contents page"),
       [](TShotContext& C) { return Help(C, HelpPages::Contents); }, false, QString()},
      {QStringLiteral("frmHelp_create_archive"), QStringLiteral("the help window on the Create archive page"),
       [](TShotContext& C) { return Help(C, HelpPages::CreateArchive); }, false, QString()},
      {QStringLiteral("main_check_problems"),
       QStringLiteral("the Create archive page after Check, the problems listed beside the pages"),
       [](TShotContext& C) -> QWidget* {
         // The cast holds because MainWindow makes a TfrmRavelstow or returns null, and null is
         // passed on to the caller.
         auto* Window = static_cast<TfrmRavelstow*>(MainWindow(C, rpCreateArchive));
         if (Window) {
           if (QAction* Check = Window->findChild<QAction*>(QStringLiteral("acCheckArchive"))) {
             Check->trigger();
           }
         }
         return Window;
       },
       true, QString()},
      {QStringLiteral("main_file_menu"), QStringLiteral("the File menu with Open Recent open"),
       [](TShotContext& C) -> QWidget* {
         QString Error;
         // The made-up files are written to the settings before the window is made, so that its
         // Open Recent menu can list them.
         WriteRecentFiles(SettingsFileName(Error), TRecentFiles(PictureRecentFiles(QStringLiteral("asxml"))));
         auto* Window = new TfrmRavelstow(*C.Dialogs);
         Window->OpenAddress = [](const QString&) {};
         Window->resize(900, 560);
         // The File menu is reached as the parent object of the Open Recent menu.
         OpenMenuAndSubmenu(Window, qobject_cast<QMenu*>(Window->RecentFiles().Menu()->parent()),
                            Window->RecentFiles().Menu());
         return Window;
       },
       false, QString()},
      {QStringLiteral("main_edit_menu"),
       QStringLiteral("the Edit menu after two files were moved in the tree, naming the step Undo takes back"),
       [](TShotContext& C) -> QWidget* {
         auto* Window = static_cast<TfrmRavelstow*>(MainWindow(C, rpArchiveStructure));
         if (!Window) {
           return nullptr;
         }
         TArchiveLayout& Layout = Window->Project().Layout();
         TArchiveObject* Model = Layout.InputNode() ? Layout.InputNode()->Child(0) : nullptr;
         // The move needs two files under the first input model; with fewer, the Edit menu is
         // pictured with no step made here.
         if (Model && Model->ChildCount() >= 2) {
           const QList<TArchiveObject*> Files{Model->Child(0), Model->Child(1)};
           // The move is handed to Record so that it becomes a step Undo can name. The function
           // captures local variables by reference, so it must not be kept and run after this
           // block.
           Window->Undo().Record(QStringLiteral("Move ") + NodesWords(Files),
                                 [&] { MoveNodes(Window->Project(), Layout.AncillaryNode(), Files); });
         }
         QMenuBar* Bar = Window->menuBar();
         for (QAction* Entry : Bar->actions()) {
           // The menu is found by its text, with the ampersand that marks its shortcut key.
           if (Entry->menu() && Entry->text() == QStringLiteral("&Edit")) {
             // popup() returns at once, unlike exec(), so the window can be handed back with the
             // menu still open.
             Entry->menu()->popup(Bar->mapToGlobal(Bar->actionGeometry(Entry).bottomLeft()));
           }
         }
         return Window;
       },
       true, QString()},
      {QStringLiteral("frmAboutRavelstow"), QStringLiteral("the about box"),
       [](TShotContext& C) -> QWidget* { return new TfrmAboutRavelstow(C.Owner); }, false, QString()},
  };
  return Shots;
}
