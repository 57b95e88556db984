// Undo and redo of the layout's edits: one QUndoStack per document, each step one edit of the
// core recorded by the layout (layout/LayoutEditUnit). A window runs an edit through Record;
// the step's name is the entry's text ("Undo Move 2 files"). The project's changed mark
// follows the stack: clean at open and save, unchanged again when undone back to there. A
// change the stack does not hold (a command of the archive marks the project changed) makes
// the clean state one that undo no longer reaches. It watches the layout: a reset (open,
// new) empties the stack, and the project becoming unchanged (saved) makes the state clean.
#pragma once

#include "project/ArchiveProjectUnit.h"

#include <QString>
#include <QUndoStack>

#include <functional>

class TLayoutUndo final : private IArchiveLayoutObserver {
 public:
  explicit TLayoutUndo(TArchiveProject& AProject);
  // Frees the steps (and the nodes they keep) while the project is still there.
  ~TLayoutUndo();
  TLayoutUndo(const TLayoutUndo&) = delete;
  TLayoutUndo& operator=(const TLayoutUndo&) = delete;

  QUndoStack& Stack() { return FStack; }
  // Runs AEdit as one step named AName: what it changes in the layout (and what it records
  // beside it) is undone in one go. Nothing is pushed when nothing changed, and then the
  // changed mark stays as it was. Steps with the same AMergeKey (not nil) one after the other
  // become one (the keystrokes into one box). Inside another recorded edit AEdit simply runs,
  // as part of that one. A failure AEdit throws passes on, after what it changed so far
  // became a step.
  void Record(const QString& AName, const std::function<void()>& AEdit, const void* AMergeKey = nullptr);
  void Undo();
  void Redo();

 private:
  void LayoutAboutToBeReset() override;
  // Heard on the worker's thread too (a create marks the project changed): only the change
  // to unchanged, which a save makes on the window's thread, is followed at once.
  void LayoutStateChanged(TLayoutState AState) override;
  void SetMark(bool AValue);
  // The stack's clean state becomes unreachable when the project was marked changed by
  // something the stack does not hold.
  void NoteChangesOutside();
  void FollowStack();

  TArchiveProject& FProject;
  QUndoStack FStack;
  bool FMarked = false;   // the changed mark as the stack last set it
  bool FSetting = false;  // the stack is setting the mark
};

// Runs AEdit as a step of AUndo, or simply runs it without one.
void RecordEdit(TLayoutUndo* AUndo, const QString& AName, const std::function<void()>& AEdit,
                const void* AMergeKey = nullptr);

// "2 files", "1 folder", "3 items": what a step moves, for its name.
QString NodesWords(const QList<TArchiveObject*>& ANodes);
