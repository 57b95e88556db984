/*
 * Applies the user's edits to the archive tree of a project, putting questions and messages
 * through TTreeDialogs. Adding files works in two halves: AskFilesPlacement gathers the answers
 * without touching the tree, then PlaceFiles makes the nodes, and both AddFile and DropOnNode go
 * through this pair. Cut, paste and mouse drags meet in MoveNodes, which filters out nodes that
 * may not go to the target. CutNodes leaves its nodes in the project and PasteNodes takes them
 * from there, so a paste depends on an earlier cut. The skeleton nodes of the layout are protected
 * by checks in the delete, rename and move commands, and edits record their origin through
 * ApplyOriginRule.
 */
#include "project/ArchiveTreeEditUnit.h"

#include "PathHelpersUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "project/FileNodesUnit.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace {

// Without a dialog service the message is dropped, and the calling command still returns its
// refusal value, so callers must not rely on the user having seen the text.
void Show(const TTreeDialogs& ADialogs, TMessageKind AKind, bool ABeep, const QString& AText) {
  if (ADialogs.Dialogs) {
    if (ABeep) {
      ADialogs.Dialogs->Beep();
    }
    ADialogs.Dialogs->Inform(AKind, AText);
  }
}

bool Ask(const TTreeDialogs& ADialogs, const QString& AQuestion) {
  return ADialogs.Dialogs && ADialogs.Dialogs->AskYesNo(AQuestion, mkInformation);
}

// Calling an empty std::function throws, so the member is tested first. Cancel, a missing dialog
// and an empty name all come back as false, and callers treat the three alike.
bool AskName(const TTreeDialogs& ADialogs, const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
  if (!ADialogs.AskName || !ADialogs.AskName(ARequest, AAnswer)) {
    return false;
  }
  return !AAnswer.Name.isEmpty();  // the dialog accepts no empty name
}

bool IsModelOutputOrAncillary(const TArchiveLayout& ALayout, const TArchiveObject* ANode) {
  return ANode && (ANode == ALayout.InputNode() || ANode == ALayout.OutputNode() || ANode == ALayout.AncillaryNode());
}

// The parent of ANode, nil for a top-level node.
TArchiveObject* ParentNode(const TArchiveObject* ANode) { return ANode->IsTopLevel() ? nullptr : ANode->Parent(); }

// Climbs from a file to the node that can hold things. The result is nullptr when ANode is null or
// is a file at the top level, so callers must test it before use.
TArchiveObject* NonFileAtOrAbove(TArchiveObject* ANode) {
  while (ANode && ANode->GetNodeType() == ntFile) {
    ANode = ParentNode(ANode);
  }
  return ANode;
}

}  // namespace

// The origin decides what a later delete does: DeleteNode only marks a node that came from the
// archive list, but frees an fsManual one. An edit must therefore not turn an archive-list node
// into a manual one.
void ApplyOriginRule(TArchiveObject* ANode) {
  if (ANode->FileSource() == fsArchiveList || ANode->FileSource() == fsArchiveListEdited) {
    ANode->SetFileSource(fsArchiveListEdited);
  } else {
    ANode->SetFileSource(fsManual);
  }
}

TArchiveObject* GetOrMakeModelNode(TArchiveLayout& ALayout, TArchiveObject* AParent, const QString& AName,
                                   const QString& ADirectory) {
  // An existing child is returned untouched, with its own model directory; ADirectory counts only
  // for a new node. Callers that want a folder set ntFolder on the result themselves, since new
  // nodes start as ntModel.
  if (TArchiveObject* Existing = AParent->GetChildByName(AName)) {
    return Existing;
  }
  TArchiveObject* Node = ALayout.AddNode(AParent, AName, ntModel, fsManual);
  QString Directory = InternalPath(ADirectory);
  // The stored directory ends in exactly the slash added here or the one it came with: "/data/m1"
  // becomes "/data/m1/", while "/data/m1/" stays as it is.
  if (!Directory.endsWith(QLatin1Char('/'))) {
    Directory += QLatin1Char('/');
  }
  Node->SetModelDirectory(Directory);
  return Node;
}

