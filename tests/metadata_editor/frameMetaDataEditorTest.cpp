// The editor panel with QTest events, offscreen: a fresh panel; opening (used rows expanded,
// nothing selected, the busy cursor, the root's letter case, a broken file); the duplicate
// icon's hit area and the Duplicate button; check boxes, radio buttons and Space; the
// radio deselection 80 ms after a double-click; Changed and the review date question on
// save; the value panel slot; the tints as painted; dropping a file; and the bytes of a
// sample record opened and saved through the panel against `quenmark format`.
#include "PanelTestHelpers.h"

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QImage ImageOf(const QPixmap& APixmap) { return APixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// Every element of the tree with the function applied, in row order.
void ForEachItem(TCustomMetaDataItem* ARoot, const std::function<void(TCustomMetaDataItem*)>& AVisit) {
  AVisit(ARoot);
  for (int I = 0; I < ARoot->ChildCount(); ++I) {
    ForEachItem(ARoot->Child(I), AVisit);
  }
}

QString Abstract(const TPanelFixture& F) {
  return F.At(QStringLiteral("idinfo/descript/abstract"))->GetStringContent();
}

}  // namespace

TEST(MetaDataEditorPanel, AFreshPanel) {
  {
    TPanelFixture F;
    EXPECT_EQ(ActiveMetaDataEditor(), &F.Panel);
    EXPECT_FALSE(F.Panel.Changed());
    EXPECT_EQ(F.Panel.Xml(), nullptr);
    EXPECT_EQ(F.Panel.SelectedItem(), nullptr);
    EXPECT_EQ(F.Panel.ValuePanel(), nullptr);
    EXPECT_TRUE(F.Tree().selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(F.Root()->ChildCount(), 7);  // the catalog's default tree
    EXPECT_FALSE(F.Panel.btnDuplicate->isEnabled());
    EXPECT_EQ(ImageOf(F.Panel.btnDuplicate->icon().pixmap(16, 16)), ImageOf(AddButtonImage(1)));
    EXPECT_NE(ImageOf(AddButtonImage(0)), ImageOf(AddButtonImage(1)));
    EXPECT_EQ(ImageOf(AddButtonImage(0)).pixelColor(8, 8), QColor(0, 128, 0));
    EXPECT_EQ(ImageOf(AddButtonImage(1)).pixelColor(8, 8), QColor(192, 192, 192));

    // The legend: each image its designed size, cleared to its colour, the caption in black
    // in the middle and nowhere near the edges.
    const struct {
      QLabel* Image;
      QSize Size;
      QRgb Colour;
      const char* Caption;
    } Legends[] = {{F.Panel.imgManditory, {81, 33}, 0xFFFFFF00u, "Mandatory"},
                   {F.Panel.imgMandIfAppl, {145, 33}, 0xFF00FF00u, "Mandatory if Applicable"},
                   {F.Panel.imgOptional, {81, 33}, 0xFF00FFFFu, "Optional"}};
    for (const auto& Legend : Legends) {
      SCOPED_TRACE(Legend.Caption);
      const QImage Image = ImageOf(Legend.Image->pixmap());
      ASSERT_EQ(Image.size(), Legend.Size);
      EXPECT_EQ(Image.pixel(0, 0), Legend.Colour);
      EXPECT_EQ(Image.pixel(Image.width() - 1, Image.height() - 1), Legend.Colour);
      int Dark = 0;
      int DarkAtEdges = 0;
      for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
          if (qGray(Image.pixel(X, Y)) < 80) {
            ++Dark;
            DarkAtEdges += X < 2 || Y < 2 || X >= Image.width() - 2 || Y >= Image.height() - 2;
          }
        }
      }
      EXPECT_GT(Dark, 20);
      EXPECT_EQ(DarkAtEdges, 0);
      EXPECT_EQ(Legend.Image->accessibleName(), QString::fromLatin1(Legend.Caption));
    }
  }
  EXPECT_EQ(ActiveMetaDataEditor(), nullptr);
}

TEST(MetaDataEditorPanel, OpeningExpandsTheUsedRowsAndSelectsNothing) {
  TPanelFixture F;
  F.Panel.SelectRow(F.IndexAt(QStringLiteral("idinfo/descript")));
  ASSERT_NE(F.Panel.ValuePanel(), nullptr);
  F.Open(SmallRecord());
  EXPECT_EQ(Abstract(F), QStringLiteral("A model."));
  EXPECT_EQ(F.Panel.ValuePanel(), nullptr);
  EXPECT_EQ(F.Panel.SelectedItem(), nullptr);
  EXPECT_TRUE(F.Tree().selectionModel()->selectedIndexes().isEmpty());
  EXPECT_FALSE(F.Panel.Changed());
  EXPECT_NE(F.Panel.Xml(), nullptr);
  EXPECT_EQ(F.Dialogs.BusyCalls, 1);
  EXPECT_EQ(F.Dialogs.BusyDepth, 0);

  // Used rows are expanded down to the first unused row on each path, which is collapsed.
  int Expanded = 0;
  int Collapsed = 0;
  std::vector<TCustomMetaDataItem*> Stack{F.Root()};
  while (!Stack.empty()) {
    TCustomMetaDataItem* Item = Stack.back();
    Stack.pop_back();
    if (Item->ChildCount() == 0) {
      continue;
    }
    const bool Open = F.Tree().isExpanded(F.Panel.IndexOf(Item));
    EXPECT_EQ(Open, Item->Used()) << Item->ID().toStdString();
    (Open ? Expanded : Collapsed) += 1;
    if (Item->Used()) {
      for (int I = 0; I < Item->ChildCount(); ++I) {
        Stack.push_back(Item->Child(I));
      }
    }
  }
  EXPECT_GT(Expanded, 8);
  EXPECT_GT(Collapsed, 8);
  EXPECT_FALSE(F.Tree().isExpanded(F.IndexAt(QStringLiteral("idinfo/citation/citeinfo/serinfo"))));
  EXPECT_TRUE(F.Tree().isExpanded(F.IndexAt(QStringLiteral("idinfo/citation/citeinfo"))));
}

