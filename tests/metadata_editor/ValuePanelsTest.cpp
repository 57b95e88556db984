// The value panels over elements of a record read from a file: filling a panel writes
// nothing, one edit of each control writes the value and marks the record changed, invalid
// values are tinted and held inside the limits.
#include "ValuePanelTestHelpers.h"

#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"
#include "frameChoiceUnit.h"
#include "frameDateEditsUnit.h"
#include "frameDateTimeUnit.h"
#include "frameExtentUnit.h"
#include "frameNumericUnit.h"
#include "framePolygonUnit.h"
#include "frameTextMetaDataUnit.h"
#include "frameTimeEditsUnit.h"

#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QUrl>
#include <QSplitterHandle>
#include <QTableView>

#include <functional>

namespace {

struct TPanelCase {
  const char* Path;
  const char* Shown;  // what the value controls show (ShownValues)
};

// One element of every class in the fixture, and what its panel shows.
const TPanelCase PanelCases[] = {
    {"idinfo", ""},
    {"idinfo/descript/abstract", "Locations of wind turbines."},
    {"dataqual/posacc/horizpa/qhorizpa/horizpav", "2.5"},
    {"dataqual/cloud", "10"},
    {"idinfo/status/progress", "In work"},
    {"idinfo/status/update", "|Every now and then"},
    {"idinfo/citation/citeinfo/pubdate", "|2013|7|15"},
    {"idinfo/citation/citeinfo/pubtime", "|14:30:15.000|Local Time|0|0"},
    {"metainfo/metd", "2013|7|15"},
    {"dataqual/lineage/procstep/proctime", "9:30:00.000|Local Time|0|0"},
    {"idinfo/spdom/bounding", "49.5|-125|-66.5|24.25"},
    {"idinfo/spdom/dsgpoly/dsgpolyo", "-125,24.25;-125,49.5;-66.5,49.5;-125,24.25|4"},
};

}  // namespace

TEST(ValuePanels, EveryClassGetsItsPanelAndFillingWritesNothing) {
  TPanelRecord Doc(PanelFixture());
  const QByteArray Before = Doc.Saved();
  std::vector<TMetaDataItemKind> Kinds;
  for (const TPanelCase& Case : PanelCases) {
    SCOPED_TRACE(Case.Path);
    TCustomMetaDataItem* Item = Doc.At(Case.Path);
    ASSERT_NE(Item, nullptr);
    Kinds.push_back(Item->Kind());
    const QString Value = ValueOf(Item);
    const float Height = Item->TextHeight();
    {
      auto Panel = ShowPanel(Item);
      EXPECT_EQ(S(QString::fromLatin1(Panel->metaObject()->className())), S(PanelClassOf(Item->Kind())));
      EXPECT_EQ(S(ShownValues(Panel.get())), Case.Shown);
      // The definition, on the colour of the requirement level, as high as the element says.
      EXPECT_TRUE(Panel->DescriptionMemo()->toPlainText().startsWith(Item->ShortName() + QStringLiteral(": ")));
      EXPECT_TRUE(Panel->DescriptionMemo()->toPlainText().endsWith(Item->Description()));
      EXPECT_EQ(Panel->MemoColor(), RequiredTypeColor(Item->RequiredType()));
      EXPECT_TRUE(Panel->DescriptionMemo()->isReadOnly());
      EXPECT_LE(Panel->DescriptionMemo()->height(), static_cast<int>(Height));
      // Maximised and back: the layout moves, the element stays.
      Panel->resize(1600, 1000);
      QApplication::processEvents();
      EXPECT_EQ(Panel->DescriptionMemo()->height(), static_cast<int>(Height));
      Panel->resize(320, 240);
      QApplication::processEvents();
    }
    EXPECT_EQ(S(ValueOf(Item)), S(Value));
    EXPECT_EQ(Item->TextHeight(), Height);
    EXPECT_FALSE(Doc.Changed());
    EXPECT_TRUE(Doc.Log.Changed.empty());
  }
  // The twelve classes, each once.
  std::sort(Kinds.begin(), Kinds.end());
  EXPECT_EQ(std::unique(Kinds.begin(), Kinds.end()) - Kinds.begin(), 12);
  EXPECT_EQ(Doc.Saved(), Before);
}

