/*
 * Draws a tree row and works out where its parts lie. The static rectangle functions all start
 * from the item's rectangle, and PartAt tests a mouse position against the same offsets, so what
 * is drawn and what is hit have to change together. The paint method works in layers: the style's
 * background, the duplicate icon, the check control, the text, the dot and last the tint. The
 * sizeHint method adds up the same widths, so a column sized by it has room for the whole text and
 * the dot.
 */
#include "MetaDataRowDelegateUnit.h"

#include "MetaDataTreeModelUnit.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>

namespace {

constexpr int IconSize = 16;
constexpr int CheckControlWidth = 20;
constexpr int TextGap = 4;
// Row tints are drawn at this opacity over what the row has drawn.
constexpr double TintOpacity = 0.2;
// The mark beside a collapsed row that hides a marked row: a dot after its text.
constexpr int MarkBelowSize = 8;
// 8 + 2 * 4 = 16 pixels, the dot with a gap on either side.
constexpr int MarkBelowRoom = MarkBelowSize + 2 * TextGap;

}  // namespace

// Two bars of 4 by 12 and 12 by 4 cross in the middle of the image, leaving a transparent margin
// of 2 pixels. Any index other than 0 gives the silver one.
QPixmap AddButtonImage(int AIndex) {
  QPixmap Image(IconSize, IconSize);
  Image.fill(Qt::transparent);
  QPainter Painter(&Image);
  const QColor Colour = AIndex == 0 ? QColor(0, 128, 0) : QColor(192, 192, 192);
  Painter.fillRect(QRect(6, 2, 4, 12), Colour);
  Painter.fillRect(QRect(2, 6, 12, 4), Colour);
  return Image;
}

// With an item rectangle starting at 60, the row starts at 40, so a position at 85 gives 45, which
// lies in the check control of a repeatable row (40 to 59).
int TMetaDataRowDelegate::RowX(const QRect& AItemRect, const QPoint& APos) {
  return APos.x() - (AItemRect.left() - MetaDataRowIndent);
}

// Only the horizontal position is tested, so the caller must pass a point that is on this row. On
// a repeatable row the gap from 36 to 39 belongs to no part.
TRowPart TMetaDataRowDelegate::PartAt(const QRect& AItemRect, bool ARepeatable, const QPoint& APos) {
  const int X = RowX(AItemRect, APos);
  if (ARepeatable && HitsDuplicateIcon(X)) {
    return rpDuplicateIcon;
  }
  const int Left = CheckControlLeft(ARepeatable);
  if (X >= Left && X < Left + CheckControlWidth) {
    return rpCheckControl;
  }
  return rpNone;
}

QRect TMetaDataRowDelegate::DuplicateIconRect(const QRect& AItemRect) {
  // The 20 is the icon's place in row coordinates and has to agree with HitsDuplicateIcon.
  const int Left = AItemRect.left() - MetaDataRowIndent + 20;
  return QRect(Left, AItemRect.top() + (AItemRect.height() - IconSize) / 2, IconSize, IconSize);
}

QRect TMetaDataRowDelegate::CheckControlRect(const QRect& AItemRect, bool ARepeatable) {
  const int Left = AItemRect.left() - MetaDataRowIndent + CheckControlLeft(ARepeatable);
  return QRect(Left, AItemRect.top(), CheckControlWidth, AItemRect.height());
}

// ATextWidth has to be the width of the text as drawn, after any shortening; with the full width
// the dot would land too far right.
QRect TMetaDataRowDelegate::MarkBelowRect(const QRect& AItemRect, bool ARepeatable, int ATextWidth) {
  const QRect Text = TextRect(AItemRect, ARepeatable);
  return QRect(Text.left() + ATextWidth + TextGap, Text.top() + (Text.height() - MarkBelowSize) / 2, MarkBelowSize,
               MarkBelowSize);
}

QRect TMetaDataRowDelegate::TextRect(const QRect& AItemRect, bool ARepeatable) {
  // QRect::right() is the last pixel inside, hence the + 1. For an item at 60 that is not
  // repeatable the control covers 60 to 79 and the text starts at 84. A column too narrow for any
  // text gives a width of 0, not a negative one.
  const int Left = CheckControlRect(AItemRect, ARepeatable).right() + 1 + TextGap;
  return QRect(Left, AItemRect.top(), std::max(0, AItemRect.right() + 1 - Left), AItemRect.height());
}

void TMetaDataRowDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                 const QModelIndex& AIndex) const {
  // The option passed in is const, so a copy is filled with the model's text, font and check state
  // and then changed.
  QStyleOptionViewItem Option(AOption);
  initStyleOption(&Option, AIndex);
  const QWidget* Widget = Option.widget;
  QStyle* Style = Widget != nullptr ? Widget->style() : QApplication::style();
  const bool Repeatable = AIndex.data(TMetaDataTreeModel::RepeatableRole).toBool();

  // The row's background, selection and focus, without the text and the model's check mark
  // (both are placed below).
  QString Text = Option.text;
  Option.text.clear();
  Option.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  Style->drawControl(QStyle::CE_ItemViewItem, &Option, APainter, Widget);

  if (Repeatable) {
    APainter->drawPixmap(DuplicateIconRect(Option.rect), AddButtonImage(0));
  }

  QStyleOptionButton Check;
  const bool Radio = AIndex.data(TMetaDataTreeModel::CheckTypeRole).toInt() == ctRadioButton;
  // Radio buttons and check boxes can differ in size from style to style, so the indicator is
  // measured and then centred in its 20 pixel slot.
  const QStyle::PixelMetric Width = Radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth;
  const QStyle::PixelMetric Height = Radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight;
  const QSize Indicator(Style->pixelMetric(Width, nullptr, Widget), Style->pixelMetric(Height, nullptr, Widget));
  const QRect Slot = CheckControlRect(Option.rect, Repeatable);
  Check.rect = QRect(Slot.left() + (Slot.width() - Indicator.width()) / 2,
                     Slot.top() + (Slot.height() - Indicator.height()) / 2, Indicator.width(), Indicator.height());
  Check.palette = Option.palette;
  Check.state = QStyle::State_Active;
  if (AIndex.data(TMetaDataTreeModel::CheckEnabledRole).toBool()) {
    Check.state |= QStyle::State_Enabled;
  }
  // The control is either on or off; there is no partly checked state.
  Check.state |= AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  Style->drawPrimitive(Radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &Check, APainter,
                       Widget);

  // The leading spaces of the row text make room for the check control where the text is
  // drawn from the row's start; here the text is placed after it.
  QRect TextArea = TextRect(Option.rect, Repeatable);
  // A collapsed row shows that a row it hides is marked, as editors show errors in folded
  // code.
  const auto* Tree = qobject_cast<const QTreeView*>(Widget);
  const TValidityMark Below = static_cast<TValidityMark>(AIndex.data(TMetaDataTreeModel::MarkBelowRole).toInt());
  const bool ShowBelow = Below != vmNone && Tree != nullptr && !Tree->isExpanded(AIndex);
  if (ShowBelow) {
    // The room for the dot is taken off before the text is shortened. The shortened text then ends
    // at least 16 pixels before the row's right edge, and the dot, 4 pixels after it and 8 wide,
    // still fits.
    TextArea.setWidth(std::max(0, TextArea.width() - MarkBelowRoom));
  }
  const QString Shown = Option.fontMetrics.elidedText(Text.trimmed(), Qt::ElideRight, TextArea.width());
  const bool Selected = (Option.state & QStyle::State_Selected) != 0;
  const QPalette::ColorGroup Group = (Option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  APainter->save();
  APainter->setFont(Option.font);
  // The style drew the row without its text, so the colours for selected and disabled rows are
  // chosen here.
  APainter->setPen(Option.palette.color(Group, Selected ? QPalette::HighlightedText : QPalette::Text));
  APainter->drawText(TextArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Shown);
  APainter->restore();
  if (ShowBelow) {
    const QRect Dot = MarkBelowRect(Option.rect, Repeatable, Option.fontMetrics.horizontalAdvance(Shown));
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(TMetaDataTreeModel::TintColour(Below));
    APainter->drawEllipse(Dot);
    APainter->restore();
  }

  // The tint of the validity rules over everything the row has drawn, square corners.
  const QColor Tint = TMetaDataTreeModel::TintColour(
      static_cast<TValidityMark>(AIndex.data(TMetaDataTreeModel::ValidityRole).toInt()));
  if (Tint.isValid()) {
    // Without save and restore the low opacity would carry over to whatever the painter draws
    // next.
    APainter->save();
    APainter->setOpacity(TintOpacity);
    APainter->fillRect(Option.rect, Tint);
    APainter->restore();
  }
}

QSize TMetaDataRowDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QStyleOptionViewItem Option(AOption);
  initStyleOption(&Option, AIndex);
  const bool Repeatable = AIndex.data(TMetaDataTreeModel::RepeatableRole).toBool();
  // Measured from the item's rectangle, not from the row's start, hence the subtraction: 40 + 20 +
  // 4 - 20 = 44 for a repeatable row and 24 for any other, matching TextRect.
  const int TextLeft = CheckControlLeft(Repeatable) + CheckControlWidth + TextGap - MetaDataRowIndent;
  // Room for the mark of a collapsed row that hides a marked row.
  const int Width = TextLeft + Option.fontMetrics.horizontalAdvance(Option.text.trimmed()) + TextGap + MarkBelowRoom;
  return QSize(Width, std::max(CheckControlWidth, Option.fontMetrics.height() + 6));
}
