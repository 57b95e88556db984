#include "frameCustomMetaDataUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataValidityUnit.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Passes a dragged file on from a value control (a memo would take it as text) to the
// panels around it, so that a file dropped on the value area opens as on the editor panel.
class TFileDropPassOn : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::DragEnter || AEvent->type() == QEvent::DragMove || AEvent->type() == QEvent::Drop) {
      const QMimeData* Data = static_cast<QDropEvent*>(AEvent)->mimeData();
      if (Data != nullptr && Data->hasUrls()) {
        for (const QUrl& Url : Data->urls()) {
          if (Url.isLocalFile()) {
            AEvent->ignore();
            return true;
          }
        }
      }
    }
    return QObject::eventFilter(AWatched, AEvent);
  }
};

// Below this the splitter does not squeeze the value controls: they scroll instead.
constexpr int MaxBottomMinimum = 140;
constexpr int MemoMinimum = 20;

}  // namespace

// ---------------------------------------------------------------------------------------
// TDescriptionSplitter

TDescriptionSplitter::TDescriptionSplitter(QWidget* AParent) : QSplitter(Qt::Vertical, AParent) {
  setObjectName(QStringLiteral("splResize"));
  setHandleWidth(12);
  setChildrenCollapsible(false);
  connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
    if (count() > 0) {
      FMemoHeight = sizes().value(0);
      emit MemoHeightDragged(FMemoHeight);
    }
  });
}

void TDescriptionSplitter::SetMemoHeight(int AHeight) {
  FMemoHeight = std::max(AHeight, MemoMinimum);
  Apply();
}

void TDescriptionSplitter::resizeEvent(QResizeEvent* AEvent) {
  QSplitter::resizeEvent(AEvent);
  Apply();
}

void TDescriptionSplitter::Apply() {
  if (count() < 2) {
    return;
  }
  const int Total = height() - handleWidth();
  if (Total <= 0) {
    return;
  }
  const int BottomMinimum = std::max(widget(1)->minimumHeight(), widget(1)->minimumSizeHint().height());
  const int Memo = std::clamp(FMemoHeight, MemoMinimum, std::max(MemoMinimum, Total - BottomMinimum));
  setSizes({Memo, std::max(0, Total - Memo)});
}

// ---------------------------------------------------------------------------------------
// TframeCustomMetaData

TframeCustomMetaData::TframeCustomMetaData(QWidget* AOwner) : QWidget(AOwner) {
  setObjectName(QStringLiteral("TframeCustomMetaData"));
  QFont Font = font();
  Font.setPixelSize(16);
  setFont(Font);

  memoDescription = new QPlainTextEdit;
  memoDescription->setObjectName(QStringLiteral("memoDescription"));
  memoDescription->setReadOnly(true);
  memoDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoDescription->setTabChangesFocus(true);
  memoDescription->setMinimumHeight(MemoMinimum);
  memoDescription->setFocusPolicy(Qt::StrongFocus);

  pnlBottom = new QWidget;
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  FBottomLayout = new QVBoxLayout(pnlBottom);
  FBottomLayout->setContentsMargins(8, 8, 8, 8);

  FScroll = new QScrollArea;
  FScroll->setObjectName(QStringLiteral("scrollBottom"));
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setWidgetResizable(true);
  FScroll->setWidget(pnlBottom);
  FScroll->setFocusPolicy(Qt::NoFocus);

  splResize = new TDescriptionSplitter;
  splResize->addWidget(memoDescription);
  splResize->addWidget(FScroll);
  splResize->setStretchFactor(0, 0);
  splResize->setStretchFactor(1, 1);
  connect(splResize, &TDescriptionSplitter::MemoHeightDragged, this, &TframeCustomMetaData::memoDescriptionResize);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(splResize);
}

TframeCustomMetaData::~TframeCustomMetaData() {
  // The controls go silently: a control losing focus as it is destroyed writes nothing.
  for (QObject* Child : findChildren<QObject*>()) {
    Child->blockSignals(true);
  }
}