// Makes the model in all three places or reuses what is there, so a repeated call with the same
// name adds no second node. A null result does not mean failure: with AAddingTo null or some other
// node, the models exist all the same.
TArchiveObject* AddModel(TArchiveProject& AProject, const QString& AName, const QString& ADirectory,
                         TArchiveObject* AAddingTo) {
  TArchiveLayout& Layout = AProject.Layout();
  TArchiveObject* ModelNode = nullptr;
  for (TArchiveObject* Category : {Layout.InputNode(), Layout.OutputNode(), Layout.AncillaryNode()}) {
    if (!Category) {
      continue;
    }
    TArchiveObject* Model = GetOrMakeModelNode(Layout, Category, AName, ADirectory);
    if (Category == AAddingTo) {
      ModelNode = Model;
    }
  }
  return ModelNode;
}

TArchiveObject* AddModel(TArchiveProject& AProject, const TTreeDialogs& ADialogs,
                         const QString& AProposedDirectory, TArchiveObject* AAddingTo) {
  TNameDialogAnswer Answer;
  if (!AskName(ADialogs, {ndModel, QStringLiteral("Add Model"), QString(), AProposedDirectory}, Answer)) {
    return nullptr;
  }
  return AddModel(AProject, Answer.Name, Answer.Directory, AAddingTo);
}

TArchiveObject* AddFolder(TArchiveProject& AProject, TArchiveObject* ASelected, const TTreeDialogs& ADialogs,
                          const QString& AProposedDirectory) {
  TArchiveLayout& Layout = AProject.Layout();
  TArchiveObject* Parent = NonFileAtOrAbove(ASelected);
  const QString Refusal = QStringLiteral("Subfolders in this item are not allowed.");
  if (Parent && (Parent == Layout.ReadMeNode() || Parent == Layout.GeoRefNode() ||
                 Parent == Layout.WebReleaseNode() || Parent == Layout.GeoRefDirNode())) {
    Show(ADialogs, mkError, true, Refusal);
    return nullptr;
  }
  TNameDialogAnswer Answer;
  if (!AskName(ADialogs, {ndFolder, QStringLiteral("Add Folder"), QString(), AProposedDirectory}, Answer)) {
    return nullptr;
  }
  // Parent is null when nothing is selected or when the selection is a file at the top level.
  // GetOrMakeModelNode calls through its parent at once, so this test has to come before it.
  if (!Parent) {
    Show(ADialogs, mkError, true, Refusal);
    return nullptr;
  }
  TArchiveObject* Folder = GetOrMakeModelNode(Layout, Parent, Answer.Name, Answer.Directory);
  Folder->SetNodeType(ntFolder);
  return Folder;
}

TArchiveObject* AddFolder(TArchiveProject& AProject, TArchiveObject* ASelected, const QString& AName,
                          const QString& ADirectory, IDialogService* ADialogs) {
  TTreeDialogs Dialogs;
  Dialogs.Dialogs = ADialogs;
  Dialogs.AskName = [&](const TNameDialogRequest&, TNameDialogAnswer& AAnswer) {
    AAnswer = {AName, ADirectory};
    return true;
  };
  return AddFolder(AProject, ASelected, Dialogs, ADirectory);
}

void AddFolderContents(TArchiveProject& AProject, TArchiveObject* AFolderNode, const QString& ADirectory) {
  const QString Directory = ExcludeTrailingDelimiter(InternalPath(ADirectory));
  if (!AFolderNode || Directory.isEmpty() || !QFileInfo(Directory).isDir()) {
    return;
  }
  TArchiveLayout& Layout = AProject.Layout();
  TLayoutUpdate Update(Layout);
  // Works depth first: the files of a folder are added before its sub-folders are entered, with
  // one nested call per directory level. It is a named std::function because the lambda has to
  // call itself.
  const std::function<void(TArchiveObject*, const QString&)> Fill = [&](TArchiveObject* ANode, const QString& AFolder) {
    const QDir Folder(AFolder);
    QStringList Files;
    // Without QDir::Hidden, Qt leaves out hidden entries, such as dot files on Unix, and they
    // would be missing from the archive without a word.
    for (const QFileInfo& Entry : Folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
      Files.append(Entry.absoluteFilePath());
    }
    AddFileNodes(Layout, AProject.ExtensionRules(), ANode, Files);
    // Links to folders are not entered: they could lead in a circle.
    for (const QFileInfo& Entry :
         Folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
      if (Entry.isSymLink()) {
        continue;
      }
      // The bare folder name is the node's name, so filling the same directory a second time finds
      // the sub-folder node made before and goes on inside it.
      TArchiveObject* Sub = GetOrMakeModelNode(Layout, ANode, Entry.fileName(), Entry.absoluteFilePath());
      Sub->SetNodeType(ntFolder);
      Fill(Sub, Entry.absoluteFilePath());
    }
  };
  Fill(AFolderNode, Directory);
}