TEST(MetaDataEditorPanel, TheRootIsFoundInAnyLetterCaseAndAFileWithoutItKeepsTheDefaultTree) {
  const struct {
    const char* Root;
    bool Filled;
  } Cases[] = {{"metadata", true}, {"Metadata", true}, {"METADATA", true}, {"record", false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Root);
    TPanelFixture F;
    F.Open(SmallRecord(Case.Root));
    EXPECT_EQ(Abstract(F), Case.Filled ? QStringLiteral("A model.") : QString());
    EXPECT_FALSE(F.Panel.Changed());
    EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
  }
}

TEST(MetaDataEditorPanel, AFileThatCannotBeReadLeavesTheDefaultTree) {
  TPanelFixture F;
  F.Open(SmallRecord());
  F.At(QStringLiteral("idinfo/descript/supplinf"))->SetUsed(true);
  ASSERT_TRUE(F.Panel.Changed());
  QString Error;
  EXPECT_FALSE(F.Panel.OpenFile(F.WriteRecord("<metadata><idinfo>", QStringLiteral("broken.xml")), Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("broken.xml"))) << Error.toStdString();
  EXPECT_EQ(Abstract(F), QString());
  EXPECT_FALSE(F.Panel.Changed());
  EXPECT_EQ(F.Dialogs.BusyDepth, 0);
  EXPECT_FALSE(F.Panel.OpenFile(F.Folder.filePath(QStringLiteral("missing.xml")), Error));
  EXPECT_FALSE(Error.isEmpty());
}

TEST(MetaDataEditorPanel, TheDuplicateIconIsHitStrictlyBetween20And36) {
  const struct {
    int X;
    bool Duplicates;
  } Cases[] = {{20, false}, {21, true}, {28, true}, {35, true}, {36, false}, {10, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.X);
    TPanelFixture F;
    F.Open(SmallRecord());
    TCustomMetaDataItem* Origin = F.At(QStringLiteral("idinfo/citation/citeinfo/origin"));
    TCustomMetaDataItem* Citeinfo = Origin->ParentItem();
    const int Count = Citeinfo->ChildCount();
    EXPECT_FALSE(F.Panel.btnDuplicate->isEnabled());
    F.ClickAt(F.Panel.IndexOf(Origin), Case.X);
    // Any press on a repeatable row enables the button with the green plus.
    EXPECT_TRUE(F.Panel.btnDuplicate->isEnabled());
    EXPECT_EQ(ImageOf(F.Panel.btnDuplicate->icon().pixmap(16, 16)), ImageOf(AddButtonImage(0)));
    ASSERT_EQ(Citeinfo->ChildCount(), Count + (Case.Duplicates ? 1 : 0));
    if (Case.Duplicates) {
      TCustomMetaDataItem* Copy = Citeinfo->Child(Origin->Index() + 1);
      EXPECT_EQ(Copy->ShortName(), QStringLiteral("origin"));
      EXPECT_EQ(Copy->RadioIndex(), 1);
      EXPECT_EQ(F.Selected(), Copy);
      EXPECT_EQ(F.Panel.SelectedItem(), Copy);
      // An unused copy writes nothing: the record is unchanged until it is switched on.
      EXPECT_FALSE(Copy->Used());
    }
    // A press on a row that may not repeat disables it again, with the grey plus.
    F.ClickAt(F.IndexAt(QStringLiteral("idinfo/citation/citeinfo/title")), 28);
    EXPECT_FALSE(F.Panel.btnDuplicate->isEnabled());
    EXPECT_EQ(ImageOf(F.Panel.btnDuplicate->icon().pixmap(16, 16)), ImageOf(AddButtonImage(1)));
  }
}

