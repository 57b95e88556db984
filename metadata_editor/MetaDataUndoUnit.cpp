/*
 * Takes one noted edit back and does it again through the record, calling the optional hook around
 * each step. QUndoStack calls redo as it takes a command in, so the first redo only sets FPushed
 * and the edit is not made twice. Merging folds a later edit into the edit held here.
 */
#include "MetaDataUndoUnit.h"

namespace {

// The id of the commands that may merge (the value edits).
constexpr int ValueEditId = 1;

}  // namespace

TMetaDataEditCommand::TMetaDataEditCommand(TMetaDataRecord& ARecord, std::unique_ptr<TMetaDataEdit> AEdit,
                                           const QString& AText, const void* AMergeKey,
                                           std::function<void(bool ABefore)> AAround)
    : QUndoCommand(AText), FRecord(ARecord), FEdit(std::move(AEdit)), FMergeKey(AMergeKey), FAround(std::move(AAround)) {}

void TMetaDataEditCommand::undo() {
  if (FAround) {
    FAround(true);
  }
  FRecord.UndoEdit(*FEdit);
  if (FAround) {
    FAround(false);
  }
}

void TMetaDataEditCommand::redo() {
  if (!FPushed) {
    FPushed = true;  // pushed after the edit was made
    return;
  }
  if (FAround) {
    FAround(true);
  }
  FRecord.RedoEdit(*FEdit);
  if (FAround) {
    FAround(false);
  }
}

// QUndoStack tries mergeWith only for equal ids other than -1, so an edit without a key or value
// item stays a step of its own.
int TMetaDataEditCommand::id() const { return FMergeKey != nullptr && FEdit->ValueItem != nullptr ? ValueEditId : -1; }

bool TMetaDataEditCommand::mergeWith(const QUndoCommand* AOther) {
  const auto* Other = dynamic_cast<const TMetaDataEditCommand*>(AOther);
  if (Other == nullptr || Other->FMergeKey != FMergeKey || Other->FEdit->ValueItem != FEdit->ValueItem ||
      Other->FEdit->OtherContent || FEdit->OtherContent) {
    return false;
  }
  FEdit->Merge(*Other->FEdit);
  return true;
}
