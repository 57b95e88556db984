// The preview window (an image or a text), the about box and handing addresses to the
// desktop.
#include "ShellOpenUnit.h"
#include "frmAboutUnit.h"
#include "frmHelpUnit.h"
#include "HelpPagesUnit.h"
#include "frmPreviewUnit.h"

#include "DisclaimerTextUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QTextBrowser>

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes the addresses the desktop would open.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  // The addresses in the order they arrived, so tests can check both their number and their
  // sequence.
  QList<QUrl> Opened;
  explicit TUrlCatcher(const QStringList& ASchemes) : FSchemes(ASchemes) {
    for (const QString& Scheme : FSchemes) {
      // Qt calls the handler by the slot's name given as text, so renaming Open without changing
      // this string breaks the catcher with no compile error. Schemes not passed in are left to
      // the desktop.
      QDesktopServices::setUrlHandler(Scheme, this, "Open");
    }
  }
  // The handlers are registered for the whole process. Without this, a later test opening the same
  // scheme would still find the handler of an object that is gone.
  ~TUrlCatcher() override {
    for (const QString& Scheme : FSchemes) {
      QDesktopServices::unsetUrlHandler(Scheme);
    }
  }
 public slots:
  void Open(const QUrl& AUrl) { Opened.append(AUrl); }

 private:
  QStringList FSchemes;
};

// Gives a real encoded image of 40 by 30 pixels, the size the preview test compares. Saving fails,
// and is reported, when Qt has no writer for the format.
QByteArray ImageBytes(const char* AFormat) {
  QImage Image(40, 30, QImage::Format_RGB32);
  Image.fill(Qt::darkGreen);
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Image.save(&Buffer, AFormat));
  return Bytes;
}

}  // namespace

TEST(Preview, ShowsAnImageOrTheText) {
  QTemporaryDir Dir;
  // The upper-case DOMAIN.JPG shows that the case of the extension does not matter, and anim.gif
  // that a GIF is shown as text. The CRLF ends of model.nam come out as plain line feeds. The
  // bytes of notes.txt are UTF-16, little endian: the mark FF FE, then 41 00 and E9 00. Their
  // length 6 is given because a zero byte would otherwise end the string, and the literal is split
  // so that the "A" is not read as part of the hex escape before it.
  const struct {
    const char* Name;
    QByteArray Bytes;
    bool Image;
    QString Text;  // what the text page shows
  } Cases[] = {
      {"thumbnail.png", ImageBytes("PNG"), true, {}},
      {"DOMAIN.JPG", ImageBytes("JPG"), true, {}},
      {"outline.jpeg", ImageBytes("JPG"), true, {}},
      {"anim.gif", QByteArray("GIF89a"), false, QStringLiteral("GIF89a")},
      {"model.nam", QByteArray("BAS6 10 model.bas\r\nLPF 11 model.lpf\r\n"), false,
       QStringLiteral("BAS6 10 model.bas\nLPF 11 model.lpf\n")},
      {"notes.txt", QByteArray("\xFF\xFE" "A\0\xE9\0", 6), false, QStringLiteral("A\u00E9")},
  };
  QWidget Main;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Path = Dir.filePath(QLatin1String(C.Name));
    WriteTestFile(Path, C.Bytes);
    EXPECT_EQ(IsPreviewImage(Path), C.Image);
    TScriptedDialogService Dialogs;
    // A QPointer turns null when its object is deleted, which the last check of the loop relies
    // on.
    QPointer<TfrmPreview> Preview = ShowPreview(&Main, Dialogs, Path);
    ASSERT_TRUE(Preview);
    EXPECT_TRUE(Preview->isVisible());
    EXPECT_FALSE(Preview->isModal());
    EXPECT_EQ(S(Preview->windowTitle()), S(QStringLiteral("Preview ") + Path));
    EXPECT_EQ(Preview->ShowsImage(), C.Image);
    if (C.Image) {
      // The size matches what ImageBytes drew, so the picture was decoded and not merely given an
      // empty view.
      EXPECT_EQ(Preview->ImageView()->Image().size(), QSize(40, 30));
      EXPECT_TRUE(Preview->ImageView()->isVisible());
    } else {
      EXPECT_EQ(S(Preview->Memo()->toPlainText()), S(C.Text));
      EXPECT_TRUE(Preview->Memo()->isReadOnly());
      EXPECT_TRUE(Preview->Memo()->isVisible());
    }
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    // Closing frees it.
    Preview->close();
    // A deferred delete waits for an event loop, and none runs here, so the posted event is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Preview);
  }
}