TEST(MetaDataEditorPanel, TheDuplicateButtonAndCtrlDDuplicateTheSelectedRow) {
  TPanelFixture F;
  F.Open(SmallRecord());
  TCustomMetaDataItem* Theme = F.At(QStringLiteral("idinfo/keywords/theme"));
  TCustomMetaDataItem* Keywords = Theme->ParentItem();
  const int Count = Keywords->ChildCount();
  // A selection made without the mouse leaves the button as it was.
  F.Panel.SelectRow(F.Panel.IndexOf(Theme));
  EXPECT_FALSE(F.Panel.btnDuplicate->isEnabled());
  F.FocusTree();
  QTest::keyClick(&F.Tree(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(Keywords->ChildCount(), Count + 1);
  TCustomMetaDataItem* Copy = Keywords->Child(Theme->Index() + 1);
  EXPECT_EQ(Copy->ShortName(), QStringLiteral("theme"));
  EXPECT_EQ(F.Selected(), Copy);
  // The button duplicates the selected row: the copy.
  F.ClickAt(F.Panel.IndexOf(Copy), 100);
  ASSERT_TRUE(F.Panel.btnDuplicate->isEnabled());
  QTest::mouseClick(F.Panel.btnDuplicate, Qt::LeftButton);
  EXPECT_EQ(Keywords->ChildCount(), Count + 2);
  // Nothing for a row that may not repeat, nor for the root.
  for (const QString& Path : {QStringLiteral("idinfo/keywords"), QString()}) {
    F.Panel.SelectRow(F.IndexAt(Path));
    F.Panel.btnDuplicateClick();
    EXPECT_EQ(Keywords->ChildCount(), Count + 2);
    EXPECT_EQ(F.Root()->ChildCount(), 7);
  }
}

TEST(MetaDataEditorPanel, CheckBoxesRadioButtonsAndSpace) {
  TPanelFixture F;
  F.Open(SmallRecord());
  QSignalSpy ChangedSpy(&F.Panel, &TframeMetaDataEditor::ChangedStateChanged);
  const QModelIndex Supplinf = F.IndexAt(QStringLiteral("idinfo/descript/supplinf"));
  TCustomMetaDataItem* Item = TMetaDataTreeModel::ItemOf(Supplinf);
  F.ClickCheck(Supplinf);
  EXPECT_TRUE(Item->Used());
  EXPECT_TRUE(F.Panel.Changed());
  ASSERT_EQ(ChangedSpy.count(), 1);
  EXPECT_TRUE(ChangedSpy.front().front().toBool());
  // The check control takes the press: the row is not selected.
  EXPECT_EQ(F.Selected(), nullptr);
  F.ClickCheck(Supplinf);
  EXPECT_FALSE(Item->Used());

  // A required element's check box stays checked.
  TCustomMetaDataItem* Title = F.At(QStringLiteral("idinfo/citation/citeinfo/title"));
  F.ClickCheck(F.Panel.IndexOf(Title));
  EXPECT_TRUE(Title->Used());

  // A radio button: clicking an unchecked alternative chooses it; clicking the chosen one
  // leaves it chosen.
  TCustomMetaDataItem* Sngdate = F.At(QStringLiteral("idinfo/timeperd/timeinfo/sngdate"));
  TCustomMetaDataItem* Rngdates = F.At(QStringLiteral("idinfo/timeperd/timeinfo/rngdates"));
  F.ClickCheck(F.Panel.IndexOf(Rngdates));
  EXPECT_TRUE(Rngdates->Used());
  EXPECT_FALSE(Sngdate->Used());
  F.ClickCheck(F.Panel.IndexOf(Rngdates));
  EXPECT_TRUE(Rngdates->Used());

  // Space switches the current row's check control.
  F.FocusTree();
  F.Tree().setCurrentIndex(Supplinf);
  QTest::keyClick(&F.Tree(), Qt::Key_Space);
  EXPECT_TRUE(Item->Used());
  QTest::keyClick(&F.Tree(), Qt::Key_Space);
  EXPECT_FALSE(Item->Used());
  F.Tree().setCurrentIndex(F.Panel.IndexOf(Sngdate));
  QTest::keyClick(&F.Tree(), Qt::Key_Space);
  EXPECT_TRUE(Sngdate->Used());
  EXPECT_FALSE(Rngdates->Used());
  QTest::keyClick(&F.Tree(), Qt::Key_Space);  // not an alternative that may be left unchosen
  EXPECT_TRUE(Sngdate->Used());
  // One that may: Space leaves it unchosen, as the double-click does.
  TCustomMetaDataItem* Ptvctinf = F.At(QStringLiteral("spdoinfo/ptvctinf"));
  ASSERT_TRUE(Ptvctinf->Deselectable());
  F.Tree().setCurrentIndex(F.Panel.IndexOf(Ptvctinf));
  QTest::keyClick(&F.Tree(), Qt::Key_Space);
  EXPECT_TRUE(Ptvctinf->Used());
  QTest::keyClick(&F.Tree(), Qt::Key_Space);
  EXPECT_FALSE(Ptvctinf->Used());
}

TEST(MetaDataEditorPanel, ADoubleClickDeselectsARadioButtonAbout80MsLater) {
  TPanelFixture F;
  F.Open(SmallRecord());
  TCustomMetaDataItem* Ptvctinf = F.At(QStringLiteral("spdoinfo/ptvctinf"));
  TCustomMetaDataItem* Spdoinfo = Ptvctinf->ParentItem();
  F.Panel.Model().SetItemUsed(Ptvctinf, true);
  const QPoint Radio = F.RowPoint(F.Panel.IndexOf(Ptvctinf), TMetaDataRowDelegate::CheckControlLeft(false) + 10);
  QSignalSpy Repaints(&F.Panel.Model(), &QAbstractItemModel::dataChanged);
  QElapsedTimer Clock;
  Clock.start();
  QTest::mouseDClick(F.Tree().viewport(), Qt::LeftButton, Qt::NoModifier, Radio);
  EXPECT_TRUE(Ptvctinf->Used());
  EXPECT_TRUE(F.Panel.tmr1->isActive());
  EXPECT_EQ(F.Panel.tmr1->interval(), 80);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Ptvctinf->Used(); }, 2000));
  EXPECT_GE(Clock.elapsed(), 70);
  EXPECT_FALSE(F.Panel.tmr1->isActive());
  EXPECT_EQ(F.Panel.IndexOf(Ptvctinf).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  // Every row of the group was repainted.
  bool Group = false;
  for (const QList<QVariant>& Signal : Repaints) {
    Group = Group || (Signal[0].value<QModelIndex>().row() == 0 &&
                      Signal[1].value<QModelIndex>().row() == Spdoinfo->ChildCount() - 1 &&
                      Signal[0].value<QModelIndex>().parent() == F.Panel.IndexOf(Spdoinfo));
  }
  EXPECT_TRUE(Group);
  // The double-click did not toggle the row's expansion.
  const bool Expanded = F.Tree().isExpanded(F.Panel.IndexOf(Ptvctinf));
  QTest::mouseDClick(F.Tree().viewport(), Qt::LeftButton, Qt::NoModifier, Radio);
  EXPECT_EQ(F.Tree().isExpanded(F.Panel.IndexOf(Ptvctinf)), Expanded);

  // An alternative that may not be left unchosen keeps its choice.
  TCustomMetaDataItem* Sngdate = F.At(QStringLiteral("idinfo/timeperd/timeinfo/sngdate"));
  ASSERT_TRUE(Sngdate->Used());
  QTest::mouseDClick(F.Tree().viewport(), Qt::LeftButton, Qt::NoModifier,
                     F.RowPoint(F.Panel.IndexOf(Sngdate), TMetaDataRowDelegate::CheckControlLeft(false) + 10));
  EXPECT_FALSE(F.Panel.tmr1->isActive());
  QTest::qWait(150);
  EXPECT_TRUE(Sngdate->Used());
}

