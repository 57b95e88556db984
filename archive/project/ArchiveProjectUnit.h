// The archiver's project: the archive layout, the extension rules, the file boxes of the main
// window's pages (views on the layout), the structure file name, and Open/Save of structure
// files. The main window and the subcommands work on one TArchiveProject; it holds no window.
#pragma once

#include "DialogServiceUnit.h"
#include "layout/ArchiveLayoutUnit.h"
#include "rules/DescriptionAssignmentUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TArchiveProject {
 public:
  // A fresh project: the default skeleton, the extension rules loaded, nothing to save.
  TArchiveProject();
  ~TArchiveProject();
  TArchiveProject(const TArchiveProject&) = delete;
  TArchiveProject& operator=(const TArchiveProject&) = delete;

  TArchiveLayout& Layout() { return FLayout; }
  const TArchiveLayout& Layout() const { return FLayout; }

  // The live extension rules (defaults merged with the user's Extensions.xml at creation).
  TExtensionRules& ExtensionRules() { return FExtensionRules; }
  const TExtensionRules& ExtensionRules() const { return FExtensionRules; }
  // "Use default file extensions" and the extensions dialog's OK: the defaults, or copies of
  // ARules in their order, replace the live rules. When the rules differ from before, every
  // file node whose description came from the old rules, or that has none, takes the new
  // rules' (a description typed by the user stays), and the project is marked changed, so that closing asks to save and the next save writes
  // Extensions.xml; true then.
  // "Use default file extensions" asks first (ADialogs, a warning with Yes and No) when the
  // defaults would drop rules the user added or changed, saying how many; without a dialog
  // service such a change is not made.
  bool UseDefaultExtensions(IDialogService* ADialogs = nullptr);
  static QString UseDefaultExtensionsQuestion(int ALost);
  bool SetExtensions(const TExtensionList& ARules);
  // The message of a failed load of Extensions.xml at creation; empty when it went well.
  const QString& ExtensionsLoadError() const { return FExtensionsLoadError; }

  // The project changed since it was last opened or saved.
  bool ShouldSaveFile() const { return FLayout.ShouldSaveFile(); }
  void SetShouldSaveFile(bool AValue) { FLayout.SetShouldSaveFile(AValue); }

  // The structure file last opened or saved (what the save dialog proposes); empty at first.
  const QString& StructureFileName() const { return FStructureFileName; }
  void SetStructureFileName(const QString& AFileName) { FStructureFileName = AFileName; }
  // "Ravelstow 1.0" until a structure file is opened or saved, then "<file>; Ravelstow 1.0".
  // AModifiedMark (a window's "[*]") goes after the file's name, or after the program's.
  QString Caption(const QString& AModifiedMark = QString()) const;
  // The folder the layout's stored paths are relative to: the structure file's, or the base
  // folder of OpenBytes; empty until one is opened or saved.
  const QString& LayoutFolder() const { return FLayoutFolder; }
  static QString CaptionRoot();

  // Reads a structure file into the project (the "Open" command after its dialog and save
  // prompt), ending with a new reading of the archive lists. Throws EArchiveLayoutError; a
  // file that cannot be read, is not well-formed or holds an unknown element, origin or unsafe
  // name leaves the project as it was.
  void Open(const QString& AFileName);
  // The same reading of a structure file's bytes that no file holds (standard input): the
  // stored paths are taken against ABaseFolder and messages name it AName. The project then
  // has no structure file (the caption is the root's; saving asks for a name).
  void OpenBytes(const QByteArray& ABytes, const QString& AName, const QString& ABaseFolder);
  // "New": the default skeleton with nothing in it, no archive lists, no archive directory,
  // both options on, no structure file (the caption is the root's), unchanged.
  void New();
  // Writes the project to a structure file, then saves the extension rules (the "Save"
  // command after its dialog). Throws EArchiveLayoutError when the file cannot be written;
  // the old file is kept, the rules are not saved and the project stays changed.
  void Save(const QString& AFileName);

  // Rebuilds the archive-list part of the tree from Layout().ArchiveLists(). Throws
  // EArchiveLayoutError (a missing attribute, an unsafe name, malformed XML).
  void ReadArchiveLists();

  // The archive directory box and the two check boxes.
  const QString& ArchiveDirectory() const { return FLayout.ArchiveDirectory(); }
  void SetArchiveDirectory(const QString& ADirectory) { FLayout.SetArchiveDirectory(ADirectory); }
  bool AppendDescriptions() const { return FLayout.AppendDescriptions(); }
  void SetAppendDescriptions(bool AValue) { FLayout.SetAppendDescriptions(AValue); }
  bool AppendMetadataDescriptions() const { return FLayout.AppendMetadataDescriptions(); }
  void SetAppendMetadataDescriptions(bool AValue) { FLayout.SetAppendMetadataDescriptions(AValue); }

  // The file boxes of the main window's pages. Each getter is what the box shows when its
  // page is shown; each setter is the box's text changing (an empty text changes nothing).
  // readme file: the first child of "readme.txt".
  QString ReadmeFileName() const;
  void SetReadmeFileName(const QString& AFileName);
  // modelgeoref file: the first child of "modelgeoref.txt".
  QString ModelGeorefFileName() const;
  void SetModelGeorefFileName(const QString& AFileName);
  // georef shapefile: the first ".shp" child of "georef"; setting it replaces the children of
  // "georef" by the shapefile's set of existing sibling files.
  QString GeorefShapefileName() const;
  void SetGeorefShapefileName(const QString& AFileName);
  // browse graphic (thumbnail): the first ".jpg", ".jpeg", ".png" or ".gif" child of "webrelease".
  QString BrowseGraphicFileName() const;
  void SetBrowseGraphicFileName(const QString& AFileName);
  // metadata file: the first ".xml" child of "webrelease".
  QString MetadataFileName() const;
  void SetMetadataFileName(const QString& AFileName);

  // The file last chosen in the shared open dialog ("Add File", "Edit Name" of a file); its
  // folder is the directory proposed for a new model or folder. Empty until used.
  const QString& LastOpenDialogFileName() const { return FLayout.LastOpenDialogFileName(); }
  void SetLastOpenDialogFileName(const QString& AFileName) { FLayout.SetLastOpenDialogFileName(AFileName); }
  QString LastDialogFolder() const { return FLayout.LastDialogFolder(); }

  // The nodes marked by "Cut", waiting for "Paste". A node freed meanwhile leaves the list.
  const QList<TArchiveObject*>& CopiedNodes() const { return FCopiedNodes; }
  void SetCopiedNodes(const QList<TArchiveObject*>& ANodes) { FCopiedNodes = ANodes; }
  void ClearCopiedNodes() { FCopiedNodes.clear(); }

  // The files of a shapefile's set that exist, in the order the georef box adds them.
  static QStringList ShapefileSet(const QString& AFileName);

 private:
  // After a structure file's reading: the names, then the archive lists read anew.
  void Opened(const QString& AFileName, const QString& ALayoutFolder);
  // Replaces the rules by AReplace (false: nothing changed) and describes the files again.
  bool ReplaceRules(const std::function<bool()>& AReplace);

  TArchiveLayout FLayout;
  TExtensionRules FExtensionRules;
  QString FExtensionsLoadError;
  QString FStructureFileName;
  QString FOpenedFileName;  // shown in the caption
  QString FLayoutFolder;
  QList<TArchiveObject*> FCopiedNodes;

  // A file box of a slot or category: the shown child takes the name, or the name is added.
  void SetSlotFile(TArchiveObject* ASlot, TArchiveObject* AChild, const QString& AFileName);
};