TEST(Preview, AFileThatCannotBeReadIsReportedAndALargeOneShowsItsStart) {
  QTemporaryDir Dir;
  QWidget Main;
  // Two ways to fail: gone.txt is never written, and broken.png has an image's extension but no
  // image in it. Both must give no window and exactly one error that names the path.
  for (const QString& Name : {QStringLiteral("gone.txt"), QStringLiteral("broken.png")}) {
    TScriptedDialogService Dialogs;
    const QString Path = Dir.filePath(Name);
    if (Name.endsWith(QLatin1String(".png"))) {
      WriteTestFile(Path, "not a picture");
    }
    EXPECT_EQ(ShowPreview(&Main, Dialogs, Path), nullptr);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(Path)) << S(Dialogs.Messages[0].Text);
  }
  const QString Large = Dir.filePath(QStringLiteral("heads.txt"));
  const QByteArray Line("1.000000E+00 2.000000E+00 3.000000E+00\n");
  QByteArray Bytes;
  // The loop ends on the first size above the limit. A line has 39 bytes, so the file exceeds the
  // limit by 1 to 39 bytes, just enough to be cut.
  while (Bytes.size() <= PreviewTextLimit) {
    Bytes += Line;
  }
  WriteTestFile(Large, Bytes);
  TScriptedDialogService Dialogs;
  QPointer<TfrmPreview> Preview = ShowPreview(&Main, Dialogs, Large);
  ASSERT_TRUE(Preview);
  EXPECT_TRUE(Preview->IsCut());
  const QString Text = Preview->Memo()->toPlainText();
  // The 200 characters leave room for the note about the cut, which is part of the shown text.
  EXPECT_LE(Text.size(), PreviewTextLimit + 200);
  EXPECT_TRUE(Text.startsWith(QString::fromLatin1(Line)));
  EXPECT_TRUE(Text.contains(QStringLiteral("first 4 MB"))) << S(Text.right(200));
  delete Preview;
}

TEST(AboutBox, ShowsTheNoticeTheLibrariesAndTheVersionAndOpensAnAddress) {
  TfrmAboutRavelstow About;
  EXPECT_EQ(S(About.windowTitle()), "About");
  EXPECT_EQ(S(About.Notice()->toPlainText()), S(DisclaimerText()));
  EXPECT_TRUE(About.Notice()->isReadOnly());
  QTableWidget& Grid = *About.Libraries();
  ASSERT_EQ(Grid.columnCount(), 3);
  EXPECT_EQ(S(Grid.horizontalHeaderItem(0)->text()), "Item");
  EXPECT_EQ(S(Grid.horizontalHeaderItem(2)->text()), "URL");
  ASSERT_EQ(Grid.rowCount(), 6);
  // The order is that of the rows. The space after a name makes sure the whole name matches and
  // that something, such as a version, can follow it.
  const char* Names[] = {"Qt ", "pugixml ", "libzip ", "zlib ", "GDAL ", "PROJ "};
  for (int Row = 0; Row < 6; ++Row) {
    EXPECT_TRUE(Grid.item(Row, 0)->text().startsWith(QLatin1String(Names[Row]))) << S(Grid.item(Row, 0)->text());
    EXPECT_FALSE(Grid.item(Row, 1)->text().isEmpty());
    EXPECT_TRUE(Grid.item(Row, 2)->text().startsWith(QLatin1String("https://")));
    EXPECT_FALSE(Grid.item(Row, 0)->flags() & Qt::ItemIsEditable);
  }
  EXPECT_TRUE(Grid.item(0, 0)->text().contains(QString::fromLatin1(qVersion())));
  // findChildren is used rather than findChild so that a second label of the same name would be
  // noticed.
  const QList<QLabel*> Labels = About.findChildren<QLabel*>(QStringLiteral("lblVersion"));
  ASSERT_EQ(Labels.size(), 1);
  EXPECT_EQ(S(Labels[0]->text()), "Version 1.0");

  // Made before the key press, so the address lands here instead of starting a browser.
  TUrlCatcher Catcher({QStringLiteral("https")});
  About.show();
  // The current cell is in the first column of row 2, libzip; Return must open the address in the
  // third column of that same row.
  Grid.setCurrentCell(2, 0);
  QTest::keyClick(&Grid, Qt::Key_Return);
  ASSERT_EQ(Catcher.Opened.size(), 1);
  EXPECT_EQ(S(Catcher.Opened[0].toString()), S(Grid.item(2, 2)->text()));
}

