// The shape of the code: no two units include each other, directly or in a circle, and no
// include runs against the layers (common, metadata, archive, metadata_editor, then the two
// programs). A unit is a header with its source; includes are resolved by path.
#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Two tests read the source tree as text, turn its quoted includes into one graph of units and
// check the shape of that graph. ReadGraph fills Edges, which Circles and the layer test walk, and
// IncludeLines, which only supplies the places for failure messages. The folder list is used both
// to scan for files and to resolve bare include names, so its order decides which folder wins when
// two hold the same name.
const QStringList CodeFolders{"common", "metadata", "archive", "metadata_editor", "archiver", "standalone_editor",
                               "tools"};

// The layer of a top-level folder; an include may only reach the same layer or a lower one.
int LayerOf(const QString& AUnit) {
  // Only the part before the first slash counts, so "metadata/gdal/Reader" is in layer 1. A folder
  // not named below falls into the top layer, where it may include everything beneath it.
  const QString Top = AUnit.section(u'/', 0, 0);
  if (Top == QLatin1String("common")) return 0;
  if (Top == QLatin1String("metadata")) return 1;
  if (Top == QLatin1String("archive")) return 2;
  if (Top == QLatin1String("metadata_editor")) return 3;
  return 4;  // archiver, standalone_editor, tools (the screenshot renderer)
}

struct TUnitGraph {
  QMap<QString, QSet<QString>> Edges;       // unit -> units it includes
  // The key is spelled the same way in ReadGraph and in both tests; a different spelling would
  // find nothing and lose the places from the message.
  QMap<QString, QStringList> IncludeLines;  // "unit -> unit" -> where
};

TUnitGraph ReadGraph(const QString& ARoot) {
  TUnitGraph Graph;
  const QRegularExpression Include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
  for (const QString& Folder : CodeFolders) {
    QDirIterator It(ARoot + u'/' + Folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
      const QString Path = It.next();
      const QString Relative = QDir(ARoot).relativeFilePath(Path);
      // "archive/x/A.h" and "archive/x/A.cpp" both become "archive/x/A", so the includes of header
      // and source are merged in one node.
      const QString Unit = Relative.left(Relative.lastIndexOf(u'.'));
      // Creates the entry even when the unit includes nothing, so that it is counted and visited.
      Graph.Edges[Unit];
      QFile File(Path);
      if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << Path.toStdString();
        continue;
      }
      int LineNumber = 0;
      for (const QByteArray& Line : File.readAll().split('\n')) {
        ++LineNumber;
        const auto Match = Include.match(QString::fromUtf8(Line));
        if (!Match.hasMatch()) continue;
        const QString Name = Match.captured(1);
        // The including file's own folder comes first, then the root, then each code folder; the
        // first existing file ends the search. A name found nowhere adds no edge and no failure.
        QStringList Candidates{QFileInfo(Path).absolutePath() + u'/' + Name, ARoot + u'/' + Name};
        for (const QString& Top : CodeFolders) Candidates << ARoot + u'/' + Top + u'/' + Name;
        for (const QString& Candidate : Candidates) {
          if (!QFileInfo(Candidate).isFile()) continue;
          // The canonical path drops ".." parts, so an include through them gives the same unit
          // name as the scan.
          const QString Target = QDir(ARoot).relativeFilePath(QFileInfo(Candidate).canonicalFilePath());
          const QString TargetUnit = Target.left(Target.lastIndexOf(u'.'));
          if (TargetUnit != Unit) {
            Graph.Edges[Unit].insert(TargetUnit);
            Graph.IncludeLines[Unit + QStringLiteral(" -> ") + TargetUnit]
                << Relative + u':' + QString::number(LineNumber);
          }
          break;
        }
      }
    }
  }
  return Graph;
}

// Strongly connected components of more than one unit (Tarjan), each sorted.
QList<QStringList> Circles(const TUnitGraph& AGraph) {
  QMap<QString, int> Index, Low;
  QSet<QString> OnStack;
  QStringList Stack;
  QList<QStringList> Found;
  int Next = 0;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const QString&)> Visit = [&](const QString& AUnit) {
    Index[AUnit] = Low[AUnit] = Next++;
    Stack << AUnit;
    OnStack.insert(AUnit);
    for (const QString& To : AGraph.Edges.value(AUnit)) {
      if (!Index.contains(To)) {
        Visit(To);
        Low[AUnit] = std::min(Low[AUnit], Low[To]);
      } else if (OnStack.contains(To)) {
        // A unit already off the stack belongs to a finished component and must not lower this
        // one.
        Low[AUnit] = std::min(Low[AUnit], Index[To]);
      }
    }
    // Nothing below this unit on the stack is reachable, so it and all above it form one
    // component. With A -> B -> C -> B the indexes are 0, 1, 2 and Low becomes 0, 1, 1: B takes C
    // off with it, and A remains alone and is dropped.
    if (Low[AUnit] == Index[AUnit]) {
      QStringList Component;
      QString Unit;
      do {
        Unit = Stack.takeLast();
        OnStack.remove(Unit);
        Component << Unit;
      } while (Unit != AUnit);
      if (Component.size() > 1) {
        Component.sort();
        Found << Component;
      }
    }
  };
  for (auto It = AGraph.Edges.keyBegin(); It != AGraph.Edges.keyEnd(); ++It) {
    if (!Index.contains(*It)) Visit(*It);
  }
  return Found;
}

TEST(UnitGraph, NoCircleOfUnits) {
  const TUnitGraph Graph = ReadGraph(QStringLiteral(RAVELSTOW_SOURCE_DIR));
  // An empty or misplaced scan would otherwise pass, having no circles.
  ASSERT_GT(Graph.Edges.size(), 50);
  for (const QStringList& Circle : Circles(Graph)) {
    QStringList Where;
    for (const QString& From : Circle) {
      for (const QString& To : Graph.Edges.value(From)) {
        if (Circle.contains(To)) Where << Graph.IncludeLines.value(From + QStringLiteral(" -> ") + To);
      }
    }
    ADD_FAILURE() << "units that include each other: " << Circle.join(QStringLiteral(", ")).toStdString()
                  << "\n  " << Where.join(QStringLiteral("\n  ")).toStdString();
  }
}

TEST(UnitGraph, IncludesRunDownTheLayers) {
  const TUnitGraph Graph = ReadGraph(QStringLiteral(RAVELSTOW_SOURCE_DIR));
  for (auto It = Graph.Edges.cbegin(); It != Graph.Edges.cend(); ++It) {
    for (const QString& To : It.value()) {
      const QString From = It.key();
      const bool Upwards = LayerOf(To) > LayerOf(From);
      // The layer numbers alone would allow this: archive/ lies below the editor program, and
      // archiver/ shares its layer.
      const bool EditorReachesArchiver = From.startsWith(QLatin1String("standalone_editor/")) &&
                                         (To.startsWith(QLatin1String("archive/")) ||
                                          To.startsWith(QLatin1String("archiver/")));
      const bool ProgramsMeet = (From.startsWith(QLatin1String("archiver/")) &&
                                 To.startsWith(QLatin1String("standalone_editor/")));
      EXPECT_FALSE(Upwards || EditorReachesArchiver || ProgramsMeet)
          << From.toStdString() << " includes " << To.toStdString() << " at "
          << Graph.IncludeLines.value(From + QStringLiteral(" -> ") + To).join(u' ').toStdString();
    }
  }
}

}  // namespace
