// The help pages, by the file names the windows open them with (ShowHelpPage). Every name
// here is a file of help/; the tests check that, and that every page name in the code is one.
#pragma once

#include <QString>
#include <QStringList>

namespace HelpPages {

inline const QString Contents = QStringLiteral("index.html");

// The main window's pages, in their order.
inline const QString GettingStarted = QStringLiteral("getting_started.htm");
inline const QString ReadmeTxtFile = QStringLiteral("readme_txt_file.htm");
inline const QString ModelgeorefTxtFile = QStringLiteral("modelgeoref_txt_file.htm");
inline const QString Georef = QStringLiteral("georef.htm");
inline const QString BrowseGraphic = QStringLiteral("brows_graphic.htm");
inline const QString Metadata = QStringLiteral("metadata.htm");
inline const QString FileExtensions = QStringLiteral("file_extensions.htm");
inline const QString ArchiveLists = QStringLiteral("archive_lists.htm");
inline const QString Files = QStringLiteral("files.htm");
inline const QString ArchiveStructure = QStringLiteral("archive_structure.htm");
inline const QString CreateArchive = QStringLiteral("create_archive.htm");

// The dialogs.
inline const QString ExtensionsDialog = QStringLiteral("file_extensions_form.htm");
inline const QString ModelFilesDialog = QStringLiteral("model_files_dialog_box.htm");
inline const QString ArrangeModelsDialog = QStringLiteral("arrange_models_form.htm");
inline const QString ReadmeEditor = QStringLiteral("edit_readme_file_dialog_box.htm");
inline const QString ArchiveUpdateDialog = QStringLiteral("archive_update_dialog_box.htm");
inline const QString MetadataDialog = QStringLiteral("edit_metadata_dialog_box.htm");

// The main window's pages' help, by page index (0 to 10).
inline const QStringList& MainWindowPages() {
  static const QStringList Pages{GettingStarted, ReadmeTxtFile, ModelgeorefTxtFile, Georef,
                                 BrowseGraphic,  Metadata,      FileExtensions,     ArchiveLists,
                                 Files,          ArchiveStructure, CreateArchive};
  return Pages;
}

// Every page above.
inline const QStringList& AllPages() {
  static const QStringList Pages = [] {
    QStringList All{Contents};
    All += MainWindowPages();
    All += QStringList{ExtensionsDialog, ModelFilesDialog, ArrangeModelsDialog, ReadmeEditor,
                       ArchiveUpdateDialog, MetadataDialog};
    return All;
  }();
  return Pages;
}

}  // namespace HelpPages
