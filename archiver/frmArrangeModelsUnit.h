// The arrange-models dialog: the models of "model" in a list the user orders by dragging one
// entry onto another (or with Ctrl+Up and Ctrl+Down), or alphabetically; OK hands the order to
// the core (SortModels), which orders "model" and "output" by it. "Help" and F1 show its help
// page. The list is the dialog's
// own working order of the nodes (no copy of their data); the tree changes only on OK.
#pragma once

#include "layout/ArchiveObjectUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>


class QPlainTextEdit;
class QPushButton;

// The entries of the list: nodes in the order the user sets, shown by their text.
class TModelEntriesModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  void SetNodes(const QList<const TArchiveObject*>& ANodes);
  const QList<const TArchiveObject*>& Nodes() const { return FNodes; }
  const TArchiveObject* Node(const QModelIndex& AIndex) const;
  // Entry AFrom takes the place of entry ATo; false when nothing moves.
  bool MoveEntry(int AFrom, int ATo);
  // Sorted by text, ignoring case (the order of equal texts kept).
  void Alphabetize();

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

 private:
  QList<const TArchiveObject*> FNodes;
};

// The list: an entry pressed and released on another moves there.
class TModelNamesView final : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  QPersistentModelIndex FItem;  // the entry pressed with the mouse
};

class TfrmArrangeModels : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmArrangeModels(TArchiveProject& AProject, QWidget* AParent = nullptr);

  // Fills the list with the children of AModelRoot (the "model" node), in their order.
  void GetModelData(const TArchiveObject* AModelRoot);
  // The entries' texts in their current order.
  QStringList ModelNames() const;
  void Alphabetize();
  // "OK": SortModels with the entries' order, then the dialog closes.
  void accept() override;

  TModelNamesView* lbModelNames = nullptr;
  QPlainTextEdit* memoDescription = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnAlphabetize = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void ShowDescription(const QModelIndex& AIndex);
  TArchiveProject& FProject;
  TModelEntriesModel FEntries;
};