TEST(MetaDataEditorPanel, APendingDeselectionEndsWhenTheButtonWasSwitchedOffMeanwhile) {
  TPanelFixture F;
  F.Open(SmallRecord());
  TCustomMetaDataItem* Ptvctinf = F.At(QStringLiteral("spdoinfo/ptvctinf"));
  TCustomMetaDataItem* Rastinfo = F.At(QStringLiteral("spdoinfo/rastinfo"));
  F.Panel.Model().SetItemUsed(Ptvctinf, true);
  QTest::mouseDClick(F.Tree().viewport(), Qt::LeftButton, Qt::NoModifier,
                     F.RowPoint(F.Panel.IndexOf(Ptvctinf), TMetaDataRowDelegate::CheckControlLeft(false) + 10));
  // The other alternative is chosen before the timer runs out...
  F.Panel.Model().SetItemUsed(Rastinfo, true);
  ASSERT_FALSE(Ptvctinf->Used());
  QTest::qWait(150);
  EXPECT_FALSE(F.Panel.tmr1->isActive());
  // ...so choosing the first again later sticks.
  F.Panel.Model().SetItemUsed(Ptvctinf, true);
  QTest::qWait(200);
  EXPECT_TRUE(Ptvctinf->Used());
}

TEST(MetaDataEditorPanel, ChangedAfterAnEditAndTheReviewDateQuestionOnSave) {
  TPanelFixture F;
  F.Open(SmallRecord());
  F.Panel.Record().SetClock([] { return QDate(2024, 3, 5); });
  auto* Date = F.Panel.Record().ReviewItem();
  ASSERT_NE(Date, nullptr);
  auto* AbstractItem = dynamic_cast<TTextMetaDataItem*>(F.At(QStringLiteral("idinfo/descript/abstract")));
  ASSERT_NE(AbstractItem, nullptr);
  AbstractItem->SetContent(QStringLiteral("Another model."));
  EXPECT_TRUE(F.Panel.Changed());

  // Answered No: the date stays, and the record is saved.
  F.Dialogs.Answers = {maNo};
  const QString Output = F.Folder.filePath(QStringLiteral("saved.xml"));
  QString Error;
  ASSERT_TRUE(F.Panel.SaveXml(Output, Error)) << Error.toStdString();
  EXPECT_EQ(F.Dialogs.Questions(), QStringList{TMetaDataRecord::ReviewDateQuestion()});
  EXPECT_EQ(F.Dialogs.Messages.back().Kind, mkWarning);
  EXPECT_FALSE(F.Panel.Changed());
  EXPECT_EQ(Date->Year(), 2020);
  EXPECT_TRUE(ReadTestFile(Output).contains("Another model."));

  // Yes: today's year, month and day.
  F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/descript/supplinf")));
  EXPECT_TRUE(F.Panel.Changed());
  F.Dialogs.Answers = {maYes};
  ASSERT_TRUE(F.Panel.SaveXml(Output, Error)) << Error.toStdString();
  EXPECT_EQ(F.Dialogs.Questions().size(), 2);
  EXPECT_EQ(QDate(Date->Year(), Date->Month(), Date->Day()), QDate(2024, 3, 5));
  EXPECT_TRUE(ReadTestFile(Output).contains("<metd>20240305</metd>"));
  EXPECT_FALSE(F.Panel.Changed());
  // On the same day nothing is asked.
  ASSERT_TRUE(F.Panel.SaveXml(Output, Error)) << Error.toStdString();
  EXPECT_EQ(F.Dialogs.Questions().size(), 2);
}

