#include "frameTextMetaDataUnit.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

QString MemoText(const QPlainTextEdit& AMemo) {
  // The raw text keeps no-break spaces (the plain text would turn them into spaces); the
  // memo's lines are separated by paragraph separators.
  QString Text = AMemo.document()->toRawText();
  Text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return Text;
}

TframeTextMetaData::TframeTextMetaData(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeTextMetaData"));
  memoContent = new QPlainTextEdit;
  memoContent->setObjectName(QStringLiteral("memoContent"));
  memoContent->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoContent->setTabChangesFocus(true);
  memoContent->setMinimumHeight(60);
  BottomLayout()->addWidget(memoContent);
}

void TframeTextMetaData::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  // Filled before it is bound: filling writes nothing.
  memoContent->setPlainText(dynamic_cast<ITextMetaDataItem*>(AData)->Content());
  FData = dynamic_cast<ITextMetaDataItem*>(AData);
  connect(memoContent, &QPlainTextEdit::textChanged, this, &TframeTextMetaData::memoContentChange);
}

void TframeTextMetaData::memoContentChange() {
  if (FData != nullptr) {
    Edit([&] { FData->SetContent(MemoText(*memoContent)); });
  }
}