TEST(ValuePanels, RequirementColours) {
  EXPECT_EQ(RequiredTypeColor(rtOptional), 0xFF00FFFFu);
  EXPECT_EQ(RequiredTypeColor(rtManditoryIfApplicable), 0xFF00FF00u);
  EXPECT_EQ(RequiredTypeColor(rtManditory), 0xFFFFFF00u);
  TPanelRecord Doc(PanelFixture());
  auto Panel = ShowPanel(Doc.At("idinfo/descript/abstract"));
  EXPECT_TRUE(Panel->DescriptionMemo()->styleSheet().contains(QStringLiteral("#ffffff00"))) 
      << Panel->DescriptionMemo()->styleSheet().toStdString();
}

// Values kept as read that the element's class cannot read are shown as they are, and stay
// in the file until the user edits them.
TEST(ValuePanels, ValuesKeptAsReadAreShownAsTheyAre) {
  struct TCase {
    const char* Xml;
    const char* Path;
    const char* Shown;   // what the controls show
    const char* Tinted;  // the controls tinted red, by name
    const char* Notice;  // the notice of the file's text, "" for none
  };
  const TCase Cases[] = {
      {"<metadata><dataqual><posacc><horizpa><qhorizpa><horizpav>Unknown</horizpav></qhorizpa></horizpa></posacc>"
       "</dataqual></metadata>",
       "dataqual/posacc/horizpa/qhorizpa/horizpav", "Unknown", "numbxValue", ""},
      // Cloud Cover's domain holds "Unknown".
      {"<metadata><dataqual><cloud>Unknown</cloud></dataqual></metadata>", "dataqual/cloud", "Unknown", "", ""},
      {"<metadata><dataqual><cloud>150</cloud></dataqual></metadata>", "dataqual/cloud", "150", "numbxValue", ""},
      {"<metadata><idinfo><spdom><bounding><westbc>Unknown</westbc><eastbc>10</eastbc><northbc>5</northbc>"
       "<southbc></southbc></bounding></spdom></idinfo></metadata>",
       "idinfo/spdom/bounding", "5|Unknown|10|", "numbxWest", ""},
      {"<metadata><idinfo><status><progress>Done</progress></status></idinfo></metadata>", "idinfo/status/progress",
       "Done", "comboChoices", ""},
      // Letter case counts for a closed list; a choice-or-text element read it as the entry.
      {"<metadata><idinfo><status><progress>complete</progress></status></idinfo></metadata>",
       "idinfo/status/progress", "complete", "comboChoices", ""},
      {"<metadata><idinfo><status><update>none planned</update></status></idinfo></metadata>",
       "idinfo/status/update", "None planned|", "", ""},
      {"<metadata><idinfo><citation><citeinfo><pubdate>Summer 2013</pubdate></citeinfo></citation></idinfo></metadata>",
       "idinfo/citation/citeinfo/pubdate", "Summer 2013|||", "comboChoices", ""},
      {"<metadata><metainfo><metd>July 2013</metd></metainfo></metadata>", "metainfo/metd", "||", "",
       "July 2013"},
      // A time without seconds is the standard's, but the controls cannot hold it.
      {"<metadata><dataqual><lineage><procstep><proctime>0930</proctime></procstep></lineage></dataqual></metadata>",
       "dataqual/lineage/procstep/proctime", "0:00:00.000|Local Time|0|0", "", "0930"},
      // A ring of fewer than four points is shown padded and left as it is.
      {"<metadata><idinfo><spdom><dsgpoly><dsgpolyo><grngpoin><gringlat>1</gringlat><gringlon>2</gringlon>"
       "</grngpoin><grngpoin><gringlat>3</gringlat><gringlon>4</gringlon></grngpoin></dsgpolyo></dsgpoly></spdom>"
       "</idinfo></metadata>",
       "idinfo/spdom/dsgpoly/dsgpolyo", "2,1;4,3;0,0;0,0|4", "", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Xml);
    TPanelRecord Doc(Case.Xml);
    const QByteArray Before = Doc.Saved();
    TCustomMetaDataItem* Item = Doc.At(Case.Path);
    const QString Value = ValueOf(Item);
    {
      auto Panel = ShowPanel(Item);
      // A date the program cannot read shows no date (not the day the element was made).
      EXPECT_EQ(S(ShownValues(Panel.get())), Case.Shown);
      QStringList Tinted;
      for (QWidget* Widget : Panel->findChildren<QWidget*>()) {
        if (IsTinted(Widget)) {
          Tinted << Widget->objectName();
        }
      }
      EXPECT_EQ(S(Tinted.join(u' ')), Case.Tinted);
      auto* Notice = Panel->findChild<QLabel*>(QStringLiteral("lblKeptText"));
      if (*Case.Notice != 0) {
        ASSERT_NE(Notice, nullptr);
        EXPECT_TRUE(Notice->isVisibleTo(Panel.get()));
        EXPECT_TRUE(Notice->text().contains(QString::fromLatin1(Case.Notice)));
      } else {
        EXPECT_TRUE(Notice == nullptr || !Notice->isVisibleTo(Panel.get()));
      }
    }
    EXPECT_TRUE(Item->KeepsFileText());
    EXPECT_EQ(S(ValueOf(Item)), S(Value));
    EXPECT_FALSE(Doc.Changed());
    EXPECT_EQ(Doc.Saved(), Before);
  }
}