TEST(MetaDataEditorPanel, TheValuePanelOfTheSelectedElementFillsTheRightSide) {
  TPanelFixture F;
  F.Open(SmallRecord());
  std::vector<TCustomMetaDataItem*> Made;
  F.Panel.SetValuePanelFactory([&](TCustomMetaDataItem& AItem, QWidget* AParent) -> QWidget* {
    Made.push_back(&AItem);
    return new QLabel(AItem.ID(), AParent);
  });
  TCustomMetaDataItem* AbstractItem = F.At(QStringLiteral("idinfo/descript/abstract"));
  F.ClickAt(F.Panel.IndexOf(AbstractItem), 100);
  ASSERT_EQ(Made, std::vector<TCustomMetaDataItem*>{AbstractItem});
  EXPECT_EQ(F.Panel.SelectedItem(), AbstractItem);
  QPointer<QWidget> First = F.Panel.ValuePanel();
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(First.data())->text(), QStringLiteral("1.2.1"));
  QApplication::processEvents();
  const QWidget* Area = First->parentWidget();
  EXPECT_EQ(Area->objectName(), QStringLiteral("ValueArea"));
  EXPECT_EQ(First->geometry(), Area->rect());
  // The area lies right of the tree and above the button bar.
  EXPECT_GT(Area->mapTo(&F.Panel, QPoint(0, 0)).x(), F.Tree().geometry().right());
  EXPECT_LE(Area->mapTo(&F.Panel, QPoint(0, Area->height())).y(), F.Panel.pnl1->geometry().top());
  // Pressing the same row again makes nothing new; another row frees the first panel.
  F.ClickAt(F.Panel.IndexOf(AbstractItem), 100);
  EXPECT_EQ(Made.size(), 1u);
  QTest::keyClick(&F.Tree(), Qt::Key_Down);
  EXPECT_EQ(F.Panel.SelectedItem(), F.At(QStringLiteral("idinfo/descript/purpose")));
  EXPECT_TRUE(First.isNull());
  EXPECT_EQ(Made.size(), 2u);

  // Without a factory given, the value panel of the element's class.
  F.Panel.SetValuePanelFactory({});
  for (const char* Path : {"", "idinfo/descript/abstract", "metainfo/metd", "idinfo/spdom/bounding"}) {
    SCOPED_TRACE(Path);
    F.Panel.SelectRow(F.IndexAt(QString::fromLatin1(Path)));
    ASSERT_NE(F.Panel.ValuePanel(), nullptr);
    EXPECT_EQ(QString::fromLatin1(F.Panel.ValuePanel()->metaObject()->className()),
              PanelClassOf(F.At(QString::fromLatin1(Path))->Kind()));
    EXPECT_TRUE(DescriptionMemoOf(F.Panel.ValuePanel())->toPlainText().endsWith(F.At(QString::fromLatin1(Path))->Description()));
  }
  EXPECT_FALSE(F.Panel.Changed());  // filling a panel writes nothing

  // The definition memo alone: the definition on the colour of the element's requirement
  // level.
  F.Panel.SetValuePanelFactory(&TframeMetaDataEditor::DefinitionMemo);
  const struct {
    const char* Path;
    QRgb Colour;
  } Levels[] = {{"", 0xFFFFFF00u}, {"idinfo/citation/citeinfo/edition", 0xFF00FF00u},
                {"idinfo/descript/supplinf", 0xFF00FFFFu}};
  for (const auto& Level : Levels) {
    SCOPED_TRACE(Level.Path);
    F.Panel.SelectRow(F.IndexAt(QString::fromLatin1(Level.Path)));
    auto* Memo = qobject_cast<QPlainTextEdit*>(F.Panel.ValuePanel());
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->toPlainText(), F.At(QString::fromLatin1(Level.Path))->Description());
    EXPECT_EQ(Memo->palette().color(QPalette::Base).rgba(), Level.Colour);
    EXPECT_TRUE(Memo->isReadOnly());
  }
}

TEST(MetaDataEditorPanel, AnUnknownElementShowsItsTagAndTheDescriptionUnknown) {
  TPanelFixture F;
  F.Open(QByteArray("<metadata><foo><bar>x</bar></foo></metadata>"));
  const QModelIndex Foo = F.IndexAt(QStringLiteral("foo"));
  EXPECT_EQ(Foo.data().toString(), QStringLiteral("      Unknown: foo"));
  F.Panel.SelectRow(Foo);
  QPlainTextEdit* Memo = DescriptionMemoOf(F.Panel.ValuePanel());
  ASSERT_NE(Memo, nullptr);
  EXPECT_TRUE(Memo->toPlainText().endsWith(QStringLiteral("Unknown"))) << Memo->toPlainText().toStdString();
}