TArchiveObject* AddFolderWithFiles(TArchiveProject& AProject, TArchiveObject* ASelected, const TTreeDialogs& ADialogs) {
  // The directory the dialog chose (a folder of that name may have been there already).
  QString Chosen;
  TTreeDialogs Dialogs = ADialogs;
  // Wraps the caller's dialog to catch the directory, which the returned node cannot be relied on
  // to tell: an existing folder keeps its old one. It calls through ADialogs and not the local
  // copy, which would call itself without end. On Cancel the value in Chosen goes unused, since no
  // folder comes back.
  Dialogs.AskName = [&](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
    const bool Accepted = ADialogs.AskName && ADialogs.AskName(ARequest, AAnswer);
    Chosen = AAnswer.Directory;
    return Accepted;
  };
  TArchiveObject* Folder = AddFolder(AProject, ASelected, Dialogs);
  if (Folder) {
    AddFolderContents(AProject, Folder, Chosen);
  }
  return Folder;
}

TArchiveObject* AddCategory(TArchiveProject& AProject, const QString& AName) {
  return AProject.Layout().CreateCategoryNode(AName);
}

TArchiveObject* AddCategory(TArchiveProject& AProject, const TTreeDialogs& ADialogs) {
  TNameDialogAnswer Answer;
  if (!AskName(ADialogs, {ndCategory, QStringLiteral("Add Category"), QString(), QString()}, Answer)) {
    return nullptr;
  }
  return AddCategory(AProject, Answer.Name);
}

bool AddFile(TArchiveProject& AProject, TArchiveObject* ASelected, const QStringList& AChosen,
             const TTreeDialogs& ADialogs) {
  if (AChosen.isEmpty()) {
    return false;
  }
  AProject.SetLastOpenDialogFileName(AChosen.first());
  if (!ASelected) {
    Show(ADialogs, mkWarning, true, QStringLiteral("You need to select a parent node."));
    return false;
  }
  // Files chosen while a file is selected become its siblings. A file at the top level has no
  // parent to offer and stays the target itself. The original selection is passed along as well,
  // because a new folder is placed relative to it.
  TArchiveObject* Target = ASelected->GetNodeType() == ntFile && ParentNode(ASelected) ? ParentNode(ASelected) : ASelected;
  AddFilesToNode(AProject, Target, AChosen, false, ADialogs, ASelected);
  return true;
}

// Changes nothing in the tree, which lets DropOnNode ask everything before its first change. No,
// Cancel and a refusal all leave NewNode false, and PlaceFiles then puts the files straight under
// its own target instead of dropping them.
TFilesPlacement AskFilesPlacement(TArchiveProject& AProject, TArchiveObject* ATarget, int AFileCount,
                                  bool ASuppressQuestion, const TTreeDialogs& ADialogs, TArchiveObject* ASelected) {
  TFilesPlacement Placement;
  // Zero files or one file never raise a question: a count of 1 returns the default placement, a
  // count of 2 asks unless the caller suppresses it.
  if (AFileCount <= 1 || ASuppressQuestion) {
    return Placement;
  }
  const TArchiveLayout& Layout = AProject.Layout();
  Placement.ForModel = IsModelOutputOrAncillary(Layout, ATarget);
  const QString Question = Placement.ForModel ? QStringLiteral("Should these files be part of a new model?")
                                              : QStringLiteral("Should these files be part of a new folder?");
  if (!Ask(ADialogs, Question)) {
    return Placement;
  }
  const QString Proposed = AProject.LastDialogFolder();
  if (Placement.ForModel) {
    // ForModel is already true here even if the name dialog is cancelled, so a reader of the
    // placement must test NewNode too, as PlaceFiles does.
    Placement.NewNode = AskName(ADialogs, {ndModel, QStringLiteral("Add Model"), QString(), Proposed}, Placement.Answer);
    return Placement;
  }
  // As "Add Folder   " asks and refuses.
  TArchiveObject* Parent = NonFileAtOrAbove(ASelected ? ASelected : ATarget);
  const QString Refusal = QStringLiteral("Subfolders in this item are not allowed.");
  if (Parent && (Parent == Layout.ReadMeNode() || Parent == Layout.GeoRefNode() ||
                 Parent == Layout.WebReleaseNode() || Parent == Layout.GeoRefDirNode())) {
    Show(ADialogs, mkError, true, Refusal);
    return Placement;
  }
  if (!AskName(ADialogs, {ndFolder, QStringLiteral("Add Folder"), QString(), Proposed}, Placement.Answer)) {
    return Placement;
  }
  if (!Parent) {
    Show(ADialogs, mkError, true, Refusal);
    return Placement;
  }
  Placement.NewNode = true;
  Placement.FolderParent = Parent;
  return Placement;
}

