/*
 * Shows one file in a window of its own, either as a picture or as read-only text. ShowPreview
 * creates the window and lets LoadFile pick the page by the file's extension; when loading fails,
 * the error is reported through the dialog service and the window is deleted without having been
 * shown. Both pages sit in one stacked widget, whose current page records which kind is loaded.
 * Text beyond PreviewTextLimit is cut off, and a closing note says so.
 */
#include "frmPreviewUnit.h"
#include "WindowSizeUnit.h"

#include "DialogServiceUnit.h"
#include "FileNameUnit.h"
#include "TextFileUnit.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeySequence>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

bool IsPreviewImage(const QString& AFileName) {
  const QString Extension = ExtractLastExtension(AFileName).toLower();
  return Extension == QLatin1String(".png") || Extension == QLatin1String(".jpg") ||
         Extension == QLatin1String(".jpeg");
}

void TPreviewImage::SetImage(const QImage& AImage) {
  FImage = AImage;
  updateGeometry();
  update();
}

QSize TPreviewImage::sizeHint() const { return FImage.isNull() ? QSize(320, 240) : FImage.size(); }

void TPreviewImage::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().color(QPalette::Window));
  if (FImage.isNull()) {
    return;
  }
  QSize Size = FImage.size();
  // A picture is scaled when it is too large for the widget, keeping its proportions; a smaller
  // one is centred at its own size. A 1600 x 1200 picture in an 800 x 800 widget becomes 800 x 600
  // and is drawn from (0, 100).
  if (Size.width() > width() || Size.height() > height()) {
    Size.scale(size(), Qt::KeepAspectRatio);
  }
  const QRect Target(QPoint((width() - Size.width()) / 2, (height() - Size.height()) / 2), Size);
  Painter.setRenderHint(QPainter::SmoothPixmapTransform);
  Painter.drawImage(Target, FImage);
}

TfrmPreview::TfrmPreview(QWidget* AOwner) : QWidget(AOwner, Qt::Window) {
  setObjectName(QStringLiteral("frmPreview"));
  setAttribute(Qt::WA_DeleteOnClose);
  FPages = new QStackedWidget(this);
  FMemo = new QPlainTextEdit(FPages);
  FMemo->setObjectName(QStringLiteral("memoPreview"));
  FMemo->setReadOnly(true);
  FMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FImage = new TPreviewImage(FPages);
  FImage->setObjectName(QStringLiteral("imgPreview"));
  FPages->addWidget(FMemo);
  FPages->addWidget(FImage);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FPages);
  for (const QKeySequence& Key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
    auto* Close = new QShortcut(Key, this);
    connect(Close, &QShortcut::activated, this, &QWidget::close);
  }
  ResizeWithinScreen(this, 800, 600);
}

bool TfrmPreview::ShowsImage() const { return FPages->currentWidget() == FImage; }

bool TfrmPreview::LoadFile(const QString& AFileName, IDialogService& ADialogs) {
  const QString Shown = QDir::toNativeSeparators(AFileName);
  if (IsPreviewImage(AFileName)) {
    QImageReader Reader(AFileName);
    // Applies the orientation stored in the file, so the size used for the window below is that of
    // the turned picture.
    Reader.setAutoTransform(true);
    const QImage Image = Reader.read();
    if (Image.isNull()) {
      ADialogs.Inform(mkError, QStringLiteral("Cannot read %1: %2").arg(Shown, Reader.errorString()));
      return false;
    }
    FImage->SetImage(Image);
    FPages->setCurrentWidget(FImage);
    // The picture at its size, within most of the screen.
    const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    // Small pictures still get a usable window and large ones are held to 80 % of the free screen:
    // 100 x 50 gives 320 x 240, and 4000 x 3000 on 1920 x 1080 gives 1536 x 864.
    QSize Size = Image.size().expandedTo(QSize(320, 240));
    if (Screen) {
      Size = Size.boundedTo(Screen->availableSize() * 0.8);
    }
    resize(Size);
  } else {
    QFile File(AFileName);
    if (!File.open(QIODevice::ReadOnly)) {
      ADialogs.Inform(mkError, QStringLiteral("Cannot read %1: %2").arg(Shown, File.errorString()));
      return false;
    }
    // Asks for one byte more than the limit: receiving it proves that the file is longer. A file
    // of exactly 4194304 bytes is therefore shown whole, without the note.
    QByteArray Bytes = File.read(PreviewTextLimit + 1);
    if (File.error() != QFileDevice::NoError) {
      ADialogs.Inform(mkError, QStringLiteral("Cannot read %1: %2").arg(Shown, File.errorString()));
      return false;
    }
    FCut = Bytes.size() > PreviewTextLimit;
    if (FCut) {
      Bytes.truncate(PreviewTextLimit);
      // End on a whole line (a whole character of UTF-16 and UTF-32).
      const bool Wide = Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF") || Bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4));
      if (Wide) {
        Bytes.truncate(Bytes.size() - Bytes.size() % 4);
      } else if (const qsizetype Break = Bytes.lastIndexOf('\n'); Break > 0) {
        // A line feed byte is not part of a longer character in UTF-8, so the cut cannot split one
        // here. Without a break after the first byte the full cut length is kept.
        Bytes.truncate(Break + 1);
      }
    }
    TTextEncoding Encoding = teUtf8;
    QString Text = DecodeText(Bytes, Encoding);
    if (FCut) {
      Text += QStringLiteral("\n[The preview shows the first %1 MB of this file.]\n").arg(PreviewTextLimit / (1024 * 1024));
    }
    FMemo->setPlainText(Text);
    FPages->setCurrentWidget(FMemo);
  }
  setWindowTitle(QStringLiteral("Preview ") + Shown);
  return true;
}

TfrmPreview* ShowPreview(QWidget* AOwner, IDialogService& ADialogs, const QString& AFileName) {
  auto* Preview = new TfrmPreview(AOwner);
  if (!Preview->LoadFile(AFileName, ADialogs)) {
    // The window was not shown, so no close event will free it through WA_DeleteOnClose.
    delete Preview;
    return nullptr;
  }
  Preview->show();
  Preview->raise();
  return Preview;
}
