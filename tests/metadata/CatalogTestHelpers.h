// Helpers for tests on catalog trees: find elements by a path of tags, count elements.
#pragma once

#include "CatalogBuilderUnit.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The element reached from AFrom by the tags of APath ("idinfo/citation/citeinfo"), taking
// at each step the first child of that tag, or the N-th with "tag[N]" (from 1); null when
// there is none.
inline TCustomMetaDataItem* FindItem(TCustomMetaDataItem* AFrom, const QString& APath) {
  TCustomMetaDataItem* Item = AFrom;
  for (const QString& Step : APath.split(u'/', Qt::SkipEmptyParts)) {
    QString Tag = Step;
    int Wanted = 1;
    if (const int Open = Step.indexOf(u'['); Open > 0) {
      Tag = Step.left(Open);
      Wanted = Step.mid(Open + 1).chopped(1).toInt();
    }
    TCustomMetaDataItem* Next = nullptr;
    for (int I = 0, Seen = 0; Item && I < Item->ChildCount() && !Next; ++I) {
      if (Item->Child(I)->ShortName() == Tag && ++Seen == Wanted) {
        Next = Item->Child(I);
      }
    }
    Item = Next;
  }
  return Item;
}

// The class of the value panel that shows an element of AKind.
inline QString PanelClassOf(TMetaDataItemKind AKind) {
  static const char* const Classes[] = {"TframeCustomMetaData", "TframeTextMetaData", "TframeNumeric",
                                        "TframeIntegerMetaData", "TframeChoice", "TframeChoicePlus",
                                        "TframeChoicePlusDate", "TframeChoicePlusTime", "TframeDate",
                                        "TframeTime", "TframeExtent", "TframePolygon"};
  return QString::fromLatin1(Classes[AKind]);
}

// Elements of the subtree (AItem included).
inline int CountItems(const TCustomMetaDataItem* AItem) {
  int Count = 1;
  for (int I = 0; I < AItem->ChildCount(); ++I) {
    Count += CountItems(AItem->Child(I));
  }
  return Count;
}

// A record over the program's catalog with a fresh default tree.
struct TCatalogRecord {
  TMetaDataRecord Record{CsdgmCatalogRootBuilder()};
  TCatalogRecord() { Record.BuildTree(); }
  TCustomMetaDataItem* Root() const { return Record.RootItem(); }
  TCustomMetaDataItem* At(const QString& APath) const {
    TCustomMetaDataItem* Item = FindItem(Root(), APath);
    EXPECT_NE(Item, nullptr) << APath.toStdString();
    return Item;
  }
  // Reads a record from bytes (the tree is built fresh first).
  void Open(const QByteArray& AXml) {
    QString Error;
    ASSERT_TRUE(Record.OpenBytes(AXml, QStringLiteral("test.xml"), Error)) << Error.toStdString();
  }
};
