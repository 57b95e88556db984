/*
 * Tints controls, converts numbers to and from the user's locale, and implements the number box
 * and the wrapping radio button. The tint is a child widget made at first need and then shown or
 * hidden, so its own state answers IsTinted. The number box parses typed text only when the entry
 * ends; the text then becomes the value or gives way to ShownText. In the radio button TextRect
 * does the wrapping, and the sizes and the painting are built on it.
 */
#include "ValuePanelSupportUnit.h"

#include "CsdgmValuesUnit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The red layer over a control; a child of the control, on top of its own children.
class TTintOverlay : public QWidget {
 public:
  explicit TTintOverlay(QWidget* AControl) : QWidget(AControl) {
    setObjectName(QStringLiteral("invalidTint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(AControl->rect());
    AControl->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    // A child added later would lie above the tint, so the tint is raised again then, not only
    // fitted on a resize. The result is false so that the control still gets its event.
    if (AWatched == parentWidget() && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::ChildAdded)) {
      setGeometry(parentWidget()->rect());
      raise();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    Painter.fillRect(rect(), InvalidTintColor());
  }
};

TTintOverlay* OverlayOf(const QWidget* AControl) {
  // Only direct children count, otherwise the tint of a control nested in AControl would be taken
  // for its own.
  return AControl->findChild<TTintOverlay*>(QStringLiteral("invalidTint"), Qt::FindDirectChildrenOnly);
}

}  // namespace

void SetTinted(QWidget* AControl, bool ATinted) {
  TTintOverlay* Overlay = OverlayOf(AControl);
  if (ATinted) {
    if (Overlay == nullptr) {
      Overlay = new TTintOverlay(AControl);
    }
    Overlay->setGeometry(AControl->rect());
    Overlay->raise();
    Overlay->show();
  } else if (Overlay != nullptr) {
    Overlay->hide();
  }
}

bool IsTinted(const QWidget* AControl) {
  const TTintOverlay* Overlay = OverlayOf(AControl);
  // Asks isHidden and not isVisible, which would also be false while the panel around the control
  // is not on the screen.
  return Overlay != nullptr && !Overlay->isHidden();
}

void AddValueControl(QBoxLayout* ALayout, QWidget* AControl, int AMaximumWidth, int AStretch) {
  AControl->setMaximumWidth(AMaximumWidth);
  auto* Row = new QHBoxLayout;
  Row->setContentsMargins(0, 0, 0, 0);
  // The control has the whole stretch and takes the width up to its maximum; the empty stretch
  // after it takes what is left, which keeps the control on the left.
  Row->addWidget(AControl, 1);
  Row->addStretch(0);
  ALayout->addLayout(Row, AStretch);
}

QString LocaleNumberText(double AValue) {
  QString Text = FormatCsdgmNumber(AValue);
  const QLocale Locale;
  if (Locale.decimalPoint() != QLatin1String(".")) {
    Text.replace(QLatin1Char('.'), Locale.decimalPoint());
  }
  if (Locale.negativeSign() != QLatin1String("-")) {
    Text.replace(QLatin1Char('-'), Locale.negativeSign());
  }
  return Text;
}

// The user's locale is tried first, then the C locale. With a decimal comma, "1,5" and "1.5" both
// give 1.5, and because group separators are rejected "1.500" gives 1.5 and not 1500.
std::optional<double> ParseLocaleNumber(const QString& AText) {
  const QString Text = AText.trimmed();
  if (Text.isEmpty()) {
    return std::nullopt;
  }
  QLocale Locale;
  Locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool Ok = false;
  double Value = Locale.toDouble(Text, &Ok);
  if (!Ok) {
    QLocale C = QLocale::c();
    C.setNumberOptions(QLocale::RejectGroupSeparator);
    Value = C.toDouble(Text, &Ok);
  }
  // The conversion also accepts words such as "inf" and "nan", which are no values to keep.
  if (!Ok || !std::isfinite(Value)) {
    return std::nullopt;
  }
  return Value;
}

std::optional<int> ParseWholeNumber(const QString& AText) {
  const QString Text = AText.trimmed();
  qsizetype Start = Text.startsWith(u'-') || Text.startsWith(u'+') ? 1 : 0;
  // True for an empty text and for a sign standing alone.
  if (Start == Text.size()) {
    return std::nullopt;
  }
  for (qsizetype I = Start; I < Text.size(); ++I) {
    if (Text[I] < u'0' || Text[I] > u'9') {
      return std::nullopt;
    }
  }
  bool Ok = false;
  // Still fails for digits beyond the int range: "2147483648" gives none, not a wrapped number.
  const int Value = Text.toInt(&Ok);
  return Ok ? std::optional<int>(Value) : std::nullopt;
}

// Gives 2 for 2.5 and 4 for 3.5. The limits are checked before the cast, which is undefined for a
// value outside int; the lowest result is -2147483647, one above the smallest int.
int RoundHalfEven(double AValue) {
  if (!(AValue > -2147483647.0)) {  // also NaN
    return -2147483647;
  }
  if (AValue > 2147483647.0) {
    return 2147483647;
  }
  // The default rounding mode sends halves to the even neighbour.
  return static_cast<int>(std::nearbyint(AValue));
}

// ---------------------------------------------------------------------------------------
// TNumberBox

TNumberBox::TNumberBox(QWidget* AParent) : QLineEdit(AParent) {
  // textEdited comes only from the user's typing, not from setText, so filling the box does not
  // count as an edit.
  connect(this, &QLineEdit::textEdited, this, [this] { FEdited = true; });
  connect(this, &QLineEdit::editingFinished, this, &TNumberBox::EditingFinished);
  setText(ShownText());
}

void TNumberBox::SetValue(double AValue) {
  FValue = AValue;
  FRawText.reset();
  // A text that already reads as the value stays as typed (and keeps the cursor).
  const std::optional<double> Shown = ParseLocaleNumber(text());
  // With "1.50" in the box and AValue 1.5 the text is left alone.
  if (!Shown || *Shown != AValue) {
    setText(ShownText());
    setCursorPosition(0);  // a long number shows its first digits
  }
}

void TNumberBox::ShowText(const QString& AText) {
  FRawText = AText;
  setText(AText);
  setCursorPosition(0);
}

QString TNumberBox::ShownText() const {
  if (FRawText) {
    return *FRawText;
  }
  return LocaleNumberText(FValue);
}

void TNumberBox::keyPressEvent(QKeyEvent* AEvent) {
  // Without an edit to take back the key goes to QLineEdit.
  if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && FEdited) {
    FEdited = false;
    setText(ShownText());
    AEvent->accept();
    return;
  }
  QLineEdit::keyPressEvent(AEvent);
}