// One edit of the main control of every panel, with the keys or clicks of the user.
TEST(ValuePanels, OneEditPerControlWritesTheValue) {
  struct TCase {
    const char* Path;
    std::function<void(TframeCustomMetaData*)> Edit;
    const char* Value;
  };
  const TCase Cases[] = {
      {"idinfo/descript/abstract",
       [](TframeCustomMetaData* P) { Retype(Control<QPlainTextEdit>(P, "memoContent"), QStringLiteral("Turbines.")); },
       "Turbines."},
      {"dataqual/posacc/horizpa/qhorizpa/horizpav",
       [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "numbxValue"), QStringLiteral("3.75")); }, "3.75"},
      {"dataqual/cloud", [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "numbxValue"), QStringLiteral("55")); },
       "55"},
      {"idinfo/status/progress",
       [](TframeCustomMetaData* P) { QTest::keyClick(Control<QComboBox>(P, "comboChoices"), Qt::Key_Down); }, "Planned"},
      {"idinfo/status/update",
       [](TframeCustomMetaData* P) { Retype(Control<QPlainTextEdit>(P, "memoFreeText"), QStringLiteral("Monthly")); },
       "Monthly"},
      {"idinfo/status/update",
       [](TframeCustomMetaData* P) { QTest::keyClick(Control<QComboBox>(P, "comboChoices"), Qt::Key_Down); },
       "Continually"},
      {"idinfo/citation/citeinfo/pubdate",
       [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "edDay"), QStringLiteral("16")); }, "20130716"},
      {"idinfo/citation/citeinfo/pubdate",
       [](TframeCustomMetaData* P) { QTest::keyClick(Control<QComboBox>(P, "comboChoices"), Qt::Key_Down); }, "Unknown"},
      {"idinfo/citation/citeinfo/pubtime",
       [](TframeCustomMetaData* P) { QTest::mouseClick(Control<QRadioButton>(P, "rbUniversalTime"), Qt::LeftButton); },
       "143015000Z"},
      {"idinfo/citation/citeinfo/pubtime",
       [](TframeCustomMetaData* P) { QTest::keyClick(Control<QComboBox>(P, "comboChoices"), Qt::Key_Down); }, "Unknown"},
      {"metainfo/metd", [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "edMonth"), QStringLiteral("8")); },
       "20130815"},
      {"metainfo/metd", [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "numbxYear"), QStringLiteral("2014")); },
       "20140715"},
      {"dataqual/lineage/procstep/proctime",
       [](TframeCustomMetaData* P) { QTest::keyClick(Control<QTimeEdit>(P, "tmdtTime"), Qt::Key_Up); }, "103000000"},
      {"idinfo/spdom/bounding",
       [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "numbxWest"), QStringLiteral("-120.125")); },
       "-120.125 -66.5 49.5 24.25"},
      {"idinfo/spdom/bounding",
       [](TframeCustomMetaData* P) { Enter(Control<QLineEdit>(P, "numbxSouth"), QStringLiteral("20")); },
       "-125 -66.5 49.5 20"},
      {"idinfo/spdom/dsgpoly/dsgpolyo",
       [](TframeCustomMetaData* P) {
         auto* Grid = Control<QTableView>(P, "sgPolygon");
         const QModelIndex Cell = Grid->model()->index(2, 1);
         Grid->setCurrentIndex(Cell);
         Grid->edit(Cell);
         auto* Editor = Grid->findChild<QLineEdit*>();
         ASSERT_NE(Editor, nullptr);
         Enter(Editor, QStringLiteral("48"));
         QApplication::processEvents();  // the delegate commits after the key
       },
       "-125 24.25;-125 49.5;-66.5 48;-125 24.25"},
      {"idinfo/spdom/dsgpoly/dsgpolyo",
       [](TframeCustomMetaData* P) { QTest::keyClick(Control<QSpinBox>(P, "spnbxRows"), Qt::Key_Up); },
       "-125 24.25;-125 49.5;-66.5 49.5;-125 24.25;0 0"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path + std::string(" -> ") + Case.Value);
    TPanelRecord Doc(PanelFixture());
    TCustomMetaDataItem* Item = Doc.At(Case.Path);
    ASSERT_NE(Item, nullptr);
    {
      auto Panel = ShowPanel(Item);
      Case.Edit(Panel.get());
      EXPECT_EQ(S(ValueOf(Item)), Case.Value);
      EXPECT_TRUE(Doc.Changed());
      // The record told its views, so that the editor panel repaints the row.
      EXPECT_NE(std::find(Doc.Log.Changed.begin(), Doc.Log.Changed.end(), Item), Doc.Log.Changed.end());
      EXPECT_FALSE(Item->KeepsFileText());
    }
    // What the element holds is what is written.
    if (Item->Kind() != mkExtent && Item->Kind() != mkPolygon) {
      EXPECT_TRUE(Doc.Saved().contains(">" + QByteArray(Case.Value) + "</")) << Doc.Saved().constData();
    }
  }
}

