// Renders every page of ravelstow's main window to PNG files, with a layout open, at the
// window sizes given: the pictures of docs/screenshots (scripts/screenshots.sh runs it).
//
//   ravelstow_screenshots OUTDIR [--layout FILE.asxml] [--size WxH]...
//
// Defaults: the layout examples/example.asxml of the source tree, the sizes 1280x800 and
// 1920x1080. The files are main-NN-PAGE-WxH.png (NN the page's number, PAGE its help page's
// name). Runs on any platform plugin; scripts/screenshots.sh uses the offscreen one. The
// settings folder is a temporary one, so the pictures show the built-in addresses.
#include "QtDialogServiceUnit.h"
#include "frmRavelstowUnit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

int main(int argc, char** argv) {
  QTemporaryDir ConfigDir;
  qputenv("RAVELSTOW_CONFIG_DIR", ConfigDir.path().toUtf8());
  QApplication App(argc, argv);
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("folder of the pictures"));
  Parser.addOption({QStringLiteral("layout"), QStringLiteral("structure file to open"), QStringLiteral("FILE")});
  Parser.addOption({QStringLiteral("size"), QStringLiteral("window size, e.g. 1280x800 (repeatable)"),
                    QStringLiteral("WxH")});
  Parser.addHelpOption();
  Parser.process(App);
  if (Parser.positionalArguments().size() != 1) {
    Parser.showHelp(2);
  }
  const QString OutDir = Parser.positionalArguments().first();
  QDir().mkpath(OutDir);
  const QString Layout = Parser.isSet(QStringLiteral("layout"))
                             ? Parser.value(QStringLiteral("layout"))
                             : QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/example.asxml");
  QStringList Sizes = Parser.values(QStringLiteral("size"));
  if (Sizes.isEmpty()) {
    Sizes = {QStringLiteral("1280x800"), QStringLiteral("1920x1080")};
  }

  TQtDialogService Dialogs;
  TfrmRavelstow Window(Dialogs);
  Dialogs.SetParentWindow(&Window);
  Window.OpenAddress = [](const QString&) {};
  Window.show();
  if (!Window.OpenStructureFile(Layout)) {
    std::fprintf(stderr, "error: cannot open %s\n", qPrintable(Layout));
    return 1;
  }
  // An archive directory beside the layout, as a modeller would name one.
  Window.Project().SetArchiveDirectory(QFileInfo(Layout).absolutePath() + QStringLiteral("/archive"));
  // The tree page with a model selected, its description in the box below.
  if (auto* Tree = Window.findChild<QTreeView*>(QStringLiteral("tvArchive"))) {
    const TArchiveLayout& Project = Window.Project().Layout();
    if (Project.FInputNode && Project.FInputNode->ChildCount() > 0) {
      Tree->setCurrentIndex(Window.TreeModel().IndexOf(Project.FInputNode->Child(0)));
    }
  }
  int Written = 0;
  for (const QString& Size : Sizes) {
    const QStringList Parts = Size.split(QLatin1Char('x'));
    if (Parts.size() != 2 || Parts[0].toInt() <= 0 || Parts[1].toInt() <= 0) {
      std::fprintf(stderr, "error: size %s is not WxH\n", qPrintable(Size));
      return 2;
    }
    Window.resize(Parts[0].toInt(), Parts[1].toInt());
    for (int Page = 0; Page < rpPageCount; ++Page) {
      Window.ShowPage(Page);
      QApplication::processEvents();
      const QString Name = QStringLiteral("%1/main-%2-%3-%4.png")
                               .arg(OutDir)
                               .arg(Page, 2, 10, QLatin1Char('0'))
                               .arg(QFileInfo(TfrmRavelstow::HelpPageName(Page)).completeBaseName(), Size);
      if (!Window.grab().save(Name)) {
        std::fprintf(stderr, "error: cannot write %s\n", qPrintable(Name));
        return 1;
      }
      ++Written;
    }
  }
  std::printf("%d pictures in %s\n", Written, qPrintable(QDir::toNativeSeparators(OutDir)));
  return 0;
}
