// ravelstow tree LAYOUT.asxml [--names]: the archive tree of a structure file.
#include "BuilderSubcommandSupportUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "SubcommandUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>

namespace {

// Prints a layout as indented, tab-separated lines, one for each node. Run opens the project and
// starts PrintNode at every top-level node, and PrintNode calls itself for the children. OneLine
// keeps the format intact by turning line breaks and tabs inside a text into spaces.
QString OneLine(QString AText) {
  // The pair goes first so that it becomes one space; replaced singly, the two characters would
  // leave two.
  AText.replace(QLatin1String("\r\n"), QLatin1String(" "));
  for (const QChar C : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')}) {
    AText.replace(C, QLatin1Char(' '));
  }
  return AText;
}

// Writes the node before its children, so a parent's line stands above its subtree. Depth adds two
// spaces a level: a node at depth 2 starts after four.
void PrintNode(const TArchiveObject* ANode, int ADepth, bool ANames) {
  const QString Text = ANames ? ANode->GetName() : ANode->Text();
  // Only file nodes hold a path to convert to the platform's separators; other texts are shown
  // unchanged, since a slash in them need not be a separator.
  const QString Shown = ANode->StoredNodeType() == ntFile ? NativePath(Text) : Text;
  PrintLine(QString(ADepth * 2, QLatin1Char(' ')) + OneLine(Shown) + QLatin1Char('\t') +
            NodeTypeName(ANode->GetNodeType()) + QLatin1Char('\t') + FileSourceName(ANode->FileSource()) +
            QLatin1Char('\t') + OneLine(ANode->Description()) + QLatin1Char('\t') +
            NodeTypeWords(ANode->GetNodeType()) + QStringLiteral(", ") + FileSourceWords(ANode->FileSource()));
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    PrintNode(ANode->Child(I), ADepth + 1, ANames);
  }
}

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption({QStringLiteral("names"), QStringLiteral("print archive names instead of node texts")});
  if (!ParseSubcommandArguments(Parser, QStringLiteral("tree"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("tree"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first());
  const TArchiveLayout& Layout = Project.Layout();
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    PrintNode(Layout.TopLevel(I), 0, Parser.isSet(QStringLiteral("names")));
  }
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("tree"), QStringLiteral("LAYOUT.asxml [--names]"),
     QStringLiteral("print the archive tree: text (or archive name), kind, origin and description per node, then "
                    "the kind and the origin in words (\"model, from an archive list\")"),
     Run});

}  // namespace
