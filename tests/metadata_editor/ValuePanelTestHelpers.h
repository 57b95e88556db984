// Helpers for the tests of the value panels: a record over the program's catalog read from a
// small document, the panel of one of its elements shown offscreen, and typing as the user
// does.
#pragma once

#include "../metadata/CatalogTestHelpers.h"
#include "TestHelpers.h"
#include "CsdgmValuesUnit.h"
#include "MetaDataRecordUnit.h"
#include "ValuePanelsUnit.h"
#include "frameCustomMetaDataUnit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <memory>
#include <string>
#include <vector>

// A text as the test messages show it.
// What the record tells its views.
class TChangeLog : public IMetaDataRecordObserver {
 public:
  void ItemChanged(TCustomMetaDataItem* AItem) override { Changed.push_back(AItem); }
  std::vector<TCustomMetaDataItem*> Changed;
};

// A record read from AXml, with a change log attached.
struct TPanelRecord {
  TCatalogRecord R;
  TChangeLog Log;
  explicit TPanelRecord(const QByteArray& AXml) {
    R.Open(AXml);
    R.Record.AddObserver(&Log);
  }
  ~TPanelRecord() { R.Record.RemoveObserver(&Log); }
  TCustomMetaDataItem* At(const char* APath) const { return R.At(QString::fromLatin1(APath)); }
  bool Changed() const { return R.Record.Changed(); }
  QByteArray Saved() {
    QByteArray Bytes;
    QString Error;
    EXPECT_TRUE(R.Record.WriteDocument(Bytes, Error)) << Error.toStdString();
    return Bytes;
  }
};

// The panel of AItem as a window of its own at ASize (the designed size by default), shown.
inline std::unique_ptr<TframeCustomMetaData> ShowPanel(TCustomMetaDataItem* AItem, QSize ASize = QSize(320, 240)) {
  std::unique_ptr<TframeCustomMetaData> Panel(CreateValuePanel(*AItem));
  Panel->resize(ASize);
  Panel->show();
  QApplication::processEvents();
  return Panel;
}

template <class T>
T* Control(const QWidget* APanel, const char* AName) {
  T* Found = APanel->findChild<T*>(QString::fromLatin1(AName));
  EXPECT_NE(Found, nullptr) << AName;
  return Found;
}