TEST(ValuePanels, TheDefinitionIsReadOnly) {
  TPanelRecord Doc(PanelFixture());
  TCustomMetaDataItem* Item = Doc.At("idinfo");
  auto Panel = ShowPanel(Item);
  const QString Text = Panel->DescriptionMemo()->toPlainText();
  QTest::keyClicks(Panel->DescriptionMemo(), QStringLiteral("typed"));
  EXPECT_EQ(S(Panel->DescriptionMemo()->toPlainText()), S(Text));
  EXPECT_FALSE(Doc.Changed());
  // A compound element has nothing to edit below its definition.
  for (QWidget* Widget : Panel->ValueArea()->findChildren<QWidget*>()) {
    EXPECT_EQ(Widget->focusPolicy() & Qt::TabFocus, 0) << Widget->metaObject()->className();
  }
}

// Number boxes hold what is typed, never a value the author did not type, and tint a value
// outside the element's limits, an excluded bound or an illegal integer.
TEST(ValuePanels, NumberBoxesKeepWhatIsTypedAndTint) {
  const QByteArray Xml =
      "<metadata><spref><horizsys><geograph><latres>0.5</latres></geograph>"
      "<planar><gridsys><utm><utmzone>15</utmzone></utm></gridsys></planar></horizsys></spref>"
      "<dataqual><cloud>10</cloud></dataqual></metadata>";
  struct TCase {
    const char* Path;
    const char* Typed;
    const char* Value;      // held by the element
    const char* Shown;      // shown after Enter
    bool Tinted;
  };
  const TCase Cases[] = {
      // Latitude Resolution: value > 0.
      {"spref/horizsys/geograph/latres", "0", "0", "0", true},
      {"spref/horizsys/geograph/latres", "-5", "-5", "-5", true},
      {"spref/horizsys/geograph/latres", "0.25", "0.25", "0.25", false},
      {"spref/horizsys/geograph/latres", "abc", "0.5", "0.5", false},  // refused
      // UTM Zone Number: -60 to 60, 0 illegal.
      {"spref/horizsys/planar/gridsys/utm/utmzone", "0", "0", "0", true},
      {"spref/horizsys/planar/gridsys/utm/utmzone", "-61", "-61", "-61", true},
      {"spref/horizsys/planar/gridsys/utm/utmzone", "99", "99", "99", true},
      {"spref/horizsys/planar/gridsys/utm/utmzone", "12", "12", "12", false},
      // Cloud Cover: 0 to 100; integers round halves to even.
      {"dataqual/cloud", "150", "150", "150", true},
      {"dataqual/cloud", "-3", "-3", "-3", true},
      {"dataqual/cloud", "2.5", "2", "2", false},
      {"dataqual/cloud", "3.5", "4", "4", false},
      {"dataqual/cloud", "x", "10", "10", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Path) + " " + Case.Typed);
    TPanelRecord Doc(Xml);
    TCustomMetaDataItem* Item = Doc.At(Case.Path);
    ASSERT_NE(Item, nullptr);
    auto Panel = ShowPanel(Item);
    auto* Box = Control<TNumberBox>(Panel.get(), "numbxValue");
    Retype(Box, QString::fromLatin1(Case.Typed));
    // While typing, a text that is no number is red.
    if (!ParseLocaleNumber(QString::fromLatin1(Case.Typed))) {
      EXPECT_TRUE(IsTinted(Box));
    }
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_EQ(S(Item->GetStringContent()), Case.Value);
    EXPECT_EQ(S(Box->text()), Case.Shown);
    EXPECT_EQ(IsTinted(Box), Case.Tinted);
    EXPECT_EQ(IsTinted(Box), ValueValidity(*Item) == vmInvalidValue);
  }
}

