/*
 * Joins two successive edits of one value, so that they can be undone as one.
 */
#include "MetaDataEditUnit.h"

#include <iterator>
#include <utility>

void TMetaDataEdit::Merge(TMetaDataEdit& ALater) {
  After = std::move(ALater.After);
  // Steps own detached copies through unique pointers, so they are moved, keeping their order.
  Steps.insert(Steps.end(), std::make_move_iterator(ALater.Steps.begin()), std::make_move_iterator(ALater.Steps.end()));
  ALater.Steps.clear();
  Changed = Changed || ALater.Changed;
}