TArchiveObject* PlaceFiles(TArchiveProject& AProject, TArchiveObject* ATarget, const QStringList& ANames,
                           const TFilesPlacement& APlacement) {
  TArchiveLayout& Layout = AProject.Layout();
  TArchiveObject* Target = ATarget;
  if (APlacement.NewNode && APlacement.ForModel) {
    // The model is made in every category present, but the files go only under the one in ATarget.
    // Should AddModel return null, ATarget itself takes the files.
    if (TArchiveObject* Made = AddModel(AProject, APlacement.Answer.Name, APlacement.Answer.Directory, ATarget)) {
      Target = Made;
    }
  } else if (APlacement.NewNode) {
    Target = GetOrMakeModelNode(Layout, APlacement.FolderParent, APlacement.Answer.Name, APlacement.Answer.Directory);
    Target->SetNodeType(ntFolder);
  }
  // Tested only after the placement is applied, because a null ATarget is still usable when the
  // answers supply a new folder.
  if (!Target) {
    return nullptr;
  }
  AddFileNodes(Layout, AProject.ExtensionRules(), Target, ANames);
  return Target;
}

TArchiveObject* AddFilesToNode(TArchiveProject& AProject, TArchiveObject* ATarget, const QStringList& ANames,
                               bool ASuppressQuestion, const TTreeDialogs& ADialogs, TArchiveObject* ASelected) {
  const TFilesPlacement Placement =
      AskFilesPlacement(AProject, ATarget, static_cast<int>(ANames.size()), ASuppressQuestion, ADialogs, ASelected);
  return PlaceFiles(AProject, ATarget, ANames, Placement);
}

QString DeleteNodeQuestion(const TArchiveObject* ANode) {
  // Said plainly, since "delete" could be read as removing the files themselves.
  const QString OnDisk = ANode->StoredNodeType() == ntFile
                             ? QStringLiteral("The file stays on disk; only its place in the archive is removed.")
                             : QStringLiteral("The files below it stay on disk; only their places in the archive "
                                              "are removed.");
  // The two-argument form of arg replaces both markers in a single pass, so a node text that
  // happens to contain "%2" is shown literally and does not swallow the second sentence.
  return QStringLiteral("Are you sure you want to delete %1?\n\n%2").arg(ANode->Text(), OnDisk);
}

bool DeleteNode(TArchiveProject& AProject, TArchiveObject* ANode, const TTreeDialogs& ADialogs) {
  if (!ANode) {
    return false;
  }
  TArchiveLayout& Layout = AProject.Layout();
  const TFileSource Source = ANode->FileSource();
  const bool MarkOnly = Source == fsArchiveList || Source == fsArchiveListEdited || Source == fsArchiveListDeleted;
  // Freeing a node that holds a skeleton node (moved there) would free the skeleton node too.
  if (Layout.IsBaseNode(ANode) || (!MarkOnly && Layout.HoldsBaseNode(ANode))) {
    Show(ADialogs, mkWarning, true, QStringLiteral("You can not delete this node."));
    return false;
  }
  if (!Ask(ADialogs, DeleteNodeQuestion(ANode))) {
    return false;
  }
  if (MarkOnly) {
    ANode->SetFileSource(fsArchiveListDeleted);
  } else {
    // ANode and its subtree are gone after this call, so nothing below may use the pointer. The
    // question above had to read the node's text before this point.
    Layout.DeleteNode(ANode);
  }
  Layout.MarkChanged();
  return true;
}