TEST(ShellOpen, WebAddressesAndFilesGoToTheDesktop) {
  EXPECT_EQ(S(ShellAddress(QStringLiteral("https://www.example.org/a b")).toString()), "https://www.example.org/a b");
  EXPECT_EQ(S(ShellAddress(QStringLiteral("mailto:help@example.org")).scheme()), "mailto");
  EXPECT_EQ(S(ShellAddress(QStringLiteral("/data/model report.pdf")).toLocalFile()), "/data/model report.pdf");
  // A bare file name becomes an absolute path, hence the slash expected in front of it.
  EXPECT_TRUE(ShellAddress(QStringLiteral("report.pdf")).toLocalFile().endsWith(QStringLiteral("/report.pdf")));
  EXPECT_TRUE(ShellAddress(QStringLiteral("report.pdf")).isLocalFile());

  TUrlCatcher Catcher({QStringLiteral("https"), QStringLiteral("file")});
  EXPECT_TRUE(OpenInShell(QStringLiteral("https://www.example.org/archives")));
  EXPECT_TRUE(OpenInShell(QStringLiteral("/data/readme.txt")));
  // Blank text is refused, and the count of 2 below shows that nothing reached the desktop for it.
  EXPECT_FALSE(OpenInShell(QStringLiteral("  ")));
  ASSERT_EQ(Catcher.Opened.size(), 2);
  EXPECT_EQ(S(Catcher.Opened[0].toString()), "https://www.example.org/archives");
  EXPECT_EQ(S(Catcher.Opened[1].toLocalFile()), "/data/readme.txt");
}

TEST(HelpWindow, WebLinksAndDocumentsGoToTheUsersPrograms) {
  QWidget Main;
  ShowHelpPage(&Main, HelpPages::Contents);
  TfrmHelp* Help = HelpWindow(&Main);
  // The page shown before the clicks; it serves as the base for the relative link and must still
  // be shown at the end.
  const QUrl Shown = Help->Browser()->source();
  TUrlCatcher Catcher({QStringLiteral("https"), QStringLiteral("file")});
  // Emitting the browser's own signal stands in for a mouse click on a link.
  emit Help->Browser()->anchorClicked(QUrl(QStringLiteral("https://www.example.org/archiving")));
  // A relative link is resolved against the folder of the shown page: from /help/index.html it
  // would be /help/report.pdf.
  emit Help->Browser()->anchorClicked(QUrl(QStringLiteral("report.pdf")));
  ASSERT_EQ(Catcher.Opened.size(), 2);
  EXPECT_EQ(S(Catcher.Opened[0].toString()), "https://www.example.org/archiving");
  EXPECT_EQ(S(Catcher.Opened[1].toLocalFile()), S(QFileInfo(Shown.toLocalFile()).dir().filePath(QStringLiteral("report.pdf"))));
  // The links went outside, so the browser itself must not have moved to them.
  EXPECT_EQ(Help->Browser()->source(), Shown);
}

#include "PreviewAboutShellTest.moc"