// Replaces the text of a line edit or memo by typing, as the user does: select all, then the
// keys.
inline void Retype(QWidget* AEdit, const QString& AText) {
  QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
  if (AText.isEmpty()) {
    QTest::keyClick(AEdit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(AEdit, AText);
  }
}
// The same, then Enter (editing done).
inline void Enter(QWidget* AEdit, const QString& AText) {
  Retype(AEdit, AText);
  QTest::keyClick(AEdit, Qt::Key_Return);
}

// The element's value as one text: the value text, the four sides of a box, the points of a
// ring.
inline QString ValueOf(TCustomMetaDataItem* AItem) {
  if (auto* Extent = dynamic_cast<TExtentDataItem*>(AItem)) {
    return QStringList{FormatCsdgmNumber(Extent->West()), FormatCsdgmNumber(Extent->East()),
                       FormatCsdgmNumber(Extent->North()), FormatCsdgmNumber(Extent->South())}
        .join(u' ');
  }
  if (auto* Ring = dynamic_cast<TPolygonMetaDataItem*>(AItem)) {
    QStringList Points;
    for (int I = 0; I < Ring->Polygon().Count(); ++I) {
      Points << FormatCsdgmNumber(Ring->Polygon().Items(I).Longitude()) + u' ' +
                    FormatCsdgmNumber(Ring->Polygon().Items(I).Latitude());
    }
    return Points.join(u';');
  }
  return AItem->GetStringContent();
}

// What the value controls of a panel show, in their order, joined by "|": line edits and
// number boxes, memos (not the definition), lists, time edits, the checked radio button,
// spin boxes, and the cells of a grid (row by row, "," between the columns).
inline QString ShownValues(const QWidget* APanel) {
  QStringList Shown;
  for (QWidget* Widget : APanel->findChildren<QWidget*>()) {
    // Controls inside other controls (a calendar's, a spin box's line edit) are theirs.
    bool Inner = false;
    for (QWidget* Up = Widget->parentWidget(); Up != nullptr && Up != APanel; Up = Up->parentWidget()) {
      if (qobject_cast<QCalendarWidget*>(Up) || qobject_cast<QAbstractSpinBox*>(Up) || qobject_cast<QComboBox*>(Up) ||
          qobject_cast<QAbstractItemView*>(Up)) {
        Inner = true;
      }
    }
    if (Inner || Widget->objectName() == QLatin1String("memoDescription")) {
      continue;
    }
    if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
      Shown << Edit->text();
    } else if (auto* Memo = qobject_cast<QPlainTextEdit*>(Widget)) {
      Shown << Memo->toPlainText();
    } else if (auto* Combo = qobject_cast<QComboBox*>(Widget)) {
      Shown << Combo->currentText();
    } else if (auto* Time = qobject_cast<QTimeEdit*>(Widget)) {
      Shown << Time->text();
    } else if (auto* Radio = qobject_cast<QRadioButton*>(Widget)) {
      if (Radio->isChecked()) {
        Shown << Radio->text();
      }
    } else if (auto* Spin = qobject_cast<QSpinBox*>(Widget)) {
      Shown << QString::number(Spin->value());
    } else if (auto* View = qobject_cast<QAbstractItemView*>(Widget)) {
      QStringList Rows;
      for (int Row = 0; Row < View->model()->rowCount(); ++Row) {
        Rows << View->model()->index(Row, 0).data().toString() + u',' + View->model()->index(Row, 1).data().toString();
      }
      Shown << Rows.join(u';');
    }
  }
  return Shown.join(u'|');
}

// A record holding a value of every element class.
inline QByteArray PanelFixture() {
  return "<metadata><idinfo>"
         "<citation><citeinfo><origin>Lake County Water Office</origin><pubdate>20130715</pubdate>"
         "<pubtime>143015</pubtime><title>Wind turbines</title></citeinfo></citation>"
         "<descript><abstract>Locations of wind turbines.</abstract><purpose>Siting.</purpose></descript>"
         "<timeperd><timeinfo><sngdate><caldate>2013</caldate></sngdate></timeinfo>"
         "<current>ground condition</current></timeperd>"
         "<status><progress>In work</progress><update>Every now and then</update></status>"
         "<spdom><bounding><westbc>-125</westbc><eastbc>-66.5</eastbc><northbc>49.5</northbc>"
         "<southbc>24.25</southbc></bounding>"
         "<dsgpoly><dsgpolyo>"
         "<grngpoin><gringlat>24.25</gringlat><gringlon>-125</gringlon></grngpoin>"
         "<grngpoin><gringlat>49.5</gringlat><gringlon>-125</gringlon></grngpoin>"
         "<grngpoin><gringlat>49.5</gringlat><gringlon>-66.5</gringlon></grngpoin>"
         "<grngpoin><gringlat>24.25</gringlat><gringlon>-125</gringlon></grngpoin>"
         "</dsgpolyo></dsgpoly></spdom></idinfo>"
         "<dataqual><posacc><horizpa><qhorizpa><horizpav>2.5</horizpav></qhorizpa></horizpa></posacc>"
         "<lineage><procstep><procdesc>Compiled.</procdesc><procdate>20130101</procdate>"
         "<proctime>093000</proctime></procstep></lineage><cloud>10</cloud></dataqual>"
         "<spref><horizsys><geograph><latres>0.5</latres><longres>0.5</longres>"
         "<geogunit>Decimal degrees</geogunit></geograph></horizsys></spref>"
         "<metainfo><metd>20130715</metd></metainfo></metadata>";
}