void UndeleteNode(TArchiveProject& AProject, TArchiveObject* ANode) {
  if (!ANode) {
    return;
  }
  // The earlier origin is not remembered, so an untouched archive-list node that was deleted and
  // restored comes back as edited.
  if (ANode->FileSource() == fsArchiveListDeleted) {
    ANode->SetFileSource(fsArchiveListEdited);
  }
  AProject.Layout().MarkChanged();
}

void RenameModel(TArchiveProject& AProject, const QString& AOldName, const QString& ANewName) {
  // Copies: the arguments may be the texts of nodes renamed below.
  const QString OldName = AOldName;
  const QString NewName = ANewName;
  TArchiveLayout& Layout = AProject.Layout();
  for (TArchiveObject* Category : {Layout.InputNode(), Layout.OutputNode(), Layout.AncillaryNode()}) {
    if (!Category) {
      continue;
    }
    // Models are tied together by name alone. Renaming "m1" to "m2" changes "m1" in each category
    // that has one and passes over a category without it.
    if (TArchiveObject* Model = Category->GetChildByName(OldName)) {
      Model->SetText(NewName);
      ApplyOriginRule(Model);
    }
  }
  Layout.MarkChanged();
}

bool EditName(TArchiveProject& AProject, TArchiveObject* ANode, const TTreeDialogs& ADialogs) {
  if (!ANode) {
    return false;
  }
  TArchiveLayout& Layout = AProject.Layout();
  if (Layout.IsBaseNode(ANode)) {
    Show(ADialogs, mkWarning, true, QStringLiteral("You can not rename this node."));
    return false;
  }
  TNameDialogAnswer Answer;
  switch (ANode->GetNodeType()) {
    case ntModel: {
      if (!AskName(ADialogs, {ndModel, QStringLiteral("Rename Model"), ANode->Text(), ANode->ModelDirectory()},
                   Answer)) {
        return false;
      }
      const TArchiveObject* Category = ANode->Parent();
      if (Category == Layout.InputNode() || Category == Layout.OutputNode() || Category == Layout.AncillaryNode()) {
        // Returns here because RenameModel has already applied the origin rule and marked the
        // layout as changed for ANode and its namesakes, which the end of this method does for the
        // other kinds.
        RenameModel(AProject, ANode->Text(), Answer.Name);  // its namesakes there take the name too
        return true;
      }
      ANode->SetText(Answer.Name);  // a model of the user's own category
      break;
    }
    case ntFolder:
      if (!AskName(ADialogs, {ndFolder, QStringLiteral("Rename Folder"), ANode->Text(), ANode->ModelDirectory()},
                   Answer)) {
        return false;
      }
      ANode->SetText(Answer.Name);
      break;
    case ntFile: {
      // This Answer is the path from the open dialog and hides the TNameDialogAnswer declared
      // above the switch. For a file node the text is its path on disk, so giving it a new name
      // means choosing another file.
      const std::optional<QString> Answer =
          ADialogs.Dialogs ? ADialogs.Dialogs->OpenFileName({QStringLiteral("Edit Name"),
                                                             QFileInfo(ANode->Text()).path(), QString(), ANode->Text()})
                           : std::nullopt;
      if (!Answer || Answer->isEmpty()) {
        return false;
      }
      const QString Chosen = *Answer;
      AProject.SetLastOpenDialogFileName(Chosen);
      ANode->SetText(InternalPath(Chosen));
      // The file takes over the model directory of the node above it, as in MoveNodes; an empty
      // one there leaves the file's own value alone.
      if (ANode->Parent() && !ANode->Parent()->ModelDirectory().isEmpty()) {
        ANode->SetModelDirectory(ANode->Parent()->ModelDirectory());
      }
      break;
    }
    case ntCategory:
    case ntCategoryUncompressed:
    case ntCategoryCompressed:
    case ntArchiveRoot:
      if (!AskName(ADialogs, {ndCategory, QStringLiteral("Rename Category"), ANode->Text(), QString()}, Answer)) {
        return false;
      }
      ANode->SetText(Answer.Name);
      break;
    case ntSkip:
      Show(ADialogs, mkError, false,
           QStringLiteral("Internal error (ArchiveTreeEditUnit): \"%1\" is a deleted archive-list item and cannot "
                          "be renamed. Undelete it first.")
               .arg(ANode->Text()));
      return false;
  }
  ApplyOriginRule(ANode);
  Layout.MarkChanged();
  return true;
}