// A number kept as the file's text gives way to what the user types, also when that equals
// the value the program read it as.
TEST(ValuePanels, TypingOverAKeptTextReplacesIt) {
  TPanelRecord Doc("<metadata><dataqual><posacc><horizpa><qhorizpa><horizpav>Unknown</horizpav></qhorizpa>"
                   "</horizpa></posacc></dataqual></metadata>");
  TCustomMetaDataItem* Item = Doc.At("dataqual/posacc/horizpa/qhorizpa/horizpav");
  const QString Held = FormatCsdgmNumber(static_cast<TNumericMetaDataItem*>(Item)->Content());
  auto Panel = ShowPanel(Item);
  auto* Box = Control<TNumberBox>(Panel.get(), "numbxValue");
  EXPECT_TRUE(IsTinted(Box));
  Enter(Box, Held);
  EXPECT_FALSE(Item->KeepsFileText());
  EXPECT_EQ(S(Item->GetStringContent()), S(Held));
  EXPECT_TRUE(Doc.Changed());
  EXPECT_FALSE(IsTinted(Box));
  EXPECT_TRUE(Doc.Saved().contains("<horizpav>" + Held.toUtf8() + "</horizpav>"));
}

TEST(ValuePanels, ChoicePlusHoldsEitherTheChoiceOrTheFreeText) {
  TPanelRecord Doc(PanelFixture());
  auto* Item = dynamic_cast<TChoicePlusMetaDataItem*>(Doc.At("idinfo/status/update"));
  ASSERT_NE(Item, nullptr);
  auto Panel = ShowPanel(Item);
  auto* List = Control<QComboBox>(Panel.get(), "comboChoices");
  auto* Memo = Control<QPlainTextEdit>(Panel.get(), "memoFreeText");
  EXPECT_EQ(List->currentIndex(), -1);
  QTest::keyClick(List, Qt::Key_Down);
  EXPECT_TRUE(Memo->toPlainText().isEmpty());
  EXPECT_TRUE(Item->FreeContent().isEmpty());
  EXPECT_EQ(S(Item->Choice()), S(List->currentText()));
  QTest::keyClicks(Memo, QStringLiteral("Yearly"));
  EXPECT_EQ(List->currentIndex(), -1);
  EXPECT_TRUE(Item->Choice().isEmpty());
  EXPECT_EQ(S(Item->GetStringContent()), "Yearly");
}

