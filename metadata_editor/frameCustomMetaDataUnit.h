// The base of the value panels: the element's definition at the top in a read-only memo on
// the colour of its requirement level, a splitter below it, and pnlBottom, where each
// descendant puts the controls of its element's value. A compound element's panel is this
// one alone.
//
// A panel reads and writes its element only through the element's interfaces. Filling the
// controls (GetMetaData) writes nothing into the element; only the user's edits do, and
// each goes through the element's setters, which mark the record changed and tell its views
// (the editor panel repaints the element's row).
#pragma once

#include "MetaDataInterfacesUnit.h"

#include <QColor>
#include <QSplitter>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class TCustomMetaDataItem;

// The splitter below the definition: it gives the memo the element's TextHeight whenever it
// is laid out, and only the user's drags change that height.
class TDescriptionSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit TDescriptionSplitter(QWidget* AParent = nullptr);
  // The height the memo is given (as far as the panel's height allows).
  void SetMemoHeight(int AHeight);
  int MemoHeight() const { return FMemoHeight; }

 signals:
  // The user dragged the splitter; AHeight is the memo's new height.
  void MemoHeightDragged(int AHeight);

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void Apply();
  int FMemoHeight = 80;
};

class TframeCustomMetaData : public QWidget {
  Q_OBJECT

 public:
  explicit TframeCustomMetaData(QWidget* AOwner = nullptr);
  ~TframeCustomMetaData() override;

  // The requirement colour of the definition memo; writing only stores it, GetMetaData
  // applies it.
  QRgb MemoColor() const { return FMemoColor; }
  void SetMemoColor(QRgb AValue) { FMemoColor = AValue; }

  // Binds the panel to AData and fills its controls. Called once, after SetMemoColor.
  // Every descendant calls the base first.
  virtual void GetMetaData(ICustomMetaData* AData);

  QSize sizeHint() const override { return QSize(320, 240); }

  // Where the user's edits go: ARecorder runs the change as one edit of the record (the
  // editor panel's undo stack), AMergeKey naming the box edited (null: an edit of its own).
  // Without one the change is made directly.
  using TEditRecorder = std::function<void(TCustomMetaDataItem& AItem, const void* AMergeKey,
                                           const std::function<void()>& AChange)>;
  void SetEditRecorder(TEditRecorder ARecorder) { FRecorder = std::move(ARecorder); }

  QPlainTextEdit* DescriptionMemo() const { return memoDescription; }
  TDescriptionSplitter* Splitter() const { return splResize; }
  // The area of the value controls.
  QWidget* ValueArea() const { return pnlBottom; }

 protected:
  // The bound element.
  TCustomMetaDataItem* Item() const { return FItem; }
  // Every edit of the user goes through here: AChange calls the element's setters, and the
  // record's rule for the user's values follows (TMetaDataRecord::EditValue); the notice of
  // the text as read goes. An edit made while another runs (a paste that adds rows first) is
  // part of that one. Successive edits in one box merge into one step on the undo stack,
  // unless AMerge is false (a paste is a step of its own).
  void Edit(const std::function<void()>& AChange, bool AMerge = true);
  // A notice above the value controls of a value kept as read that is invalid (a date or
  // time in a form the program cannot read): the text as it is in the file. Shown by the
  // date and time panels, whose controls cannot hold such a text.
  void ShowKeptTextNotice();
  // pnlBottom's layout, for the descendants' controls (margins 8).
  QVBoxLayout* BottomLayout() const { return FBottomLayout; }

  ICustomMetaData* FData = nullptr;
  QRgb FMemoColor = 0xFF00FFFF;
  QPlainTextEdit* memoDescription = nullptr;
  TDescriptionSplitter* splResize = nullptr;
  QWidget* pnlBottom = nullptr;

 private:
  void memoDescriptionApplyStyleLookup();
  void memoDescriptionResize(int AHeight);

  TCustomMetaDataItem* FItem = nullptr;
  QScrollArea* FScroll = nullptr;
  QVBoxLayout* FBottomLayout = nullptr;
  QLabel* FKeptTextNotice = nullptr;
  bool FEditing = false;
  TEditRecorder FRecorder;
};