// The set has no order, so the walk supplies one: nodes come out in tree order. If folder F and a
// file inside it are both selected, only F is returned, and the file travels with it instead of
// being pulled out and moved separately.
QList<TArchiveObject*> GatherSelectedNodes(const TArchiveLayout& ALayout,
                                           const QSet<const TArchiveObject*>& ASelected) {
  QList<TArchiveObject*> Result;
  if (ASelected.isEmpty()) {
    return Result;
  }
  const std::function<void(TArchiveObject*)> Visit = [&](TArchiveObject* ANode) {
    if (ASelected.contains(ANode)) {
      Result.append(ANode);
      return;
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Result;
}

namespace {

// The first of ANodes that is a skeleton node or holds one (a user category an older layout
// put a skeleton node into), or nullptr. Such a node never changes its parent: bin moved into
// model would give no bin.zip and a model.zip holding the solver.
const TArchiveObject* FirstFixedNode(const TArchiveLayout& ALayout, const QList<TArchiveObject*>& ANodes) {
  for (const TArchiveObject* Node : ANodes) {
    if (ALayout.IsBaseNode(Node) || ALayout.HoldsBaseNode(Node)) {
      return Node;
    }
  }
  return nullptr;
}

QString FixedNodeRefusal(const TArchiveObject* ANode) {
  return QStringLiteral("\"%1\" is part of the archive's fixed layout and can not be moved. Leave it out of the "
                        "selection and try again.")
      .arg(ANode->Text());
}

}  // namespace

bool CutNodes(TArchiveProject& AProject, TArchiveObject* AFocused, const QSet<const TArchiveObject*>& ASelected,
              const TTreeDialogs& ADialogs) {
  // The focused node need not be in ASelected, so it is checked apart from the gathered nodes.
  if (AFocused && AProject.Layout().IsBaseNode(AFocused)) {
    Show(ADialogs, mkWarning, true, QStringLiteral("You can not cut this node."));
    return false;
  }
  const QList<TArchiveObject*> Nodes = GatherSelectedNodes(AProject.Layout(), ASelected);
  if (const TArchiveObject* Fixed = FirstFixedNode(AProject.Layout(), Nodes)) {
    Show(ADialogs, mkWarning, true, FixedNodeRefusal(Fixed));
    return false;
  }
  // The tree is unchanged until the paste; only the pointers are stored.
  AProject.SetCopiedNodes(Nodes);
  return true;
}

bool PasteNodes(TArchiveProject& AProject, TArchiveObject* APasteItem, const TTreeDialogs& ADialogs) {
  TArchiveObject* Target = APasteItem;
  if (Target && Target->GetNodeType() == ntFile) {
    Target = ParentNode(Target);
  }
  if (!Target) {
    Show(ADialogs, mkWarning, true, QStringLiteral("You need to select a parent node."));
    return false;
  }
  // Works on its own list, so clearing the project's copied nodes afterwards cannot disturb it.
  // They are cleared even if MoveNodes skipped some; those nodes simply stay where they were, and
  // a second paste has nothing to move.
  const QList<TArchiveObject*> Nodes = AProject.CopiedNodes();
  MoveNodes(AProject, Target, Nodes);
  AProject.ClearCopiedNodes();
  return true;
}

void MoveNodes(TArchiveProject& AProject, TArchiveObject* ATarget, const QList<TArchiveObject*>& ANodes) {
  TArchiveLayout& Layout = AProject.Layout();
  if (ATarget) {
    TLayoutUpdate Update(Layout);
    const TNodeType TargetKind = ATarget->GetNodeType();
    QList<TArchiveObject*> Moving;
    Moving.reserve(ANodes.size());
    for (TArchiveObject* Node : ANodes) {
      const TNodeType Kind = Node->GetNodeType();
      // The order of the TNodeType values is the rule: a node goes only under a kind with a
      // smaller value. ntFolder < ntFolder is false, so a folder is not moved into another folder;
      // a model into a model is the one equal pair let through. Reordering that enum would change
      // what can be moved where.
      if (!(TargetKind < Kind || (TargetKind == ntModel && Kind == ntModel))) {
        continue;
      }
      // CutNodes and ReleaseMouse turn down a whole selection with a message; here only the single
      // node is passed over, silently, and the rest still move.
      if (FirstFixedNode(Layout, {Node})) {
        continue;  // the skeleton stays where it is
      }
      // Putting a node below itself would cut its branch off from the tree and close it into a
      // loop.
      if (Node == ATarget || Node->IsAncestorOf(ATarget)) {
        continue;  // a node cannot go under itself
      }
      Moving.append(Node);
    }
    // Siblings in a row move together: one move for the views however many files it holds.
    Layout.MoveNodes(Moving, ATarget);
    for (TArchiveObject* Node : Moving) {
      // Runs after the kind test and the move, both of which saw the node as a model. Only the
      // moved node is changed here, not the nodes below it.
      if (TargetKind == ntModel && Node->StoredNodeType() == ntModel) {
        Node->SetNodeType(ntFolder);  // a model inside a model is one of its folders
      }
      if (!ATarget->ModelDirectory().isEmpty()) {
        Node->SetModelDirectory(ATarget->ModelDirectory());
      }
    }
  }
  Layout.MarkChanged();
}

void MoveAmongSiblings(TArchiveLayout& ALayout, TArchiveObject* ANode, TArchiveObject* AOnto) {
  if (!ANode || !AOnto || ANode == AOnto || ANode->Parent() != AOnto->Parent()) {
    return;
  }
  // The row of AOnto is read while ANode is still in its old position. The parent stays the same,
  // so no kind or skeleton check is needed.
  ALayout.MoveNode(ANode, ANode->Parent(), AOnto->Row());
}

bool ReleaseMouse(TArchiveProject& AProject, TArchiveObject* APressed, TArchiveObject* AReleasedOn,
                  const QSet<const TArchiveObject*>& ASelected, const TTreeDialogs& ADialogs) {
  if (!APressed || !AReleasedOn) {
    return false;
  }
  TArchiveLayout& Layout = AProject.Layout();
  // A release beside the pressed node only reorders, and it uses the pressed node alone, ignoring
  // the selection. Skeleton nodes may be reordered this way, since the rule for them concerns
  // their parent and not their row.
  if (AReleasedOn->Parent() == APressed->Parent()) {
    MoveAmongSiblings(Layout, APressed, AReleasedOn);
  } else if (AReleasedOn != APressed) {
    const QList<TArchiveObject*> Nodes = GatherSelectedNodes(Layout, ASelected);
    if (const TArchiveObject* Fixed = FirstFixedNode(Layout, Nodes)) {
      Show(ADialogs, mkWarning, true, FixedNodeRefusal(Fixed));
      return false;
    }
    // A file at the top level gives a null target, for which MoveNodes moves nothing.
    TArchiveObject* Target = AReleasedOn->GetNodeType() == ntFile ? ParentNode(AReleasedOn) : AReleasedOn;
    MoveNodes(AProject, Target, Nodes);
  }
  Layout.MarkChanged();
  return true;
}

void DropOnNode(TArchiveProject& AProject, TArchiveObject* ANode, const QStringList& APaths,
                const TTreeDialogs& ADialogs) {
  if (!ANode || APaths.isEmpty()) {
    return;
  }
  TArchiveLayout& Layout = AProject.Layout();
  TArchiveObject* Target = ANode;
  // Climbs past files, folders and models. A drop on a file in a folder of model "m1" goes file,
  // folder, "m1", and stops at the category above, or at whatever top-level node comes first.
  // ANode itself is kept for the questions, where it decides the place of a new folder.
  while (ParentNode(Target)) {
    const TNodeType Kind = Target->GetNodeType();
    if (Kind != ntModel && Kind != ntFolder && Kind != ntFile) {
      break;
    }
    Target = Target->Parent();
  }
  // Every question first, in the order of the dropped folders, then the tree changes in one go.
  struct TDroppedFolder {
    QString Folder;
    QStringList Inside;
    TFilesPlacement Placement;
  };
  std::vector<TDroppedFolder> Folders;
  QStringList Files;
  for (const QString& Dropped : APaths) {
    const QString Path = InternalPath(Dropped);
    const QFileInfo Info(Path);
    if (Info.isDir()) {
      TDroppedFolder Folder;
      Folder.Folder = ExcludeTrailingDelimiter(Info.absoluteFilePath());
      // Takes only the files directly inside the dropped folder; unlike AddFolderContents, it does
      // not enter sub-folders.
      const QFileInfoList Entries =
          QDir(Folder.Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
      for (const QFileInfo& Entry : Entries) {
        Folder.Inside.append(Entry.absoluteFilePath());
      }
      // The files go into a folder node (never "model", "output" or "ancillary" itself).
      Folder.Placement = AskFilesPlacement(AProject, nullptr, static_cast<int>(Folder.Inside.size()), false, ADialogs, ANode);
      Folders.push_back(std::move(Folder));
    } else {
      Files.append(Path);
    }
  }
  // The loose files are asked about last, after every dropped folder, and up to here the tree has
  // not changed.
  const TFilesPlacement FilesPlacement =
      AskFilesPlacement(AProject, Target, static_cast<int>(Files.size()), false, ADialogs, ANode);
  for (const TDroppedFolder& Folder : Folders) {
    // A folder of another place with the same name is another folder.
    const TModelPlace Place = PlaceModelForFolder(Target, ModelNameCandidates(Folder.Folder), Folder.Folder);
    // FolderNode is the default home of the folder's files. PlaceFiles uses it unless the answers
    // asked for a new folder.
    TArchiveObject* FolderNode =
        Place.Existing ? Place.Existing : GetOrMakeModelNode(Layout, Target, Place.Name, Folder.Folder);
    FolderNode->SetNodeType(ntFolder);
    PlaceFiles(AProject, FolderNode, Folder.Inside, Folder.Placement);
  }
  PlaceFiles(AProject, Target, Files, FilesPlacement);
}

bool SetDescriptionFromBox(TArchiveObject* ANode, const QString& AText) {
  const QString Trimmed = AText.trimmed();
  // The comparison uses the trimmed text, so typing only a trailing space counts as no change and
  // leaves the origin of the node alone.
  if (!ANode || Trimmed == ANode->Description()) {
    return false;
  }
  ANode->SetDescription(Trimmed);
  ApplyOriginRule(ANode);
  return true;
}

// The defaults leave "Add Folder" on before the first click, whereas PopupEnablingFor with no
// selected node turns it off.
TTreePopupEnabling PopupEnablingAtStart() { return TTreePopupEnabling(); }

TTreePopupEnabling PopupEnablingFor(const TArchiveLayout& ALayout, const TArchiveObject* ASelected) {
  TTreePopupEnabling Enabling;
  const bool Selected = ASelected != nullptr;
  // A missing slot is also nullptr and then equals an empty selection, so RootSlot can be true
  // with nothing selected. The tests below look at Selected first, which also keeps ASelected from
  // being read when it is null.
  const bool RootSlot = ASelected == ALayout.ReadMeNode() || ASelected == ALayout.GeoRefNode();
  Enabling.AddFile = Selected && (!RootSlot || ASelected->ChildCount() < 2);
  const TArchiveObject* Parent = NonFileAtOrAbove(const_cast<TArchiveObject*>(ASelected));
  Enabling.AddFolder = Selected && Parent != ALayout.ReadMeNode() && Parent != ALayout.GeoRefNode() &&
                       Parent != ALayout.WebReleaseNode() && Parent != ALayout.GeoRefDirNode();
  Enabling.Delete = Selected;
  Enabling.EditName = Selected;
  return Enabling;
}

QString DocumentToPreview(const TArchiveObject* ANode) {
  if (!ANode || ANode->GetNodeType() != ntFile || !QFileInfo(ANode->Text()).isFile()) {
    return QString();
  }
  return ANode->Text();
}

QString NameDialogRefusal(const TNameDialogAnswer& AAnswer, bool ADirectoryEnabled) {
  // The checks run from name to directory and only the first reason is reported. The emptiness
  // test comes first so that a blank name gets its own plain message.
  if (AAnswer.Name.isEmpty()) {
    return QStringLiteral("No name has been specified.");
  }
  if (!IsSafeArchiveName(AAnswer.Name)) {
    return QStringLiteral("\"%1\" cannot be used: %2.").arg(AAnswer.Name, UnsafeArchiveNameReason());
  }
  if (ADirectoryEnabled && (AAnswer.Directory.isEmpty() || !QFileInfo(InternalPath(AAnswer.Directory)).isDir())) {
    return QStringLiteral("The specified directory does not exist.");
  }
  return QString();
}
