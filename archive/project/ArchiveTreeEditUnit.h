// The rules of the archive tree: adding models, folders, categories and files, deleting and
// undeleting, giving new names, cut and paste, moving and reordering nodes, drops from the
// file manager and the description box; the problem colours of a node are in
// layout/ArchiveProblemsUnit. No window: where a command would show a dialog or a message, it
// asks the dialog service of TTreeDialogs (or its name dialog).
#pragma once

#include "layout/ArchiveProblemsUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The three set-ups of the name-and-directory dialog.
enum TNameDialogSetup : std::uint8_t { ndModel, ndFolder, ndCategory };
struct TNameDialogRequest {
  TNameDialogSetup Setup = ndModel;
  QString Caption;    // "Add Model", "Add Folder", "Add Category", "Rename Model", ...
  QString Name;       // proposed name (empty when adding)
  QString Directory;  // proposed directory (model and folder set-ups)
};
struct TNameDialogAnswer {
  QString Name;
  QString Directory;
};

// What the window does for a command that needs the user: questions (Yes and No in an
// information box), message boxes and the open dialog for one existing file go to the dialog
// service; the name-and-directory dialog is the tree's own. A missing member answers No,
// Cancel, or ignores the message.
struct TTreeDialogs {
  IDialogService* Dialogs = nullptr;  // not owned
  // The name-and-directory dialog; false for Cancel.
  std::function<bool(const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer)> AskName;
};

// The origin rule for an edit (new name, description or file): fsArchiveList and
// fsArchiveListEdited become fsArchiveListEdited, anything else fsManual.
void ApplyOriginRule(TArchiveObject* ANode);

// The child of AParent named AName exactly, or a new model node (origin fsManual) with the
// model directory ADirectory and a trailing "/".
TArchiveObject* GetOrMakeModelNode(TArchiveLayout& ALayout, TArchiveObject* AParent, const QString& AName,
                                   const QString& ADirectory);

// "Add Model..." after its dialog gave AName and ADirectory: the model under "model",
// "output" and "ancillary". Returns the one under AAddingTo when that is one of the three
// (files are being added there), else nullptr.
TArchiveObject* AddModel(TArchiveProject& AProject, const QString& AName, const QString& ADirectory,
                         TArchiveObject* AAddingTo = nullptr);
// "Add Model..." with its dialog; returns what AddModel returns, nullptr on Cancel.
TArchiveObject* AddModel(TArchiveProject& AProject, const TTreeDialogs& ADialogs,
                         const QString& AProposedDirectory, TArchiveObject* AAddingTo = nullptr);
// "Add Folder   " on the selected node, with its dialog. Returns the folder node, nullptr when
// refused or cancelled.
TArchiveObject* AddFolder(TArchiveProject& AProject, TArchiveObject* ASelected, const TTreeDialogs& ADialogs,
                          const QString& AProposedDirectory = QString());
// "Add Folder   " after its dialog gave AName and ADirectory; a refusal goes to AShowMessage.
TArchiveObject* AddFolder(TArchiveProject& AProject, TArchiveObject* ASelected, const QString& AName,
                          const QString& ADirectory, IDialogService* ADialogs = nullptr);
// The files of ADirectory under AFolderNode, and its sub-folders (links to folders left out)
// as folder nodes with their own files, each file described from the rules; a file or folder
// already there is kept as it is.
void AddFolderContents(TArchiveProject& AProject, TArchiveObject* AFolderNode, const QString& ADirectory);
// The popup's "Add Folder   ": AddFolder with its dialog, then the chosen directory's files
// and sub-folders in the new folder (AddFolderContents).
TArchiveObject* AddFolderWithFiles(TArchiveProject& AProject, TArchiveObject* ASelected, const TTreeDialogs& ADialogs);
// "Add Category" after its dialog gave AName: a new top-level category at the end.
TArchiveObject* AddCategory(TArchiveProject& AProject, const QString& AName);
TArchiveObject* AddCategory(TArchiveProject& AProject, const TTreeDialogs& ADialogs);

// "Add File" after the open dialog chose AChosen (not empty). Returns false when refused.
bool AddFile(TArchiveProject& AProject, TArchiveObject* ASelected, const QStringList& AChosen,
             const TTreeDialogs& ADialogs);
// What adding files asks before it changes anything: with more than one file, unless
// ASuppressQuestion, whether they form a new model (ATarget is "model", "output" or
// "ancillary") or a new folder, and its name (and directory) from the dialog. A new folder goes
// under the nearest non-file node at or above ASelected (ATarget when nullptr); a root slot,
// "webrelease" or "georef" refuses it with a message.
struct TFilesPlacement {
  bool ForModel = false;
  bool NewNode = false;  // the answers ask for a new model or folder
  TNameDialogAnswer Answer;
  TArchiveObject* FolderParent = nullptr;  // where a new folder goes
};
TFilesPlacement AskFilesPlacement(TArchiveProject& AProject, TArchiveObject* ATarget, int AFileCount,
                                  bool ASuppressQuestion, const TTreeDialogs& ADialogs,
                                  TArchiveObject* ASelected = nullptr);
// Then the files ANames go under ATarget, or under the model or folder APlacement asks for.
// Returns the node they went under.
TArchiveObject* PlaceFiles(TArchiveProject& AProject, TArchiveObject* ATarget, const QStringList& ANames,
                           const TFilesPlacement& APlacement);
