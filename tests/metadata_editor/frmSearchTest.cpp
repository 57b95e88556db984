// The search window and the panel's search, with QTest events: the options read from the
// controls, one instance with the term box focused on show, forward and backward through
// the buttons and F3 / Shift+F3 selecting the match and expanding exactly its ancestors,
// "No match found", and the cases that do nothing.
#include "PanelTestHelpers.h"

#include "MetaDataSearchUnit.h"

#include <QPlainTextEdit>

namespace {

// The window of the panel with the term and the parts given, all other options default.
TfrmSearch* SearchWindow(TPanelFixture& F, const QString& ATerm, std::initializer_list<QCheckBox* TfrmSearch::*> AParts) {
  TfrmSearch* Window = TfrmSearch::Instance(&F.Panel);
  Window->edFindWhat->setText(ATerm);
  for (QCheckBox* TfrmSearch::*Box : {&TfrmSearch::cbValue, &TfrmSearch::cbDescription, &TfrmSearch::cbLongName,
                                      &TfrmSearch::cbShortName}) {
    (Window->*Box)->setChecked(std::find(AParts.begin(), AParts.end(), Box) != AParts.end());
  }
  Window->rbAll->setChecked(true);
  Window->cbMatchCase->setChecked(false);
  return Window;
}

// The rows that are expanded, as elements.
std::vector<TCustomMetaDataItem*> ExpandedItems(const TPanelFixture& F) {
  std::vector<TCustomMetaDataItem*> Expanded;
  for (TCustomMetaDataItem* Item : CollectRows(F.Root())) {
    if (F.Tree().isExpanded(F.Panel.IndexOf(Item))) {
      Expanded.push_back(Item);
    }
  }
  return Expanded;
}

}  // namespace

TEST(SearchWindow, OptionsAreReadFromTheControls) {
  TPanelFixture F;
  TfrmSearch* Window = TfrmSearch::Instance(&F.Panel);
  EXPECT_EQ(TfrmSearch::Instance(&F.Panel), Window);
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Search"));
  EXPECT_FALSE(Window->isModal());
  // The designed defaults.
  Window->ReadSearchOptions();
  EXPECT_TRUE(Window->SearchItems().Contains(siValue));
  EXPECT_FALSE(Window->SearchItems().Contains(siDescription));
  EXPECT_EQ(Window->SearchRestriction(), srAll);
  EXPECT_FALSE(Window->CaseSensitive());
  EXPECT_GE(Window->width(), 640);
  EXPECT_GE(Window->height(), 207);

  const struct {
    bool Value, Description, LongName, ShortName;
    QRadioButton* TfrmSearch::*Items;
    TSearchRestriction Restriction;
    bool MatchCase;
  } Cases[] = {{false, true, false, true, &TfrmSearch::rbSelected, srUsed, true},
               {true, false, true, false, &TfrmSearch::rbUnselected, srUnused, false},
               {false, false, false, false, &TfrmSearch::rbAll, srAll, true}};
  for (const auto& Case : Cases) {
    Window->cbValue->setChecked(Case.Value);
    Window->cbDescription->setChecked(Case.Description);
    Window->cbLongName->setChecked(Case.LongName);
    Window->cbShortName->setChecked(Case.ShortName);
    (Window->*Case.Items)->setChecked(true);
    Window->cbMatchCase->setChecked(Case.MatchCase);
    Window->edFindWhat->setText(QStringLiteral("  two words "));
    Window->ReadSearchOptions();
    EXPECT_EQ(Window->SearchItems().Contains(siValue), Case.Value);
    EXPECT_EQ(Window->SearchItems().Contains(siDescription), Case.Description);
    EXPECT_EQ(Window->SearchItems().Contains(siName), Case.LongName);
    EXPECT_EQ(Window->SearchItems().Contains(siAbbreviation), Case.ShortName);
    EXPECT_EQ(Window->SearchRestriction(), Case.Restriction);
    EXPECT_EQ(Window->CaseSensitive(), Case.MatchCase);
    EXPECT_EQ(Window->SearchTerm(), QStringLiteral("  two words "));  // as typed
  }
}

TEST(SearchWindow, TheTermBoxHasTheFocusWheneverTheWindowShows) {
  TPanelFixture F;
  F.FocusTree();
  // Ctrl+F in the tree opens it.
  QTest::keyClick(&F.Tree(), Qt::Key_F, Qt::ControlModifier);
  TfrmSearch* Window = TfrmSearch::Existing();
  ASSERT_NE(Window, nullptr);
  EXPECT_TRUE(Window->isVisible());
  // The window's focus goes to the term box (it has it whenever the window is active).
  EXPECT_EQ(Window->focusWidget(), Window->edFindWhat);
  Window->cbMatchCase->setFocus();
  ASSERT_EQ(Window->focusWidget(), Window->cbMatchCase);
  Window->hide();
  F.FocusTree();
  F.Panel.ShowSearchWindow();
  EXPECT_EQ(TfrmSearch::Existing(), Window);
  // The window's focus goes to the term box (it has it whenever the window is active).
  EXPECT_EQ(Window->focusWidget(), Window->edFindWhat);
  // Escape hides it; it stays the one instance.
  QTest::keyClick(Window->edFindWhat, Qt::Key_Escape);
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(TfrmSearch::Instance(&F.Panel), Window);
}

