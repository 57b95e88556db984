// How a row of the editor panel's tree looks and where its parts are: the duplicate icon,
// the element's check box or radio button, the row text and the tint of the validity rules,
// all drawn by one delegate (no widget per row).
//
// Row coordinates start where the row's expand arrow starts, one indentation left of the
// item's own rectangle: the arrow takes 0 to 20, the duplicate icon of a repeatable row 20 to
// 36, the check control 20 wide from 40 on a repeatable row and from 20 on any other, and the
// text follows the check control.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

// The tree's indentation per level, which is also the width of the expand arrow's place.
constexpr int MetaDataRowIndent = 20;

// The two images of the duplicate icon (16 x 16): 0 the dark green plus (RGB 0, 128, 0),
// 1 the same plus in silver (RGB 192, 192, 192).
QPixmap AddButtonImage(int AIndex);

enum TRowPart { rpNone, rpDuplicateIcon, rpCheckControl };

class TMetaDataRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The X of APos in the row coordinates of the row whose item rectangle is AItemRect.
  static int RowX(const QRect& AItemRect, const QPoint& APos);
  // The duplicate icon is hit strictly between 20 and 36.
  static bool HitsDuplicateIcon(int ARowX) { return ARowX > 20 && ARowX < 36; }
  // Left edge of the check control in row coordinates.
  static int CheckControlLeft(bool ARepeatable) { return ARepeatable ? 40 : 20; }
  // The part of a row at APos (the duplicate icon only on repeatable rows).
  static TRowPart PartAt(const QRect& AItemRect, bool ARepeatable, const QPoint& APos);
  // The rectangles of the icon, the check control and the text in view coordinates.
  static QRect DuplicateIconRect(const QRect& AItemRect);
  static QRect CheckControlRect(const QRect& AItemRect, bool ARepeatable);
  static QRect TextRect(const QRect& AItemRect, bool ARepeatable);
  // The dot after a collapsed row's text (ATextWidth wide) that shows a marked row inside.
  static QRect MarkBelowRect(const QRect& AItemRect, bool ARepeatable, int ATextWidth);

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};
