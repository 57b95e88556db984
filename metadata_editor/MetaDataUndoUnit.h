// The undo commands of a metadata record: each holds one edit the record noted
// (TMetaDataEdit) and takes it back and does it again through the record (UndoEdit,
// RedoEdit). The editor panel keeps them on its undo stack, one stack per record.
#pragma once

#include "MetaDataRecordUnit.h"

#include <QUndoCommand>

#include <functional>
#include <memory>

class TMetaDataEditCommand : public QUndoCommand {
 public:
  // AAround is called before (true) and after (false) the command is taken back or done
  // again (not when it is first pushed: the edit is done already). Edits of one value with
  // the same AMergeKey (keystrokes into one box) merge into one command; null never merges.
  TMetaDataEditCommand(TMetaDataRecord& ARecord, std::unique_ptr<TMetaDataEdit> AEdit, const QString& AText,
                       const void* AMergeKey, std::function<void(bool ABefore)> AAround);

  void undo() override;
  void redo() override;
  int id() const override;
  bool mergeWith(const QUndoCommand* AOther) override;

 private:
  TMetaDataRecord& FRecord;
  std::unique_ptr<TMetaDataEdit> FEdit;
  const void* FMergeKey;
  std::function<void(bool ABefore)> FAround;
  bool FPushed = false;
};