TEST(MetaDataEditorPanel, TintsArePaintedOverTheRowAtOneFifth) {
  TPanelFixture F;
  F.Open(SmallRecord());
  // Switched on without a value: a missing value, blue.
  const QModelIndex Supplinf = F.IndexAt(QStringLiteral("idinfo/descript/supplinf"));
  F.ClickCheck(Supplinf);
  ASSERT_EQ(Supplinf.data(TMetaDataTreeModel::ValidityRole).toInt(), int(vmMissingValue));
  const QModelIndex Purpose = F.IndexAt(QStringLiteral("idinfo/descript/purpose"));
  ASSERT_EQ(Purpose.data(TMetaDataTreeModel::ValidityRole).toInt(), int(vmNone));
  F.Tree().scrollTo(Supplinf);
  const QImage Shot = F.Tree().viewport()->grab().toImage();
  const QColor Base = F.Tree().palette().color(QPalette::Base);
  const auto At = [&](const QModelIndex& ARow) {
    const QRect Rect = F.Tree().visualRect(ARow);
    return Shot.pixelColor(Rect.right() - 3, Rect.center().y());
  };
  const QColor Tinted = At(Supplinf);
  EXPECT_NEAR(Tinted.red(), Base.red() * 0.8, 2);
  EXPECT_NEAR(Tinted.green(), Base.green() * 0.8, 2);
  EXPECT_NEAR(Tinted.blue(), Base.blue() * 0.8 + 255 * 0.2, 2);
  EXPECT_EQ(At(Purpose), Base);
}

TEST(MetaDataEditorPanel, ACollapsedRowShowsThatARowInsideIsMarked) {
  TPanelFixture F;
  F.Open(SmallRecord());
  // Switched on without a value inside Description: blue below it; then red wins.
  const QModelIndex Description = F.IndexAt(QStringLiteral("idinfo/descript"));
  const QModelIndex Supplinf = F.IndexAt(QStringLiteral("idinfo/descript/supplinf"));
  F.Tree().expand(Description);
  F.ClickCheck(Supplinf);
  ASSERT_EQ(Supplinf.data(TMetaDataTreeModel::ValidityRole).toInt(), int(vmMissingValue));
  EXPECT_EQ(Description.data(TMetaDataTreeModel::MarkBelowRole).toInt(), int(vmMissingValue));
  EXPECT_EQ(F.IndexAt(QStringLiteral("idinfo")).data(TMetaDataTreeModel::MarkBelowRole).toInt(), int(vmMissingValue));
  EXPECT_EQ(Supplinf.data(TMetaDataTreeModel::MarkBelowRole).toInt(), int(vmNone));
  EXPECT_TRUE(Description.data(Qt::ToolTipRole).toString().contains(QStringLiteral("a row inside: missing value")));

  // The dot is drawn beside the collapsed row only.
  const auto DotColour = [&](const QModelIndex& ARow) {
    F.Tree().scrollTo(ARow);
    const QImage Shot = F.Tree().viewport()->grab().toImage();
    const QRect Rect = F.Tree().visualRect(ARow);
    const int TextWidth = QFontMetrics(F.Tree().font()).horizontalAdvance(ARow.data().toString().trimmed());
    const QRect Dot = TMetaDataRowDelegate::MarkBelowRect(
        Rect, ARow.data(TMetaDataTreeModel::RepeatableRole).toBool(), TextWidth);
    return Shot.pixelColor(Dot.center());
  };
  const QColor Base = F.Tree().palette().color(QPalette::Base);
  EXPECT_EQ(DotColour(Description), Base);  // expanded: the row itself shows
  F.Tree().collapse(Description);
  EXPECT_EQ(DotColour(Description), TMetaDataTreeModel::TintColour(vmMissingValue));

  // A red mark inside outweighs the blue one; a value given clears both.
  // (a value given switches the element and its section on)
  static_cast<TIntegerMetaDataItem*>(F.At(QStringLiteral("dataqual/cloud")))->SetContent(150);
  EXPECT_EQ(F.IndexAt(QStringLiteral("dataqual")).data(TMetaDataTreeModel::MarkBelowRole).toInt(), int(vmInvalidValue));
  static_cast<TTextMetaDataItem*>(F.At(QStringLiteral("idinfo/descript/supplinf")))->SetContent(QStringLiteral("s"));
  EXPECT_EQ(Description.data(TMetaDataTreeModel::MarkBelowRole).toInt(), int(vmNone));
  EXPECT_EQ(DotColour(Description), Base);
}

TEST(MetaDataEditorPanel, DroppingAFileOpensIt) {
  TPanelFixture F;
  const QString Record = F.WriteRecord(SmallRecord());
  QSignalSpy Dropped(&F.Panel, &TframeMetaDataEditor::FileDropped);
  const struct {
    QString Name;
    bool Link;
  } Cases[] = {{F.Folder.path(), false},
               {F.Folder.filePath(QStringLiteral("missing.xml")), false},
               {QString(), false},
               {Record, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name.toStdString());
    QMimeData Data;
    if (Case.Name.isEmpty()) {
      Data.setText(QStringLiteral("not a file"));
    } else {
      Data.setUrls({QUrl::fromLocalFile(Case.Name)});
    }
    EXPECT_EQ(F.Panel.FrameDragOver(&Data), Case.Link);
    QDragEnterEvent Enter(QPoint(20, 20), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&F.Panel, &Enter);
    EXPECT_EQ(Enter.isAccepted(), Case.Link);
    if (Case.Link) {
      EXPECT_EQ(Enter.dropAction(), Qt::LinkAction);
    }
    QDropEvent Drop(QPointF(20, 20), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&F.Panel, &Drop);
    EXPECT_EQ(Dropped.count(), Case.Link ? 1 : 0);
    EXPECT_EQ(F.Panel.Xml() != nullptr, Case.Link);
  }
  EXPECT_EQ(Dropped.front().front().toString(), Record);
  EXPECT_EQ(Abstract(F), QStringLiteral("A model."));
  EXPECT_FALSE(F.Panel.Changed());
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());

  // A file that cannot be read: its error is shown, and the tree is the default one.
  QMimeData Broken;
  Broken.setUrls({QUrl::fromLocalFile(F.WriteRecord("<metadata><idinfo>", QStringLiteral("broken.xml")))});
  QDragEnterEvent Enter(QPoint(20, 20), Qt::LinkAction, &Broken, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&F.Panel, &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(20, 20), Qt::LinkAction, &Broken, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&F.Panel, &Drop);
  ASSERT_EQ(F.Dialogs.Messages.size(), 1);
  EXPECT_EQ(F.Dialogs.Messages.front().Kind, mkError);
  EXPECT_TRUE(F.Dialogs.Messages.front().Text.contains(QStringLiteral("broken.xml")));
  EXPECT_EQ(Dropped.count(), 1);
  EXPECT_EQ(Abstract(F), QString());
}

