// The preview of a file of the layout: an image (.png, .jpg, .jpeg) or, for every other
// file, its text. One window per preview, shown beside the main window and freed when closed.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class IDialogService;
class QPlainTextEdit;
class QStackedWidget;

// Whether AFileName is shown as an image: its extension, lower-cased, is ".png", ".jpg" or
// ".jpeg" (".gif" and the rest are shown as text).
bool IsPreviewImage(const QString& AFileName);

// The most of a file the text page shows; the rest is left out, and the page says so.
inline constexpr qint64 PreviewTextLimit = 4 * 1024 * 1024;

// The image page: the picture at its own size, or made smaller to fit the window.
class TPreviewImage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void SetImage(const QImage& AImage);
  const QImage& Image() const { return FImage; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  QImage FImage;
};

class TfrmPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmPreview(QWidget* AOwner = nullptr);

  // Loads AFileName, as an image or as text, and shows its page; the caption becomes
  // "Preview " and the file name. False, after the error box, when it cannot be read.
  bool LoadFile(const QString& AFileName, IDialogService& ADialogs);

  bool ShowsImage() const;
  QPlainTextEdit* Memo() const { return FMemo; }
  TPreviewImage* ImageView() const { return FImage; }
  // True when the text page shows only the start of a larger file.
  bool IsCut() const { return FCut; }

 private:
  QStackedWidget* FPages = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  TPreviewImage* FImage = nullptr;
  bool FCut = false;
};

// Opens a preview of AFileName owned by AOwner, shown without blocking; null (after the
// error box) when the file cannot be read.
TfrmPreview* ShowPreview(QWidget* AOwner, IDialogService& ADialogs, const QString& AFileName);