TEST(ValuePanels, ChoiceListsShowTheDisplayTextsAndStoreTheChoice) {
  TPanelRecord Doc(PanelFixture());
  auto* Item = dynamic_cast<TChoiceMetaDataItem*>(Doc.At("idinfo/status/progress"));
  Item->SetAlternativeChoices({QStringLiteral("Done"), QStringLiteral("Going on"), QStringLiteral("To come")});
  {
    auto Panel = ShowPanel(Item);
    auto* List = Control<QComboBox>(Panel.get(), "comboChoices");
    EXPECT_EQ(S(List->currentText()), "Going on");
    QTest::keyClick(List, Qt::Key_Up);
    EXPECT_EQ(S(Item->Choice()), "Complete");
  }
  // The list is rebuilt before it is offered, with the element as the sender.
  TCustomMetaDataItem* Sender = nullptr;
  Item->SetAlternativeChoices({});
  Item->SetChoice(QStringLiteral("In work"));
  Item->SetOnUpdateChoices([&Sender](TCustomMetaDataItem* AItem) {
    Sender = AItem;
    dynamic_cast<TChoiceMetaDataItem*>(AItem)->SetChoices({QStringLiteral("In work"), QStringLiteral("Stopped")});
  });
  {
    auto Panel = ShowPanel(Item);
    EXPECT_EQ(Sender, Item);
    auto* List = Control<QComboBox>(Panel.get(), "comboChoices");
    ASSERT_EQ(List->count(), 2);
    EXPECT_EQ(S(List->itemText(1)), "Stopped");
    QTest::keyClick(List, Qt::Key_Down);
    EXPECT_EQ(S(Item->Choice()), "Stopped");
  }
  Item->SetOnUpdateChoices({});
  Item->SetChoices({QStringLiteral("Complete"), QStringLiteral("In work"), QStringLiteral("Planned")});
  Item->SetChoice(QStringLiteral("Complete"));
  // Display texts that do not match the choices one for one are not used.
  Item->SetAlternativeChoices({QStringLiteral("Done")});
  auto Panel = ShowPanel(Item);
  EXPECT_EQ(S(Control<QComboBox>(Panel.get(), "comboChoices")->currentText()), "Complete");
}

