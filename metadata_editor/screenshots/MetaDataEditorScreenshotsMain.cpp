// Renders the metadata editor panel with a record open and the search window to PNG files:
// the pictures of docs/screenshots (scripts/screenshots-metadata-editor.sh runs it).
//
//   metadata_editor_screenshots OUTDIR [--record FILE.xml]... [--use PATH]... [--size WxH]
//
// Without --record the sample records of ../shared/samples/metadata are tried. Of the
// records given, the first that has a stretch of rows with a red, a blue and a yellow tint
// within one screen, once the used rows are expanded (and, failing that, once the rows with
// nothing tinted below them are collapsed), is shown scrolled to that stretch, an untinted
// row of it that holds a value selected so that its value panel shows on the right. Files:
// frameMetaDataEditor.png, frameMetaDataEditor_search.png (the panel after the search window
// found "abstract" by long name) and frmSearch.png (the search window).
#include "MetaDataTreeModelUnit.h"
#include "frameMetaDataEditorUnit.h"
#include "frmSearchUnit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>

namespace {

// Red, blue and yellow: the three tints of the validity rules.
int TintBit(int AMark) {
  switch (static_cast<TValidityMark>(AMark)) {
    case vmInvalidValue:
    case vmConflictingAlternatives:
      return 1;
    case vmMissingValue:
      return 2;
    case vmNoAlternativeChosen:
      return 4;
    case vmNone:
      break;
  }
  return 0;
}

// The first shown row of a stretch of ARows rows in which all three tints show, or an
// invalid index.
QModelIndex StretchWithAllTints(QTreeView& ATree, int ARows) {
  std::vector<QModelIndex> Shown;
  for (QModelIndex Row = ATree.model()->index(0, 0); Row.isValid(); Row = ATree.indexBelow(Row)) {
    Shown.push_back(Row);
  }
  const auto Bit = [](const QModelIndex& ARow) {
    return TintBit(ARow.data(TMetaDataTreeModel::ValidityRole).toInt());
  };
  for (size_t First = 0; First < Shown.size(); ++First) {
    if (Bit(Shown[First]) == 0) {
      continue;  // a stretch starts at a tinted row
    }
    int Seen = 0;
    for (size_t I = First; I < Shown.size() && I < First + static_cast<size_t>(ARows); ++I) {
      Seen |= Bit(Shown[I]);
    }
    if (Seen == 7) {
      // Start a few rows above, so that the stretch has its context.
      return Shown[First >= 3 ? First - 3 : 0];
    }
  }
  return QModelIndex();
}

// Collapses every row below which no row is tinted, as one folds away the finished
// sections to look at the rest; answers whether ARow or a row below it is tinted.
bool CollapseUntinted(QTreeView& ATree, const QModelIndex& ARow) {
  bool Tinted = TintBit(ARow.data(TMetaDataTreeModel::ValidityRole).toInt()) != 0;
  bool Below = false;
  const QAbstractItemModel* Model = ATree.model();
  for (int I = 0; I < Model->rowCount(ARow); ++I) {
    Below = CollapseUntinted(ATree, Model->index(I, 0, ARow)) || Below;
  }
  if (!Below && ARow.parent().isValid()) {
    ATree.collapse(ARow);
  }
  return Tinted || Below;
}

// The element reached from the root by a path of tags ("idinfo/spdom/dsgpoly"), taking the
// first child of each tag; null when there is none.
TCustomMetaDataItem* FindByTags(TCustomMetaDataItem* ARoot, const QString& APath) {
  TCustomMetaDataItem* Item = ARoot;
  for (const QString& Tag : APath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    TCustomMetaDataItem* Next = nullptr;
    for (int I = 0; Item != nullptr && I < Item->ChildCount() && Next == nullptr; ++I) {
      if (Item->Child(I)->ShortName() == Tag) {
        Next = Item->Child(I);
      }
    }
    Item = Next;
  }
  return Item;
}

bool Save(QWidget& AWidget, const QString& AFile) {
  if (!AWidget.grab().save(AFile)) {
    std::fprintf(stderr, "error: cannot write %s\n", qPrintable(AFile));
    return false;
  }
  std::printf("%s\n", qPrintable(AFile));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("folder of the pictures"));
  Parser.addOption({QStringLiteral("record"), QStringLiteral("metadata record to show (repeatable)"),
                    QStringLiteral("FILE")});
  Parser.addOption({QStringLiteral("use"),
                    QStringLiteral("switch on the element at this path of tags after opening, as a user "
                                   "starting to fill it in would (repeatable)"),
                    QStringLiteral("PATH")});
  Parser.addOption({QStringLiteral("size"), QStringLiteral("panel size, e.g. 1000x760"), QStringLiteral("WxH")});
  Parser.addHelpOption();
  Parser.process(App);
  if (Parser.positionalArguments().size() != 1) {
    Parser.showHelp(2);
  }
  const QString OutDir = Parser.positionalArguments().first();
  QDir().mkpath(OutDir);
  QStringList Records = Parser.values(QStringLiteral("record"));
  if (Records.isEmpty()) {
    const QDir Samples(QStringLiteral(RAVELSTOW_SOURCE_DIR "/../shared/samples/metadata"));
    for (const QString& Name : Samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
      Records << Samples.filePath(Name);
    }
  }
  if (Records.isEmpty()) {
    std::fprintf(stderr, "error: no record to show (name one with --record)\n");
    return 1;
  }
  QSize Size(1000, 760);
  if (Parser.isSet(QStringLiteral("size"))) {
    const QStringList Parts = Parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (Parts.size() != 2 || Parts[0].toInt() <= 0 || Parts[1].toInt() <= 0) {
      std::fprintf(stderr, "error: a size is WIDTHxHEIGHT\n");
      return 2;
    }
    Size = QSize(Parts[0].toInt(), Parts[1].toInt());
  }

