/*
 * Lists pictures of the text editor, the preview, the help window and the about box, and answers
 * message boxes without showing them. Each entry carries a function that makes its widget from the
 * context, so building the list opens no window. Entries that differ only in a file or a page
 * share the two helpers.
 */
#include "ScreenshotList.h"

#include "HelpPagesUnit.h"
#include "frmAboutUnit.h"
#include "frmHelpUnit.h"
#include "frmPreviewUnit.h"
#include "frmReadmeUnit.h"

#include <QTextStream>

// The answer depends only on the buttons: mbOK gives maOK, mbYesNo gives maNo, and any other set
// gives maCancel.
TMessageAnswer TSilentDialogs::ShowMessage(TMessageKind, const QString& AText, TMessageButtons AButtons) {
  QTextStream(stderr) << "screenshots: a box was asked for and not shown: " << AText << '\n';
  return AButtons == mbOK ? maOK : AButtons == mbYesNo ? maNo : maCancel;
}

namespace {

QWidget* Editor(TShotContext& AContext, const QString& AFile) {
  auto* Editor = new TfrmReadme(*AContext.Dialogs, AContext.Owner);
  // AFile is a name relative to the context's examples folder.
  Editor->GetFile(AContext.Examples + QLatin1Char('/') + AFile);
  return Editor;
}

QWidget* Help(TShotContext& AContext, const QString& APage) {
  TfrmHelp* Window = HelpWindow(AContext.Owner);
  // The folder is set before the page is asked for, so that the page is shown from the context's
  // help folder.
  Window->SetFolder(AContext.Help);
  Window->ShowPage(APage);
  return Window;
}

}  // namespace

const QList<TShot>& Screenshots() {
  // The list is built on the first call and kept until the program ends, so the returned reference
  // stays valid.
  static const QList<TShot> Shots{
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
      {QStringLiteral("frmHelp"), QStringLiteral("the help window on its contents page"),
       [](TShotContext& C) { return Help(C, HelpPages::Contents); }, false, QString()},
      {QStringLiteral("frmHelp_create_archive"), QStringLiteral("the help window on the Create archive page"),
       [](TShotContext& C) { return Help(C, HelpPages::CreateArchive); }, false, QString()},
      {QStringLiteral("frmAboutRavelstow"), QStringLiteral("the about box"),
       [](TShotContext& C) -> QWidget* { return new TfrmAboutRavelstow(C.Owner); }, false, QString()},
  };
  return Shots;
}