TEST(MetaDataEditorPanel, ASampleOpenedAndSavedThroughThePanelIsWhatQuenmarkFormatWrites) {
  const QStringList Samples = SampleRecords();
  ASSERT_GE(Samples.size(), 3);
  TPanelFixture F;
  for (const QString& Sample : Samples) {
    SCOPED_TRACE(Sample.toStdString());
    QString Error;
    ASSERT_TRUE(F.Panel.OpenFile(Sample, Error)) << Error.toStdString();
    const QString Panel = F.Folder.filePath(QStringLiteral("panel.xml"));
    const QString Format = F.Folder.filePath(QStringLiteral("format.xml"));
    ASSERT_TRUE(F.Panel.SaveXml(Panel, Error)) << Error.toStdString();
    const TProgramRun Run = RunQuenmark({QStringLiteral("format"), Sample, QStringLiteral("-o"), Format});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    const QByteArray Bytes = ReadTestFile(Panel);
    EXPECT_FALSE(Bytes.isEmpty());
    EXPECT_TRUE(Bytes == ReadTestFile(Format));
  }
}

namespace {

// A record of AEntities entities with AAttributes attributes each, every attribute with two
// enumerated values: many expanded rows once the used rows are expanded.
QByteArray ManyAttributes(int AEntities, int AAttributes) {
  QByteArray Xml = "<metadata><eainfo>";
  for (int E = 0; E < AEntities; ++E) {
    Xml += "<detailed><enttyp><enttypl>layer</enttypl><enttypd>cells</enttypd><enttypds>model</enttypds></enttyp>";
    for (int A = 0; A < AAttributes; ++A) {
      Xml += "<attr><attrlabl>ZONE_" + QByteArray::number(E * AAttributes + A) +
             "</attrlabl><attrdef>zone</attrdef><attrdefs>model</attrdefs><attrdomv>"
             "<edom><edomv>1</edomv><edomvd>one</edomvd><edomvds>model</edomvds></edom>"
             "<edom><edomv>2</edomv><edomvd>two</edomvd><edomvds>model</edomvds></edom></attrdomv></attr>";
    }
    Xml += "</detailed>";
  }
  return Xml + "</eainfo></metadata>";
}

std::vector<QModelIndex> ShownRows(const QTreeView& ATree) {
  std::vector<QModelIndex> Rows;
  for (QModelIndex Row = ATree.model()->index(0, 0); Row.isValid(); Row = ATree.indexBelow(Row)) {
    Rows.push_back(Row);
  }
  return Rows;
}

// The shown rows with their indentation, and the scroll range: what the tree laid out.
std::vector<std::pair<QModelIndex, int>> ShownLayout(const QTreeView& ATree) {
  std::vector<std::pair<QModelIndex, int>> Rows;
  for (const QModelIndex& Row : ShownRows(ATree)) {
    Rows.emplace_back(Row, ATree.visualRect(Row).left());
  }
  Rows.emplace_back(QModelIndex(), ATree.verticalScrollBar()->maximum());
  return Rows;
}

}  // namespace

