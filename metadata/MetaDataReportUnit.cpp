#include "MetaDataReportUnit.h"

#include <QStringList>

int ElementDepth(const TCustomMetaDataItem& AItem) {
  int Depth = 0;
  for (const TCustomMetaDataItem* Up = AItem.ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
    ++Depth;
  }
  return Depth;
}

QString ElementTagPath(const TCustomMetaDataItem& AItem) {
  QStringList Parts;
  for (const TCustomMetaDataItem* Item = &AItem; Item != nullptr; Item = Item->ParentItem()) {
    QString Part = Item->ShortName();
    if (const TCustomMetaDataItem* Parent = Item->ParentItem()) {
      int Position = 0;
      int Count = 0;
      for (int I = 0; I < Parent->ChildCount(); ++I) {
        const TCustomMetaDataItem* Sibling = Parent->Child(I);
        if (Sibling->ShortName() == Item->ShortName()) {
          ++Count;
          if (Sibling == Item) {
            Position = Count;
          }
        }
      }
      if (Count > 1) {
        Part += QStringLiteral("[%1]").arg(Position);
      }
    }
    Parts.prepend(Part);
  }
  return Parts.join(u'/');
}

QString EscapeLineText(const QString& AText) {
  QString Result;
  Result.reserve(AText.size());
  for (const QChar C : AText) {
    switch (C.unicode()) {
      case u'\\':
        Result += QLatin1String("\\\\");
        break;
      case u'\t':
        Result += QLatin1String("\\t");
        break;
      case u'\r':
        Result += QLatin1String("\\r");
        break;
      case u'\n':
        Result += QLatin1String("\\n");
        break;
      default:
        Result += C;
    }
  }
  return Result;
}

QString ElementTreeLine(const TCustomMetaDataItem& AItem) {
  return QString(2 * ElementDepth(AItem), u' ') + AItem.ID() + u'\t' + AItem.ShortName() + u'\t' +
         (AItem.FullUsed() ? QStringLiteral("used") : QStringLiteral("unused")) + u'\t' +
         EscapeLineText(AItem.GetStringContent());
}