TEST(ValuePanels, TheSplitterKeepsTheDefinitionsHeight) {
  TPanelRecord Doc(PanelFixture());
  TCustomMetaDataItem* Item = Doc.At("idinfo/descript/abstract");
  const int Designed = static_cast<int>(Item->TextHeight());
  int Dragged = 0;
  {
    auto Panel = ShowPanel(Item, QSize(400, 400));
    EXPECT_EQ(Panel->DescriptionMemo()->height(), Designed);
    QSplitterHandle* Handle = Panel->Splitter()->handle(1);
    const QPoint Start = Handle->rect().center();
    QTest::mousePress(Handle, Qt::LeftButton, Qt::NoModifier, Start);
    QMouseEvent Move(QEvent::MouseMove, QPointF(Start + QPoint(0, 60)), Handle->mapToGlobal(QPointF(Start + QPoint(0, 60))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Handle, &Move);
    QTest::mouseRelease(Handle, Qt::LeftButton, Qt::NoModifier, Start + QPoint(0, 60));
    Dragged = Panel->DescriptionMemo()->height();
    EXPECT_EQ(Dragged, Designed + 60);
    EXPECT_EQ(Item->TextHeight(), Dragged);
    // A height is not a value.
    EXPECT_FALSE(Doc.Changed());
    // Resizing the panel keeps it.
    Panel->resize(900, 900);
    QApplication::processEvents();
    EXPECT_EQ(Panel->DescriptionMemo()->height(), Dragged);
  }
  // Another element and back: the chosen height again.
  { auto Other = ShowPanel(Doc.At("idinfo/descript/purpose"), QSize(400, 400)); }
  auto Again = ShowPanel(Item, QSize(400, 400));
  EXPECT_EQ(Again->DescriptionMemo()->height(), Dragged);
}

// Numbers follow the user's locale in the windows; the record keeps "." in the file.
TEST(ValuePanels, NumbersInTheUsersLocale) {
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    TPanelRecord Doc(PanelFixture());
    TCustomMetaDataItem* Item = Doc.At("dataqual/posacc/horizpa/qhorizpa/horizpav");
    {
      auto Panel = ShowPanel(Item);
      auto* Box = Control<TNumberBox>(Panel.get(), "numbxValue");
      EXPECT_EQ(S(Box->text()), "2,5");
      Enter(Box, QStringLiteral("3,25"));
      EXPECT_EQ(S(Item->GetStringContent()), "3.25");
      Enter(Box, QStringLiteral("4.5"));  // the record's own form is read as well
      EXPECT_EQ(S(Item->GetStringContent()), "4.5");
      EXPECT_EQ(S(Box->text()), "4,5");
    }
    TCustomMetaDataItem* Ring = Doc.At("idinfo/spdom/dsgpoly/dsgpolyo");
    auto Panel = ShowPanel(Ring);
    auto* Grid = qobject_cast<TframePolygon*>(Panel.get());
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(S(Grid->GridModel()->index(0, 1).data().toString()), "24,25");
    Grid->DistributePastedText(0, 1, QStringLiteral("-120,5\t45,75\n"));
    EXPECT_EQ(S(ValueOf(Ring)), "-125 24.25;-120.5 45.75;-66.5 49.5;-125 24.25");
    EXPECT_TRUE(Doc.Saved().contains("<gringlon>-120.5</gringlon>"));
  }
  QLocale::setDefault(Saved);
}