TEST(MetaDataEditorPanel, ExpandingARowShowsItsExpandedRowsAgainWhereverItIs) {
  TPanelFixture F;
  F.Open(ManyAttributes(3, 60));
  const std::vector<QModelIndex> Before = ShownRows(F.Tree());
  const auto LaidOut = ShownLayout(F.Tree());
  ASSERT_GT(Before.size(), 2000u);
  // The counts the choice between the two ways of expanding rests on.
  auto& Tree = *F.Panel.tvMetaData;
  EXPECT_EQ(Tree.ShownRowCount(), static_cast<long long>(Before.size()));
  for (size_t I : {size_t(0), Before.size() / 3, Before.size() - 1}) {
    Tree.scrollTo(Before[I]);
    EXPECT_EQ(Tree.ShownPosition(Before[I]), static_cast<long long>(I));
  }
  const TCustomMetaDataItem* Eainfo = F.At(QStringLiteral("eainfo"));
  // The last entity (a few rows after it) and the first (every row of the others after it),
  // with the arrow, Right and a double-click; the first last, so that the checks below run on
  // rows that the expansion moved.
  for (int Entity : {2, 0}) {
    for (int Way = 0; Way < 3; ++Way) {
      SCOPED_TRACE(Entity * 10 + Way);
      const QModelIndex Row = F.Panel.IndexOf(Eainfo->Child(Entity));
      Tree.scrollTo(Row);
      Tree.collapse(Row);
      ASSERT_LT(ShownRows(Tree).size(), Before.size());
      const QRect Rect = Tree.visualRect(Row);
      if (Way == 0) {
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(Rect.left() - 10, Rect.center().y()));
      } else if (Way == 1) {
        F.FocusTree();
        Tree.setCurrentIndex(Row);
        QTest::keyClick(&Tree, Qt::Key_Right);
      } else {
        QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(Rect.left() + 150, Rect.center().y()));
      }
      EXPECT_TRUE(Tree.isExpanded(Row));
      EXPECT_TRUE(ShownRows(Tree) == Before);
      EXPECT_TRUE(ShownLayout(Tree) == LaidOut);
    }
  }
  // The rows after an expanded one still know their parents: collapsing the last attribute
  // and then its entity takes away the rows below each, and nothing else.
  const TCustomMetaDataItem* LastEntity = Eainfo->Child(2);
  const QModelIndex LastEntityRow = F.Panel.IndexOf(LastEntity);
  const QModelIndex LastAttrRow = F.Panel.IndexOf(LastEntity->Child(LastEntity->ChildCount() - 1));
  const auto RowsInside = [&](const QModelIndex& AAncestor) {
    return std::count_if(Before.begin(), Before.end(), [&](QModelIndex ARow) {
      for (ARow = ARow.parent(); ARow.isValid(); ARow = ARow.parent()) {
        if (ARow == AAncestor) {
          return true;
        }
      }
      return false;
    });
  };
  ASSERT_GT(RowsInside(LastAttrRow), 0);
  Tree.collapse(LastAttrRow);
  EXPECT_EQ(static_cast<long>(ShownRows(Tree).size()), static_cast<long>(Before.size()) - RowsInside(LastAttrRow));
  Tree.collapse(LastEntityRow);
  EXPECT_EQ(static_cast<long>(ShownRows(Tree).size()), static_cast<long>(Before.size()) - RowsInside(LastEntityRow));
  Tree.expand(LastAttrRow);
  Tree.ExpandRow(LastEntityRow);
  EXPECT_TRUE(ShownLayout(Tree) == LaidOut);
  // The arrow closes it again.
  const QModelIndex First = F.Panel.IndexOf(Eainfo->Child(0));
  Tree.scrollTo(First);
  const QRect Rect = Tree.visualRect(First);
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(Rect.left() - 10, Rect.center().y()));
  EXPECT_FALSE(Tree.isExpanded(First));
}

TEST(MetaDataEditorPanel, ExpandAllCollapseAllAndExpandUsedButtons) {
  TPanelFixture F;
  F.Open(SmallRecord());
  const auto ExpandedCount = [&] {
    int Count = 0;
    ForEachItem(F.Root(), [&](TCustomMetaDataItem* AItem) { Count += F.Tree().isExpanded(F.Panel.IndexOf(AItem)); });
    return Count;
  };
  int WithChildren = 0;
  ForEachItem(F.Root(), [&](TCustomMetaDataItem* AItem) { WithChildren += AItem->ChildCount() > 0; });
  QTest::mouseClick(F.Panel.btnCollapseAll, Qt::LeftButton);
  EXPECT_EQ(ExpandedCount(), 0);
  QTest::mouseClick(F.Panel.btnExpandAll, Qt::LeftButton);
  int Shown = 0;
  ForEachItem(F.Root(), [&](TCustomMetaDataItem* AItem) {
    Shown += AItem->ChildCount() > 0 && F.Tree().isExpanded(F.Panel.IndexOf(AItem));
  });
  EXPECT_EQ(Shown, WithChildren);
  // Expand Used collapses an unused row and leaves what lies below it as it was.
  TCustomMetaDataItem* Serinfo = F.At(QStringLiteral("idinfo/citation/citeinfo/serinfo"));
  TCustomMetaDataItem* Lineage = F.At(QStringLiteral("dataqual/lineage"));
  ASSERT_FALSE(F.At(QStringLiteral("dataqual"))->Used());
  QTest::mouseClick(F.Panel.btnExpandUsed, Qt::LeftButton);
  EXPECT_FALSE(F.Tree().isExpanded(F.Panel.IndexOf(Serinfo)));
  EXPECT_FALSE(F.Tree().isExpanded(F.IndexAt(QStringLiteral("dataqual"))));
  EXPECT_TRUE(F.Tree().isExpanded(F.Panel.IndexOf(Lineage)));
  EXPECT_TRUE(F.Tree().isExpanded(F.IndexAt(QStringLiteral("idinfo/citation/citeinfo"))));
  EXPECT_FALSE(F.Panel.Changed());
  // The context menu holds the same commands (and the search), with their keys.
  QStringList Commands;
  for (const QAction* Action : F.Tree().actions()) {
    if (!Action->isSeparator()) {
      Commands << Action->text().remove(u'&') + u' ' + Action->shortcut().toString();
    }
  }
  EXPECT_EQ(F.Tree().contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_EQ(Commands, QStringList({"Duplicate Ctrl+D", "Expand All ", "Expand Used ", "Collapse All ", "Search... Ctrl+F",
                                   "Find Next F3", "Find Previous Shift+F3",
                                   "Undo " + QKeySequence(QKeySequence::Undo).toString(),
                                   "Redo " + QKeySequence(QKeySequence::Redo).toString()}));
}