  TframeMetaDataEditor Panel;
  Panel.setWindowTitle(QStringLiteral("Metadata editor"));
  Panel.resize(Size);
  Panel.spl1->setSizes({Size.width() * 11 / 20, Size.width() * 9 / 20});
  Panel.show();
  QApplication::processEvents();
  const int RowsShown = Panel.tvMetaData->viewport()->height() / std::max(1, Panel.tvMetaData->sizeHintForRow(0));

  QString Shown;
  QModelIndex Top;
  for (const QString& Record : Records) {
    QString Error;
    if (!Panel.OpenFile(Record, Error)) {
      std::fprintf(stderr, "note: %s: %s\n", qPrintable(Record), qPrintable(Error));
      continue;
    }
    for (const QString& Path : Parser.values(QStringLiteral("use"))) {
      if (TCustomMetaDataItem* Item = FindByTags(Panel.RootItem(), Path)) {
        Panel.Model().SetItemUsed(Item, true);
        Panel.tvMetaData->expand(Panel.IndexOf(Item));
      } else {
        std::fprintf(stderr, "note: %s has no element %s\n", qPrintable(Record), qPrintable(Path));
      }
    }
    Top = StretchWithAllTints(*Panel.tvMetaData, RowsShown - 4);
    if (!Top.isValid()) {
      CollapseUntinted(*Panel.tvMetaData, Panel.tvMetaData->model()->index(0, 0));
      Top = StretchWithAllTints(*Panel.tvMetaData, RowsShown - 4);
    }

    if (!Top.isValid()) {
      CollapseUntinted(*Panel.tvMetaData, Panel.tvMetaData->model()->index(0, 0));
      Top = StretchWithAllTints(*Panel.tvMetaData, RowsShown - 4);
    }

    if (Top.isValid()) {
      Shown = Record;
      break;
    }
  }
  if (Shown.isEmpty()) {
    std::fprintf(stderr, "error: no record has a red, a blue and a yellow row within %d rows\n", RowsShown);
    return 1;
  }
  std::printf("record: %s\n", qPrintable(QFileInfo(Shown).fileName()));
  Panel.setWindowTitle(QStringLiteral("Metadata editor - ") + QFileInfo(Shown).fileName());
  Panel.tvMetaData->scrollTo(Top, QAbstractItemView::PositionAtTop);
  Panel.tvMetaData->verticalScrollBar()->setValue(Panel.tvMetaData->verticalScrollBar()->value());
  // Select an untinted row of the stretch that holds a value, so that its value panel
  // shows something of the record.
  QModelIndex Selected;
  QModelIndex Row = Top;
  for (int I = 0; I < RowsShown - 2 && Row.isValid(); ++I, Row = Panel.tvMetaData->indexBelow(Row)) {
    const TCustomMetaDataItem* Item = TMetaDataTreeModel::ItemOf(Row);
    if (Row.data(TMetaDataTreeModel::ValidityRole).toInt() == vmNone && Item->FullUsed() &&
        !Item->GetStringContent().isEmpty()) {
      Selected = Row;
      break;
    }
  }
  if (Selected.isValid()) {
    Panel.tvMetaData->selectionModel()->select(Selected, QItemSelectionModel::ClearAndSelect);
  }
  Panel.tvMetaData->scrollTo(Top, QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  bool Ok = Save(Panel, OutDir + QStringLiteral("/frameMetaDataEditor.png"));

  // A search by long name for "abstract", as a user would type it.
  TfrmSearch* Search = TfrmSearch::Instance(&Panel);
  Search->edFindWhat->setText(QStringLiteral("abstract"));
  Search->cbValue->setChecked(false);
  Search->cbLongName->setChecked(true);
  Search->show();
  QApplication::processEvents();
  Panel.tvMetaData->selectionModel()->clear();
  Search->btnFindForward->click();
  QApplication::processEvents();
  Ok = Save(*Search, OutDir + QStringLiteral("/frmSearch.png")) && Ok;
  Ok = Save(Panel, OutDir + QStringLiteral("/frameMetaDataEditor_search.png")) && Ok;
  return Ok ? 0 : 1;
}