void TframeCustomMetaData::GetMetaData(ICustomMetaData* AData) {
  FData = AData;
  FItem = dynamic_cast<TCustomMetaDataItem*>(AData);
  splResize->SetMemoHeight(static_cast<int>(std::lround(AData->TextHeight())));
  memoDescription->setPlainText(AData->ShortName() + QStringLiteral(": ") + AData->Description());
  memoDescriptionApplyStyleLookup();
  // Files dragged over the value controls go on to the editor panel.
  auto* PassOn = new TFileDropPassOn(this);
  for (QWidget* Control : pnlBottom->findChildren<QWidget*>()) {
    if (Control->acceptDrops()) {
      Control->installEventFilter(PassOn);
    }
  }
  // The value controls keep the room they need up to a limit; beyond it they scroll.
  FScroll->setMinimumHeight(std::min(pnlBottom->minimumSizeHint().height(), MaxBottomMinimum));
}

void TframeCustomMetaData::memoDescriptionApplyStyleLookup() {
  // The definition on the requirement colour, framed in black.
  const QColor Color = QColor::fromRgba(FMemoColor);
  memoDescription->setStyleSheet(QStringLiteral("QPlainTextEdit#memoDescription { background-color: %1; "
                                                "color: black; border: 1px solid black; }")
                                     .arg(Color.name(QColor::HexArgb)));
}

void TframeCustomMetaData::memoDescriptionResize(int AHeight) {
  if (FData != nullptr) {
    FData->SetTextHeight(static_cast<float>(AHeight));
  }
}

void TframeCustomMetaData::Edit(const std::function<void()>& AChange, bool AMerge) {
  if (FEditing || FItem == nullptr) {
    AChange();
    return;
  }
  FEditing = true;
  const auto Done = qScopeGuard([this] { FEditing = false; });
  const auto Change = [&] { TMetaDataRecord::EditValue(*FItem, AChange); };
  if (FRecorder) {
    // The box being typed in (the panel itself when the focus is elsewhere).
    QWidget* Box = QApplication::focusWidget();
    const void* Key = AMerge ? (Box != nullptr && isAncestorOf(Box) ? static_cast<const void*>(Box) : this) : nullptr;
    FRecorder(*FItem, Key, Change);
  } else {
    Change();
  }
  if (FKeptTextNotice != nullptr) {
    FKeptTextNotice->hide();
  }
}

void TframeCustomMetaData::ShowKeptTextNotice() {
  if (FItem == nullptr || !FItem->KeepsFileText()) {
    return;
  }
  // A text the standard allows but this program cannot read into the controls (a time
  // without seconds) is kept and noted; one the standard does not allow is noted in red.
  const bool Invalid = ValueValidity(*FItem) == vmInvalidValue;
  const QString Text = FItem->GetStringContent();
  bool Readable = true;
  if (FItem->Kind() == mkDate) {
    TDateMetaDataItem Scratch;
    Readable = ParseCsdgmDate(Scratch, Text);
  } else if (FItem->Kind() == mkTime) {
    TTimeMetaDataItem Scratch;
    Readable = ParseCsdgmTime(Scratch, Text);
  }
  if (!Invalid && Readable) {
    return;
  }
  if (FKeptTextNotice == nullptr) {
    FKeptTextNotice = new QLabel;
    FKeptTextNotice->setObjectName(QStringLiteral("lblKeptText"));
    FKeptTextNotice->setWordWrap(true);
    FKeptTextNotice->setTextFormat(Qt::PlainText);
    FBottomLayout->insertWidget(0, FKeptTextNotice);
  }
  FKeptTextNotice->setStyleSheet(Invalid ? QStringLiteral("QLabel { background-color: rgba(255, 0, 0, 51); padding: 2px; }")
                                         : QStringLiteral("QLabel { padding: 2px; }"));
  FKeptTextNotice->setText(tr("In the file: \"%1\" (kept until the value is edited)").arg(Text));
  FKeptTextNotice->show();
  FScroll->setMinimumHeight(std::min(pnlBottom->minimumSizeHint().height(), MaxBottomMinimum));
}
