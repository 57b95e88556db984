// Draws every window and dialog of ravelstow offscreen, with the example layout, to PNG files.
//
//   ravelstow_screenshots --out DIR --examples DIR [--help-images DIR] [--screen WxH]...
//                         [--only NAME]... [--list]
//
// Each picture is NAME.png, the window at the size it opens with (the windows that fill the
// screen at the first --screen size, 1280x800 without one). With --screen, every picture is
// drawn once more as it would stand on a screen of that size, NAME@WxH.png: the window centred
// on the screen, cut where it would not fit (the program says so), to look at before a release.
// With --help-images, the pictures a help page shows are written there too, made smoothly
// smaller where they are wider than the help window shows them (HelpImageWidth).
//   ravelstow_screenshots --help-picture IN.png OUT.png
// writes such a copy of a picture drawn elsewhere (Quenmark's help shows the metadata editor's).
// Run with QT_QPA_PLATFORM=offscreen (scripts/screenshots.sh does).
#include "ScreenshotListUnit.h"

#include "QuenmarkHelpPagesUnit.h"
#include "frmHelpUnit.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

QTextStream& Err() {
  static QTextStream Stream(stderr);
  return Stream;
}

bool CopyFolder(const QString& AFrom, const QString& ATo) {
  const QDir From(QFileInfo(AFrom).absoluteFilePath());
  QDirIterator It(From.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int Copied = 0;
  while (It.hasNext()) {
    const QString Source = It.next();
    const QString Target = ATo + QLatin1Char('/') + From.relativeFilePath(Source);
    QDir().mkpath(QFileInfo(Target).path());
    if (!QFile::copy(Source, Target)) {
      return false;
    }
    ++Copied;
  }
  return Copied > 0;
}

void Settle() {
  for (int I = 0; I < 5; ++I) {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
  }
}

QSize ParseSize(const QString& AText) {
  const QStringList Parts = AText.split(QLatin1Char('x'));
  return Parts.size() == 2 ? QSize(Parts[0].toInt(), Parts[1].toInt()) : QSize();
}

// The widest picture a help page shows at its own size.
const int HelpImageWidth = 840;

// APicture as a help page shows it: no wider than HelpImageWidth.
QPixmap HelpPicture(const QPixmap& APicture) {
  return APicture.width() > HelpImageWidth ? APicture.scaledToWidth(HelpImageWidth, Qt::SmoothTransformation) : APicture;
}

// What Framed adds to a window.
const int TitleBar = 28;
const QSize FrameSize(2, TitleBar + 1);

// The caption as a desktop shows it: the "[*]" placeholder becomes "*" while the window is
// modified, and goes otherwise.
QString ShownCaption(const QWidget* AWindow) {
  QString Caption = AWindow->windowTitle();
  Caption.replace(QStringLiteral("[*]"), AWindow->isWindowModified() ? QStringLiteral("*") : QString());
  return Caption;
}

// The window's picture under a plain title bar with its caption, as a desktop would frame it.
QPixmap Framed(const QPixmap& AWindow, const QString& ACaption) {
  const int Bar = TitleBar;
  QPixmap Frame(AWindow.width() + 2, AWindow.height() + Bar + 1);
  Frame.fill(QColor(0x50, 0x5a, 0x64));
  QPainter Painter(&Frame);
  QFont Font = QApplication::font();
  Font.setBold(true);
  Painter.setFont(Font);
  Painter.setPen(Qt::white);
  Painter.drawText(QRect(10, 0, Frame.width() - 20, Bar), Qt::AlignVCenter | Qt::AlignLeft, ACaption);
  Painter.drawPixmap(1, Bar, AWindow);
  return Frame;
}

// The window's picture with the popups open over it (a drop-down list), where they stand.
QPixmap GrabWithPopups(QWidget* AWindow) {
  QPixmap Picture = AWindow->grab();
  QPainter Painter(&Picture);
  for (QWidget* Popup : QApplication::topLevelWidgets()) {
    if (Popup->isVisible() && Popup->windowType() == Qt::Popup) {
      Painter.drawPixmap(Popup->mapToGlobal(QPoint()) - AWindow->mapToGlobal(QPoint()), Popup->grab());
    }
  }
  return Picture;
}

// AShot drawn on a screen of AScreen: a desktop background with the window centred on it.
QPixmap OnScreen(const QPixmap& AShot, const QSize& AScreen, bool& AFits) {
  QPixmap Screen(AScreen);
  Screen.fill(QColor(0x3a, 0x4a, 0x5a));
  QPainter Painter(&Screen);
  const QSize Size = AShot.size() / AShot.devicePixelRatio();
  AFits = Size.width() <= AScreen.width() && Size.height() <= AScreen.height();
  const QPoint At(std::max(0, (AScreen.width() - Size.width()) / 2), std::max(0, (AScreen.height() - Size.height()) / 2));
  Painter.drawPixmap(QRect(At, Size), AShot);
  return Screen;
}

}  // namespace