void TNumberBox::EditingFinished() {
  if (!FEdited) {
    return;
  }
  // Cleared before anything else, so that a further editingFinished, as when the box loses focus
  // after Enter, does not report the same entry again.
  FEdited = false;
  const std::optional<double> Typed = ParseLocaleNumber(text());
  if (!Typed) {
    setText(ShownText());  // refused: the value (or kept text) shown before
    return;
  }
  double Value = *Typed;
  if (FInteger) {
    Value = RoundHalfEven(Value);
  }
  FValue = Value;
  FRawText.reset();
  setText(ShownText());
  // Sent last, when Value and the text already agree, so a receiver can read or refill the box.
  emit ValueEdited(Value);
}

// ---------------------------------------------------------------------------------------
// TWrappingRadioButton

TWrappingRadioButton::TWrappingRadioButton(const QString& AText, QWidget* AParent) : QRadioButton(AText, AParent) {
  QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  Policy.setHeightForWidth(true);
  setSizePolicy(Policy);
}

QRect TWrappingRadioButton::IndicatorRect() const {
  QStyleOptionButton Option;
  initStyleOption(&Option);
  return style()->subElementRect(QStyle::SE_RadioButtonIndicator, &Option, this);
}

int TWrappingRadioButton::TextLeft() const {
  const int Spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
  return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) + Spacing + 2;
}

QRect TWrappingRadioButton::TextRect(int AWidth) const {
  // The text keeps 2 pixels free on the right: with TextLeft 22, a button 100 wide leaves 76. At
  // least 1 remains in a very narrow button. The height of 100000 below is only room for the
  // wrapped lines.
  const int Width = std::max(AWidth - TextLeft() - 2, 1);
  const QRect Bounds = fontMetrics().boundingRect(QRect(0, 0, Width, 100000), Qt::TextWordWrap, text());
  const int Height = std::max(Bounds.height(), style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, this));
  return QRect(TextLeft(), 2, Width, Height);
}

QSize TWrappingRadioButton::sizeHint() const {
  // Of the 4 extra pixels TextRect takes 2 back, which leaves the text its full advance and 2 to
  // spare, so it need not wrap at this width.
  const int Width = TextLeft() + fontMetrics().horizontalAdvance(text()) + 4;
  return QSize(Width, heightForWidth(Width));
}

// The longest single word sets the width, since wrapping breaks the text only between words.
QSize TWrappingRadioButton::minimumSizeHint() const {
  int Longest = 0;
  for (const QString& Word : text().split(u' ', Qt::SkipEmptyParts)) {
    Longest = std::max(Longest, fontMetrics().horizontalAdvance(Word));
  }
  // As high as one line: the layouts ask heightForWidth for the height at the width given.
  return QSize(TextLeft() + Longest + 4, sizeHint().height());
}

// Adds the 2 pixels TextRect leaves above the text and 2 below it.
int TWrappingRadioButton::heightForWidth(int AWidth) const { return TextRect(AWidth).height() + 4; }

void TWrappingRadioButton::paintEvent(QPaintEvent*) {
  QStylePainter Painter(this);
  QStyleOptionButton Option;
  initStyleOption(&Option);
  const QRect Text = TextRect(width());
  // The indicator beside the first line.
  QRect Indicator = IndicatorRect();
  Indicator.moveTop(Text.top() + (fontMetrics().height() - Indicator.height()) / 2);
  Option.rect = Indicator;
  Painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, Option);
  Painter.drawItemText(Text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, palette(), isEnabled(), text(),
                       QPalette::WindowText);
  if (hasFocus()) {
    QStyleOptionFocusRect Focus;
    Focus.initFrom(this);
    Focus.rect = Text.adjusted(-2, -1, 2, 1);
    Painter.drawPrimitive(QStyle::PE_FrameFocusRect, Focus);
  }
}