// Tab moves through a panel's controls; every value can be reached without the mouse.
TEST(ValuePanels, TabMovesThroughTheControls) {
  struct TCase {
    const char* Path;
    QStringList Order;  // objectNames of the controls reached by Tab from the first one
  };
  const TCase Cases[] = {
      {"idinfo/spdom/bounding", {"numbxNorth", "numbxWest", "numbxEast", "numbxSouth"}},
      {"idinfo/spdom/dsgpoly/dsgpolyo", {"sgPolygon", "spnbxRows", "btnPaste"}},
      {"idinfo/status/update", {"comboChoices", "memoFreeText"}},
      {"dataqual/lineage/procstep/proctime", {"tmdtTime", "rbLocalTime"}},
      {"metainfo/metd", {"numbxYear", "edMonth", "edDay"}},
  };
  TPanelRecord Doc(PanelFixture());
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    auto Panel = ShowPanel(Doc.At(Case.Path));
    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    auto* First = Panel->findChild<QWidget*>(Case.Order.first());
    ASSERT_NE(First, nullptr);
    First->setFocus(Qt::TabFocusReason);
    // The control that has the focus (a spin box's or list's inner edit has it on behalf of
    // its control); a control with parts (a time edit's sections) may keep it for a few Tabs.
    const auto Owner = [] {
      QWidget* Focus = QApplication::focusWidget();
      while (Focus != nullptr && Focus->objectName().isEmpty()) {
        Focus = Focus->parentWidget();
      }
      return Focus != nullptr ? Focus->objectName() : QString();
    };
    QStringList Reached{Owner()};
    for (int Tabs = 0; Tabs < 12 && Reached.size() < Case.Order.size(); ++Tabs) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (Owner() != Reached.last()) {
        Reached << Owner();
      }
    }
    EXPECT_EQ(S(Reached.join(u' ')), S(Case.Order.join(u' ')));
  }
}

// An entry is taken when it is done; a panel freed in the middle of one (another element
// selected by the program) goes without writing or calling into what is gone.
TEST(ValuePanels, APanelFreedWhileTypingWritesNothing) {
  TPanelRecord Doc(PanelFixture());
  for (const char* Path : {"dataqual/cloud", "metainfo/metd", "idinfo/spdom/bounding"}) {
    SCOPED_TRACE(Path);
    TCustomMetaDataItem* Item = Doc.At(Path);
    const QString Value = ValueOf(Item);
    auto Panel = ShowPanel(Item);
    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    auto* Box = Panel->findChildren<QLineEdit*>().value(0);
    ASSERT_NE(Box, nullptr);
    Box->setFocus();
    Retype(Box, QStringLiteral("7"));
    Panel.reset();
    EXPECT_EQ(S(ValueOf(Item)), S(Value));
  }
  EXPECT_FALSE(Doc.Changed());
}

// A file dragged over a value control goes on to the editor panel around it; text is still
// the memo's.
TEST(ValuePanels, AFileDraggedOverAValueControlGoesOn) {
  TPanelRecord Doc(PanelFixture());
  auto Panel = ShowPanel(Doc.At("idinfo/descript/abstract"));
  QWidget* Target = Control<QPlainTextEdit>(Panel.get(), "memoContent")->viewport();
  const auto Drag = [Target](QMimeData& AData) {
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &AData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    return Enter.isAccepted();
  };
  QMimeData File;
  File.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/record.xml"))});
  File.setText(QStringLiteral("/tmp/record.xml"));
  EXPECT_FALSE(Drag(File));
  QMimeData Text;
  Text.setText(QStringLiteral("some words"));
  EXPECT_TRUE(Drag(Text));
  EXPECT_FALSE(Doc.Changed());
}

TEST(ValuePanels, EscapeTakesBackATypedNumber) {
  TPanelRecord Doc(PanelFixture());
  TCustomMetaDataItem* Item = Doc.At("dataqual/cloud");
  auto Panel = ShowPanel(Item);
  auto* Box = Control<TNumberBox>(Panel.get(), "numbxValue");
  Retype(Box, QStringLiteral("77"));
  QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Box, &Escape);
  EXPECT_TRUE(Escape.isAccepted());
  EXPECT_EQ(S(Box->text()), "10");
  QTest::keyClick(Box, Qt::Key_Return);
  EXPECT_EQ(S(Item->GetStringContent()), "10");
  EXPECT_FALSE(Doc.Changed());
  // Nothing typed: Escape goes on (to close a dialog, say).
  QKeyEvent Again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Box, &Again);
  EXPECT_FALSE(Again.isAccepted());
}