// Adds the files ANames under ATarget; with more than one, unless ASuppressQuestion, asks
// whether they form a new model or folder and makes it with the dialog. ASelected is the
// tree's selected node, where a new folder goes (ATarget when nullptr). Returns the node the
// files went under.
TArchiveObject* AddFilesToNode(TArchiveProject& AProject, TArchiveObject* ATarget, const QStringList& ANames,
                               bool ASuppressQuestion, const TTreeDialogs& ADialogs,
                               TArchiveObject* ASelected = nullptr);

// The question "Delete" asks for ANode, saying that the files stay on disk.
QString DeleteNodeQuestion(const TArchiveObject* ANode);
// "Delete": refused for a base node, and for a node to be freed that holds one; asks; an
// archive-list node is marked deleted, any other is freed with its subtree. Returns true
// when something changed.
bool DeleteNode(TArchiveProject& AProject, TArchiveObject* ANode, const TTreeDialogs& ADialogs);
// "Undelete Archive List Item".
void UndeleteNode(TArchiveProject& AProject, TArchiveObject* ANode);

// "Edit Name" with the dialog its kind uses: a model under "model", "output" or "ancillary"
// by RenameModel, any other node itself. Returns true when something changed.
bool EditName(TArchiveProject& AProject, TArchiveObject* ANode, const TTreeDialogs& ADialogs);
// "Edit Name" of a model after its dialog gave ANewName: the same-named models directly under
// "model", "output" and "ancillary" take the name.
void RenameModel(TArchiveProject& AProject, const QString& AOldName, const QString& ANewName);

// The selected nodes as a move or cut takes them: walking from each top-level node, a selected
// node is taken and its subtree not entered.
QList<TArchiveObject*> GatherSelectedNodes(const TArchiveLayout& ALayout,
                                           const QSet<const TArchiveObject*>& ASelected);
// "Cut": refused when the focused node is a base node, or when the gathered nodes hold one
// (a skeleton node never leaves its place); else they wait for "Paste" in the project's
// copied nodes.
bool CutNodes(TArchiveProject& AProject, TArchiveObject* AFocused, const QSet<const TArchiveObject*>& ASelected,
              const TTreeDialogs& ADialogs);
// "Paste" onto the node last pressed (nullptr: refused).
bool PasteNodes(TArchiveProject& AProject, TArchiveObject* APasteItem, const TTreeDialogs& ADialogs);
// Moves each node that passes the kind test to the end of ATarget's children. A model put
// under a model becomes a folder. A node is never put under itself or its own descendant, and
// a skeleton node (or a node holding one) is never moved.
void MoveNodes(TArchiveProject& AProject, TArchiveObject* ATarget, const QList<TArchiveObject*>& ANodes);
// ANode takes the position of its sibling AOnto.
void MoveAmongSiblings(TArchiveLayout& ALayout, TArchiveObject* ANode, TArchiveObject* AOnto);
// Mouse released on AReleasedOn after pressing APressed: reorder among siblings, or move the
// selected nodes under AReleasedOn (its parent for a file). A move whose selection holds a
// skeleton node is refused with a warning (false, nothing moves).
bool ReleaseMouse(TArchiveProject& AProject, TArchiveObject* APressed, TArchiveObject* AReleasedOn,
                  const QSet<const TArchiveObject*>& ASelected, const TTreeDialogs& ADialogs = {});
// Paths dropped from the file manager on ANode: folders become folder nodes with their files,
// files are added to the category (or root slot) above ANode.
void DropOnNode(TArchiveProject& AProject, TArchiveObject* ANode, const QStringList& APaths,
                const TTreeDialogs& ADialogs);

// Which entries of the tree's popup menu are enabled. "Add Category", "Undelete Archive List
// Item", "Preview Document", "Cut" and "Paste" always are.
struct TTreePopupEnabling {
  bool AddFile = false;
  bool AddFolder = true;
  bool Delete = false;
  bool EditName = false;
  bool operator==(const TTreePopupEnabling&) const = default;
};
// Before the tree is first clicked.
TTreePopupEnabling PopupEnablingAtStart();
// After a click, with ASelected the tree's focused selected node (nullptr for none): "Add File",
// "Delete" and "Edit Name" need a node ("Add File" on a root slot only while it holds fewer than
// two files); "Add Folder   " needs one whose nearest non-file node at or above is no root slot,
// "webrelease" or "georef".
TTreePopupEnabling PopupEnablingFor(const TArchiveLayout& ALayout, const TArchiveObject* ASelected);

// The file "Preview Document" shows for ANode: its path when it reports ntFile and the file
// exists, else empty.
QString DocumentToPreview(const TArchiveObject* ANode);

// Why the name-and-directory dialog refuses its answer, empty when it accepts it: the name
// must not be empty ("No name has been specified."), nor unfit for a folder of the archive,
// and when the directory box is enabled it must name an existing directory ("The specified
// directory does not exist.").
QString NameDialogRefusal(const TNameDialogAnswer& AAnswer, bool ADirectoryEnabled);

// The description box changed to AText while showing ANode. Returns true when the
// description changed.
bool SetDescriptionFromBox(TArchiveObject* ANode, const QString& AText);
