// Undo and redo in the editor panel: each kind of edit taken back gives the record's bytes
// as before and done again the bytes after, the changed mark follows the stack, and the
// tree's model stays sound through it.
#include "PanelTestHelpers.h"
#include "ValuePanelSupportUnit.h"
#include "ValuePanelTestHelpers.h"
#include "framePolygonUnit.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <functional>

namespace {

// The small record with a comment and an element the catalog does not know, which the
// edits must keep.
QByteArray UndoRecord() {
  QByteArray Xml = SmallRecord();
  Xml.replace("<purpose>Tests.</purpose>", "<purpose>Tests.</purpose><!-- kept --><localkey>x</localkey>");
  Xml.replace("<useconst>None</useconst>", "<useconst>None</useconst><ptcontac><cntinfo><cntpos>Modeller</cntpos>"
                                          "<cntvoice>555-0100</cntvoice></cntinfo></ptcontac>");
  return Xml;
}

struct TUndoFixture : TPanelFixture {
  TUndoFixture() {
    Dialogs.Answers = {};
    Open(UndoRecord());
  }
  QByteArray Bytes() {
    QByteArray Result;
    QString Error;
    EXPECT_TRUE(Panel.Record().WriteDocument(Result, Error)) << Error.toStdString();
    return Result;
  }
  // The record's bytes and how many elements its tree holds (a copy holding no value is
  // not written).
  QByteArray State() { return Bytes() + "\nelements: " + QByteArray::number(CountItems(Root())); }
  // Selects the row of APath and answers its value panel's control of class T.
  template <class T>
  T* Control(const char* APath, const char* AName = nullptr) {
    Panel.SelectRow(IndexAt(QString::fromLatin1(APath)));
    EXPECT_NE(Panel.ValuePanel(), nullptr);
    T* Found = AName != nullptr ? Panel.ValuePanel()->findChild<T*>(QString::fromLatin1(AName))
                                : Panel.ValuePanel()->findChild<T*>();
    EXPECT_NE(Found, nullptr) << APath;
    return Found;
  }
  void Type(QWidget* AControl, const QString& AText) {
    AControl->setFocus();
    QTest::keyClicks(AControl, AText);
  }
};

struct TUndoCase {
  const char* Name;
  const char* Step;  // the entry of the Undo command
  std::function<void(TUndoFixture&)> Prepare;  // made before, the saved state after it
  std::function<void(TUndoFixture&)> Edit;
  bool Saves = false;  // the edit is made by a save: the file holds what it gives
};

const TUndoCase UndoCases[] = {
    {"keystrokes into a text", "Undo Abstract", {},
     [](TUndoFixture& F) { F.Type(F.Control<QPlainTextEdit>("idinfo/descript/abstract", "memoContent"), " More."); }},
    {"a text of an element the catalog does not know", "Undo localkey", {},
     [](TUndoFixture& F) { F.Type(F.Control<QPlainTextEdit>("idinfo/descript/localkey", "memoContent"), "yz"); }},
    {"a side of the box", "Undo Bounding Coordinates", {},
     [](TUndoFixture& F) {
       auto* Box = F.Control<TNumberBox>("idinfo/spdom/bounding", "numbxWest");
       Box->setFocus();
       Enter(Box, QStringLiteral("-101.5"));
     }},
    {"a side of a box the file lacks", "Undo Bounding Coordinates",
     [](TUndoFixture& F) {
       QByteArray Xml = UndoRecord();
       Xml.replace("<bounding><westbc>-100</westbc><eastbc>-99</eastbc><northbc>40</northbc><southbc>39</southbc>"
                   "</bounding>",
                   "");
       F.Open(Xml);
     },
     [](TUndoFixture& F) {
       auto* Box = F.Control<TNumberBox>("idinfo/spdom/bounding", "numbxWest");
       Box->setFocus();
       Enter(Box, QStringLiteral("-101.5"));
     }},
    {"a date the file lacks", "Undo Publication Date",
     [](TUndoFixture& F) {
       QByteArray Xml = UndoRecord();
       Xml.replace("<pubdate>20240305</pubdate>", "");
       F.Open(Xml);
     },
     [](TUndoFixture& F) {
       auto* Year = F.Control<TNumberBox>("idinfo/citation/citeinfo/pubdate", "numbxYear");
       Year->setFocus();
       Enter(Year, QStringLiteral("2019"));
     }},
    {"a choice", "Undo Progress", {},
     [](TUndoFixture& F) {
       auto* List = F.Control<QComboBox>("idinfo/status/progress");
       List->setFocus();
       QTest::keyClick(List, Qt::Key_Down);
     }},
    {"a date's year", "Undo Publication Date", {},
     [](TUndoFixture& F) {
       auto* Year = F.Control<TNumberBox>("idinfo/citation/citeinfo/pubdate", "numbxYear");
       Year->setFocus();
       Enter(Year, QStringLiteral("2019"));
     }},
    {"switching an optional element on", "Undo Switch On Native Data Set Environment", {},
     [](TUndoFixture& F) { F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/native"))); }},
    {"switching off an element with filled children", "Undo Switch Off Point of Contact", {},
     [](TUndoFixture& F) { F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/ptcontac"))); }},
    {"choosing another alternative switches the chosen one off", "Undo Switch On Range of Dates/Time", {},
     [](TUndoFixture& F) { F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/timeperd/timeinfo/rngdates"))); }},
    {"a duplicate", "Undo Duplicate Theme Keyword", {},
     [](TUndoFixture& F) {
       F.Panel.SelectRow(F.IndexAt(QStringLiteral("idinfo/keywords/theme/themekey")));
       F.Panel.btnDuplicateClick();
     }},
    {"a value of a duplicate", "Undo Theme Keyword",
     [](TUndoFixture& F) {
       F.Panel.SelectRow(F.IndexAt(QStringLiteral("idinfo/keywords/theme/themekey")));
       F.Panel.btnDuplicateClick();
     },
     [](TUndoFixture& F) {
       ASSERT_NE(F.Panel.SelectedItem(), F.At(QStringLiteral("idinfo/keywords/theme/themekey")));
       F.Type(F.Panel.ValuePanel()->findChild<QPlainTextEdit*>(QStringLiteral("memoContent")), "aquifer");
     }},
    {"a polygon paste with the rows it adds", "Undo Data Set G-Polygon Outer G-Ring", {},
     [](TUndoFixture& F) {
       F.Panel.SelectRow(F.IndexAt(QStringLiteral("idinfo/spdom/dsgpoly/dsgpolyo")));
       auto* Panel = qobject_cast<TframePolygon*>(F.Panel.ValuePanel());
       ASSERT_NE(Panel, nullptr);
       Panel->DistributePastedText(0, 0, QStringLiteral("1\t2\n3\t4\n5\t6\n7\t8\n1\t2\n"));
     }},
    {"the review date of a save", "Undo Metadata Date", {},
     [](TUndoFixture& F) {
       F.Dialogs.Answers = {maYes};
       QString Error;
       ASSERT_TRUE(F.Panel.SaveXml(F.Folder.filePath(QStringLiteral("saved.xml")), Error)) << Error.toStdString();
     },
     true},
    {"a fill from a data set", "Undo Fill from Data Set", {},
     [](TUndoFixture& F) {
       QByteArray Filled = UndoRecord();
       Filled.replace("<westbc>-100</westbc>", "<westbc>-100.25</westbc>");
       QString Error;
       ASSERT_TRUE(F.Panel.ReplaceContent(Filled, QStringLiteral("filled"), Error)) << Error.toStdString();
     }},
};

}  // namespace

TEST(MetaDataUndo, EveryKindOfEditIsTakenBackAndDoneAgain) {
  for (const TUndoCase& Case : UndoCases) {
    SCOPED_TRACE(Case.Name);
    TUndoFixture F;
    const TModelCheck Check(&F.Panel.Model());
    if (Case.Prepare) {
      Case.Prepare(F);
      F.Panel.UndoStack().setClean();
    }
    const int Steps = F.Panel.UndoStack().count();
    // The bytes before, from a twin made the same way: the record edited is not written
    // before its edit (the first write makes nodes, and an edit must also be taken back
    // without one).
    QByteArray Before;
    {
      TUndoFixture Twin;
      if (Case.Prepare) {
        Case.Prepare(Twin);
      }
      Before = Twin.State();
    }
    ASSERT_FALSE(F.Panel.Changed());
    Case.Edit(F);
    const QByteArray After = F.State();
    ASSERT_NE(After, Before);
    // One step, named in the Undo entry; the record differs from its file (a save's step:
    // the file holds it).
    EXPECT_EQ(F.Panel.UndoStack().count(), Steps + 1);
    EXPECT_EQ(S(F.Panel.UndoAction()->text().remove(u'&')), Case.Step);
    EXPECT_EQ(F.Panel.Changed(), !Case.Saves);
    for (int Round = 0; Round < 2; ++Round) {
      F.Panel.UndoAction()->trigger();
      EXPECT_EQ(S(F.State()), S(Before)) << "undone, round " << Round;
      EXPECT_EQ(F.Panel.Changed(), Case.Saves) << "undone, round " << Round;
      F.Panel.RedoAction()->trigger();
      EXPECT_EQ(S(F.State()), S(After)) << "done again, round " << Round;
      EXPECT_EQ(F.Panel.Changed(), !Case.Saves) << "done again, round " << Round;
    }
    EXPECT_TRUE(TModelCheck::Failures().isEmpty()) << S(TModelCheck::Failures().join(u'\n'));
  }
}

TEST(MetaDataUndo, KeystrokesMergeOpeningClearsAndEmptyEditsAreNotKept) {
  TUndoFixture F;
  auto* Memo = F.Control<QPlainTextEdit>("idinfo/descript/purpose", "memoContent");
  F.Type(Memo, "abc");
  EXPECT_EQ(F.Panel.UndoStack().count(), 1);
  // Another box is another step; back in the first, a new one.
  F.Type(F.Control<QPlainTextEdit>("idinfo/descript/abstract", "memoContent"), "d");
  EXPECT_EQ(F.Panel.UndoStack().count(), 2);
  // A click that changes nothing (a checked radio button) keeps nothing.
  F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/timeperd/timeinfo/sngdate")));
  EXPECT_EQ(F.Panel.UndoStack().count(), 2);
  // The value panel shown is made anew from the record after an undo.
  F.Panel.UndoAction()->trigger();
  EXPECT_EQ(S(F.Panel.ValuePanel()->findChild<QPlainTextEdit*>(QStringLiteral("memoContent"))->toPlainText()),
            "A model.");
  EXPECT_EQ(F.Panel.UndoAction()->text().remove(u'&'), QStringLiteral("Undo Purpose"));
  EXPECT_EQ(F.Panel.RedoAction()->text().remove(u'&'), QStringLiteral("Redo Abstract"));
  EXPECT_EQ(F.Panel.UndoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_EQ(F.Panel.RedoAction()->shortcut(), QKeySequence(QKeySequence::Redo));
  // Another file: the edits were the other record's.
  F.Open(SmallRecord());
  EXPECT_EQ(F.Panel.UndoStack().count(), 0);
  EXPECT_FALSE(F.Panel.UndoAction()->isEnabled());
  EXPECT_FALSE(F.Panel.Changed());
}

TEST(MetaDataUndo, TheChangedMarkFollowsTheSavedState) {
  TUndoFixture F;
  QSignalSpy Marks(&F.Panel, &TframeMetaDataEditor::ChangedStateChanged);
  F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/native")));
  F.Dialogs.Answers = {maNo};
  QString Error;
  ASSERT_TRUE(F.Panel.SaveXml(F.Folder.filePath(QStringLiteral("saved.xml")), Error));
  EXPECT_FALSE(F.Panel.Changed());
  const QByteArray Saved = F.Bytes();
  // Away from the saved state and back, both ways.
  F.Panel.UndoAction()->trigger();
  EXPECT_TRUE(F.Panel.Changed());
  F.Panel.RedoAction()->trigger();
  EXPECT_FALSE(F.Panel.Changed());
  EXPECT_EQ(F.Bytes(), Saved);
  F.ClickCheck(F.IndexAt(QStringLiteral("idinfo/native")));
  EXPECT_TRUE(F.Panel.Changed());
  F.Panel.UndoAction()->trigger();
  EXPECT_FALSE(F.Panel.Changed());
  EXPECT_FALSE(Marks.isEmpty());
  EXPECT_EQ(Marks.back().at(0).toBool(), false);
}