int main(int argc, char** argv) {
  // A settings folder of its own: the pictures show the built-in addresses, and the user's
  // settings stay untouched.
  QTemporaryDir ConfigDir;
  qputenv("RAVELSTOW_CONFIG_DIR", ConfigDir.path().toUtf8());
  qputenv("QUENMARK_CONFIG_DIR", ConfigDir.path().toUtf8());
  QApplication App(argc, argv);
  QString Out;
  QString Examples;
  QString HelpImages;
  QList<QSize> Screens;
  QStringList Only;
  bool List = false;
  const QStringList Args = App.arguments();
  if (Args.size() == 4 && Args[1] == QLatin1String("--help-picture")) {
    const QPixmap Picture(Args[2]);
    if (Picture.isNull() || !HelpPicture(Picture).save(Args[3])) {
      Err() << "screenshots: cannot make " << Args[3] << " from " << Args[2] << '\n';
      return 1;
    }
    return 0;
  }
  for (int I = 1; I < Args.size(); ++I) {
    const QString& Arg = Args[I];
    const bool HasValue = I + 1 < Args.size();
    if (Arg == QLatin1String("--out") && HasValue) {
      Out = Args[++I];
    } else if (Arg == QLatin1String("--examples") && HasValue) {
      Examples = Args[++I];
    } else if (Arg == QLatin1String("--help-images") && HasValue) {
      HelpImages = Args[++I];
    } else if (Arg == QLatin1String("--screen") && HasValue) {
      const QSize Size = ParseSize(Args[++I]);
      if (Size.isEmpty()) {
        Err() << "screenshots: a screen size is WIDTHxHEIGHT, such as 1280x800\n";
        return 2;
      }
      Screens.append(Size);
    } else if (Arg == QLatin1String("--only") && HasValue) {
      Only.append(Args[++I]);
    } else if (Arg == QLatin1String("--list")) {
      List = true;
    } else {
      Err() << "usage: ravelstow_screenshots --out DIR --examples DIR [--help-images DIR] [--screen WxH]... "
               "[--only NAME]... [--list]\n";
      return 2;
    }
  }
  if (List) {
    QTextStream Stdout(stdout);
    for (const TShot& Shot : Screenshots()) {
      Stdout << Shot.Name << '\t' << Shot.HelpPage << '\t' << Shot.What << '\n';
    }
    return 0;
  }
  if (Out.isEmpty() || Examples.isEmpty()) {
    Err() << "screenshots: --out and --examples are needed\n";
    return 2;
  }
  // A folder of a fixed name, so that the captions and addresses in the pictures stay the
  // same from run to run.
  QDir Root(QDir::tempPath() + QStringLiteral("/ravelstow-screenshots"));
  Root.removeRecursively();
  const QString ExampleCopy = Root.filePath(QStringLiteral("example"));
  const QString HelpCopy = Root.filePath(QStringLiteral("Help"));
  if (!CopyFolder(Examples, ExampleCopy)) {
    Err() << "screenshots: cannot copy " << Examples << '\n';
    return 1;
  }
  if (!CopyFolder(HelpFolder(), HelpCopy)) {
    Err() << "screenshots: cannot copy the help pages from " << HelpFolder() << '\n';
    return 1;
  }
  const QString QuenmarkHelpCopy = Root.filePath(QStringLiteral("QuenmarkHelp"));
  const QString QuenmarkPages = FindHelpFolder(QCoreApplication::applicationDirPath(), QuenmarkHelp());
  if (!CopyFolder(QuenmarkPages, QuenmarkHelpCopy)) {
    Err() << "screenshots: cannot copy the help pages from " << QuenmarkPages << '\n';
    return 1;
  }
  QDir().mkpath(Out);
  const QSize MainSize = Screens.isEmpty() ? QSize(1280, 800) : Screens.first();

  TSilentDialogs Dialogs;
  int Failures = 0;
  for (const TShot& Shot : Screenshots()) {
    if (!Only.isEmpty() && !Only.contains(Shot.Name)) {
      continue;
    }
    QWidget Owner;
    Owner.resize(MainSize);
    TShotContext Context{ExampleCopy, ExampleCopy + QStringLiteral("/example.asxml"), HelpCopy, QuenmarkHelpCopy,
                         &Dialogs, &Owner};
    QWidget* Window = Shot.Make(Context);
    if (!Window) {
      Err() << "screenshots: " << Shot.Name << " made no window\n";
      ++Failures;
      continue;
    }
    if (Shot.FillsScreen) {
      Window->resize(MainSize - FrameSize);
    }
    Window->show();
    Settle();
    const QPixmap Picture = Framed(GrabWithPopups(Window), ShownCaption(Window));
    const QString File = Out + QLatin1Char('/') + Shot.Name + QStringLiteral(".png");
    if (!Picture.save(File)) {
      Err() << "screenshots: cannot write " << File << '\n';
      ++Failures;
    }
    if (!HelpImages.isEmpty() && !Shot.HelpPage.isEmpty()) {
      QDir().mkpath(HelpImages);
      const QPixmap Small = HelpPicture(Picture);
      const QString HelpFile = HelpImages + QLatin1Char('/') + Shot.Name + QStringLiteral(".png");
      if (!Small.save(HelpFile)) {
        Err() << "screenshots: cannot write " << HelpFile << '\n';
        ++Failures;
      }
    }
    for (const QSize& Screen : Screens) {
      QPixmap Full = Picture;
      if (Shot.FillsScreen && Window->size() != Screen - FrameSize) {
        Window->resize(Screen - FrameSize);
        Settle();
        Full = Framed(GrabWithPopups(Window), ShownCaption(Window));
      }
      bool Fits = true;
      const QString ScreenFile = QStringLiteral("%1/%2@%3x%4.png").arg(Out, Shot.Name).arg(Screen.width()).arg(Screen.height());
      OnScreen(Full, Screen, Fits).save(ScreenFile);
      if (!Fits) {
        Err() << "screenshots: " << Shot.Name << " (" << Full.width() << "x" << Full.height() << ") does not fit on "
              << Screen.width() << "x" << Screen.height() << '\n';
      }
    }
    Window->close();
    delete Window;
    Settle();
    QTextStream(stdout) << File << '\n';
  }
  Root.removeRecursively();
  return Failures == 0 ? 0 : 1;
}
