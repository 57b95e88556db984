/*
 * Turns the wanted names into a table of ranks and sorts the children of the input and output
 * nodes by it, within one layout update.
 */
#include "project/ModelOrderUnit.h"

#include <QHash>

void SortModels(TArchiveProject& AProject, const QStringList& AModelNamesInDesiredOrder) {
  TArchiveLayout& Layout = AProject.Layout();
  QHash<QString, int> Position;
  // Filled from the end so that a lower index overwrites a higher one: "A", "b", "a" leaves "a" at
  // 0.
  for (int I = static_cast<int>(AModelNamesInDesiredOrder.size()) - 1; I >= 0; --I) {
    Position.insert(AModelNamesInDesiredOrder[I].toCaseFolded(), I);  // the first of equal names
  }
  TLayoutUpdate Update(Layout);
  for (TArchiveObject* Category : {Layout.InputNode(), Layout.OutputNode()}) {
    if (Category) {
      Category->SortChildren([&Position](const TArchiveObject* A, const TArchiveObject* B) {
        return Position.value(A->Text().toCaseFolded(), -1) < Position.value(B->Text().toCaseFolded(), -1);
      });
    }
  }
  Layout.MarkChanged();
}

