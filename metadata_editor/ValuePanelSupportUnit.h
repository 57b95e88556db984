// What the value panels share: the number box, the red tint of a control whose value breaks
// a rule, numbers in the user's locale, and rounding to the even neighbour.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The widest a one-line value control grows in a wide panel: it stretches with the panel up
// to this, aligned to the left.
constexpr int MaxValueControlWidth = 600;

class QBoxLayout;
// Adds AControl to ALayout stretching with the panel up to AMaximumWidth, on the left;
// AStretch is its share of ALayout's height.
void AddValueControl(QBoxLayout* ALayout, QWidget* AControl, int AMaximumWidth = MaxValueControlWidth,
                     int AStretch = 0);

// The tint of a control whose value breaks a rule: red at opacity 0.2 over the whole control.
inline QColor InvalidTintColor() { return QColor(255, 0, 0, 51); }

// Lays the tint over AControl (ATinted) or takes it away. The tint does not take clicks or
// focus, and follows the control's size.
void SetTinted(QWidget* AControl, bool ATinted);
bool IsTinted(const QWidget* AControl);

// A number as the windows show it: the record's general format (up to 15 significant digits,
// no digit grouping) with the decimal separator and minus sign of the user's locale.
QString LocaleNumberText(double AValue);
// A number typed by the user: in the user's locale without digit grouping, or else with "."
// as decimal separator; none for anything else.
std::optional<double> ParseLocaleNumber(const QString& AText);
// A whole number typed by the user (digits with an optional sign); none for anything else.
std::optional<int> ParseWholeNumber(const QString& AText);
// The nearest integer, halves to the even neighbour, held inside the 32-bit range.
int RoundHalfEven(double AValue);

// A one-line number box. It shows its value in the user's locale, or a text that is no
// number (a value kept as read from a file). What the user types is taken when the entry is
// done (Enter, or leaving the box): a number is held inside the range (and rounded to an
// integer for integer boxes), shown, and reported with ValueEdited; anything else gives way
// to the value shown before. Filling the box (SetValue, ShowText) reports nothing. There are
// no step increments.
class TNumberBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNumberBox(QWidget* AParent = nullptr);

  // Integer values: a typed number is rounded to the nearest integer, halves to even.
  void SetIntegerValues(bool AValue) { FInteger = AValue; }
  bool IntegerValues() const { return FInteger; }

  double Value() const { return FValue; }
  // Shows AValue as it is (also outside the range: a file may hold one).
  void SetValue(double AValue);
  // Shows AText, which is no number; Value stays as it was.
  void ShowText(const QString& AText);
  // The text is a number.
  bool HoldsNumber() const { return ParseLocaleNumber(text()).has_value(); }
  // The box shows the text given to ShowText, untouched.
  bool ShowsKeptText() const { return FRawText && text() == *FRawText; }

 signals:
  // The user entered a number; AValue is what was typed (an integer box rounds it): a value
  // out of its element's range is kept and tinted by the panel, never changed.
  void ValueEdited(double AValue);

 protected:
  // Escape takes back what was typed (and only then: otherwise it goes on, to a dialog).
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  void EditingFinished();
  QString ShownText() const;

  double FValue = 0;
  bool FInteger = false;
  // The user typed since the last entry was taken.
  bool FEdited = false;
  // The text shown for a value kept as read while the user has not typed.
  std::optional<QString> FRawText;
};

// A radio button whose text wraps onto further lines when the panel is narrow (the time
// conventions' long names at the panel's designed width). The whole button takes clicks.
class TWrappingRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit TWrappingRadioButton(const QString& AText, QWidget* AParent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  bool hitButton(const QPoint& APos) const override { return rect().contains(APos); }

 private:
  // Where the indicator and the text go in a button AWidth wide.
  QRect IndicatorRect() const;
  int TextLeft() const;
  QRect TextRect(int AWidth) const;
};

// The call through which a part of a value panel (the date edits, the time edits, the grid
// of a ring) makes the user's edits: the panel's Edit. Without one they are made directly.
class TEditRoute {
 public:
  using TEditor = std::function<void(const std::function<void()>&)>;
  void Set(TEditor AEditor) { FEditor = std::move(AEditor); }
  void operator()(const std::function<void()>& AChange) const {
    if (FEditor) {
      FEditor(AChange);
    } else {
      AChange();
    }
  }

 private:
  TEditor FEditor;
};