TEST(SearchWindow, ForwardSelectsTheMatchAndExpandsExactlyItsAncestors) {
  TPanelFixture F;
  F.Open(SmallRecord());
  F.Panel.btnCollapseAllClick();
  TfrmSearch* Window = SearchWindow(F, QStringLiteral("abstract"), {&TfrmSearch::cbLongName});
  Window->show();
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  TCustomMetaDataItem* AbstractItem = F.At(QStringLiteral("idinfo/descript/abstract"));
  EXPECT_EQ(F.Selected(), AbstractItem);
  EXPECT_EQ(F.Panel.SelectedItem(), AbstractItem);
  const std::vector<TCustomMetaDataItem*> Ancestors{F.Root(), F.At(QStringLiteral("idinfo")),
                                                    F.At(QStringLiteral("idinfo/descript"))};
  EXPECT_EQ(ExpandedItems(F), Ancestors);
  QPlainTextEdit* Memo = DescriptionMemoOf(F.Panel.ValuePanel());
  ASSERT_NE(Memo, nullptr);
  EXPECT_TRUE(Memo->toPlainText().endsWith(AbstractItem->Description()));
  EXPECT_TRUE(Window->isVisible());

  // Matching case, the lower-case term does not find "Abstract".
  Window->cbMatchCase->setChecked(true);
  F.Tree().selectionModel()->clear();
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), nullptr);
  ASSERT_EQ(F.Dialogs.Messages.size(), 1);
  EXPECT_EQ(F.Dialogs.Messages.front().Text, QStringLiteral("No match found"));
  EXPECT_EQ(F.Dialogs.Messages.front().Kind, mkInformation);
  EXPECT_EQ(F.Dialogs.Messages.front().Buttons, mbOK);
}

TEST(SearchWindow, ShortNameMetadataFindsTheRootThenNothingMore) {
  TPanelFixture F;
  F.Open(SmallRecord());
  TfrmSearch* Window = SearchWindow(F, QStringLiteral("metadata"), {&TfrmSearch::cbShortName});
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), F.Root());
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), F.Root());
  ASSERT_EQ(F.Dialogs.Messages.size(), 1);
  EXPECT_EQ(F.Dialogs.Messages.front().Text, QStringLiteral("No match found"));
  // Backward from the root: nothing happens and nothing is said.
  QTest::mouseClick(Window->btnFindBack, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), F.Root());
  EXPECT_EQ(F.Dialogs.Messages.size(), 1);
  // No part checked: the buttons do nothing.
  Window = SearchWindow(F, QStringLiteral("metadata"), {});
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), F.Root());
  EXPECT_EQ(F.Dialogs.Messages.size(), 1);
}

TEST(SearchWindow, BackwardFromNothingStartsAtTheLastRowAndF3GoesOn) {
  TPanelFixture F;
  F.Open(SmallRecord());
  F.Panel.btnCollapseAllClick();
  // The last row of the whole tree, collapsed away.
  const std::vector<TCustomMetaDataItem*> Rows = CollectRows(F.Root());
  TCustomMetaDataItem* Last = Rows.back();
  TfrmSearch* Window = SearchWindow(F, Last->ShortName(), {&TfrmSearch::cbShortName});
  QTest::mouseClick(Window->btnFindBack, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), Last);
  for (TCustomMetaDataItem* Up = Last->ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
    EXPECT_TRUE(F.Tree().isExpanded(F.Panel.IndexOf(Up))) << Up->ID().toStdString();
  }

  // F3 and Shift+F3 in the tree search with the window's options, from the selected row.
  Window = SearchWindow(F, QStringLiteral("ground"), {&TfrmSearch::cbValue});
  F.Tree().selectionModel()->clear();
  F.FocusTree();
  QTest::keyClick(&F.Tree(), Qt::Key_F3);
  TCustomMetaDataItem* Current = F.At(QStringLiteral("idinfo/timeperd/current"));  // "ground condition"
  EXPECT_EQ(F.Selected(), Current);
  QTest::keyClick(&F.Tree(), Qt::Key_F3);
  TCustomMetaDataItem* Keyword = F.At(QStringLiteral("idinfo/keywords/theme/themekey"));  // "groundwater"
  EXPECT_EQ(F.Selected(), Keyword);
  QTest::keyClick(&F.Tree(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(F.Selected(), Current);
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
  // With "Selected", an element whose parent is not used is skipped; with "Not selected"
  // it is examined.
  Window = SearchWindow(F, QStringLiteral("sername"), {&TfrmSearch::cbShortName});
  Window->rbSelected->setChecked(true);
  F.Tree().selectionModel()->clear();
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), nullptr);
  EXPECT_EQ(F.Dialogs.Messages.size(), 1);
  Window->rbUnselected->setChecked(true);
  QTest::mouseClick(Window->btnFindForward, Qt::LeftButton);
  EXPECT_EQ(F.Selected(), F.At(QStringLiteral("idinfo/citation/citeinfo/serinfo/sername")));
}
