/*
 * Keeps the undo stack and the project's changed mark in step. Record hands the layout a recording
 * to fill while the edit runs, then pushes it as a command. Each move of the stack comes back
 * through its signals to FollowStack, which sets the mark, while the layout's observer calls run
 * the other way and empty the stack or move its clean point.
 */
#include "LayoutUndoUnit.h"

#include "layout/LayoutEditUnit.h"

#include <QUndoCommand>

#include <memory>

namespace {

// One recorded edit. QUndoStack::push redoes a command: the edit is done already then.
class TLayoutUndoCommand final : public QUndoCommand {
 public:
  TLayoutUndoCommand(std::unique_ptr<TLayoutEdit> AEdit, const QString& AName, const void* AMergeKey)
      : QUndoCommand(AName), FEdit(std::move(AEdit)), FMergeKey(AMergeKey) {}
  void undo() override { FEdit->Undo(); }
  void redo() override {
    if (FPushed) {
      FEdit->Redo();
    }
    FPushed = true;
  }
  // QUndoStack calls mergeWith only for equal ids other than -1, so steps without a key stay
  // apart; all keyed steps share id 1, which is why mergeWith compares the keys.
  int id() const override { return FMergeKey ? 1 : -1; }
  bool mergeWith(const QUndoCommand* AOther) override {
    const auto* Other = static_cast<const TLayoutUndoCommand*>(AOther);
    if (Other->FMergeKey != FMergeKey) {
      return false;
    }
    FEdit->Append(*const_cast<TLayoutUndoCommand*>(Other)->FEdit);
    return true;
  }

 private:
  std::unique_ptr<TLayoutEdit> FEdit;
  const void* FMergeKey;
  bool FPushed = false;
};

}  // namespace

TLayoutUndo::TLayoutUndo(TArchiveProject& AProject) : FProject(AProject) {
  FMarked = FProject.ShouldSaveFile();
  QObject::connect(&FStack, &QUndoStack::indexChanged, &FStack, [this] { FollowStack(); });
  QObject::connect(&FStack, &QUndoStack::cleanChanged, &FStack, [this] { FollowStack(); });
  FProject.Layout().AddObserver(this);
}

// The signals are cut before clear, which would otherwise emit them and let FollowStack change the
// project's mark during teardown.
TLayoutUndo::~TLayoutUndo() {
  FProject.Layout().RemoveObserver(this);
  FStack.disconnect();
  FStack.clear();
}

void TLayoutUndo::LayoutAboutToBeReset() {
  // The steps name nodes of the layout going away.
  const bool Marked = FProject.ShouldSaveFile();
  // Clearing makes the stack clean, and its signals would unmark the project, so the mark read
  // beforehand is put back.
  FStack.clear();
  SetMark(Marked);
}

void TLayoutUndo::LayoutStateChanged(TLayoutState AState) {
  if (AState == lsShouldSaveFile && !FSetting && !FProject.ShouldSaveFile()) {
    // Set by hand because setClean emits nothing when the stack is already clean, and FollowStack
    // would then not run.
    FMarked = false;
    FStack.setClean();
  }
}

void TLayoutUndo::SetMark(bool AValue) {
  FMarked = AValue;
  FSetting = true;
  FProject.SetShouldSaveFile(AValue);
  FSetting = false;
}

// Must run before the stack moves. Were the project marked from outside at the clean state, an
// undo and a redo would return to that state and unmark it, although the outside change is still
// there.
void TLayoutUndo::NoteChangesOutside() {
  if (FProject.ShouldSaveFile() && !FMarked && FStack.isClean()) {
    FStack.resetClean();
  }
}

void TLayoutUndo::FollowStack() { SetMark(!FStack.isClean()); }

void TLayoutUndo::Record(const QString& AName, const std::function<void()>& AEdit, const void* AMergeKey) {
  TArchiveLayout& Layout = FProject.Layout();
  // The outer recording takes these changes, so AName and AMergeKey have no effect here.
  if (Layout.IsRecording()) {
    AEdit();
    return;
  }
  NoteChangesOutside();
  const bool MarkedBefore = FProject.ShouldSaveFile();
  auto Edit = std::make_unique<TLayoutEdit>(Layout);
  const auto Push = [&] {
    // The recording ends before Edit is moved into the command, as the layout was given its raw
    // pointer.
    Layout.EndEdit();
    if (Edit->IsEmpty()) {
      SetMark(MarkedBefore);  // nothing changed
    } else {
      FStack.push(new TLayoutUndoCommand(std::move(Edit), AName, AMergeKey));
      FollowStack();
    }
  };
  Layout.BeginEdit(Edit.get());
  try {
    AEdit();
  } catch (...) {
    Push();
    throw;
  }
  Push();
}

void TLayoutUndo::Undo() {
  NoteChangesOutside();
  FStack.undo();
}

void TLayoutUndo::Redo() {
  NoteChangesOutside();
  FStack.redo();
}

void RecordEdit(TLayoutUndo* AUndo, const QString& AName, const std::function<void()>& AEdit,
                const void* AMergeKey) {
  if (AUndo) {
    AUndo->Record(AName, AEdit, AMergeKey);
  } else {
    AEdit();
  }
}

QString NodesWords(const QList<TArchiveObject*>& ANodes) {
  // Both flags start true, so an empty list gives "0 files"; one file and one folder clear both
  // and give "2 items".
  bool AllFiles = true;
  bool AllFolders = true;
  for (const TArchiveObject* Node : ANodes) {
    AllFiles = AllFiles && Node->GetNodeType() == ntFile;
    AllFolders = AllFolders && Node->GetNodeType() == ntFolder;
  }
  const qsizetype Count = ANodes.size();
  const QString Kind = QLatin1String(AllFiles ? "file" : AllFolders ? "folder" : "item");
  return QStringLiteral("%1 %2%3").arg(Count).arg(Kind, Count == 1 ? QString() : QStringLiteral("s"));
}
