// The panel of a text element: one multi-line memo holding the whole text.
#pragma once

#include "frameCustomMetaDataUnit.h"

class QPlainTextEdit;

class TframeTextMetaData : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeTextMetaData(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  QPlainTextEdit* ContentMemo() const { return memoContent; }

 private:
  void memoContentChange();

  ITextMetaDataItem* FData = nullptr;
  QPlainTextEdit* memoContent = nullptr;
};

// The text of a memo as the user typed it: line breaks as "\n", no space changed.
QString MemoText(const QPlainTextEdit& AMemo);
