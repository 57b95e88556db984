/*
 * Replaces one leading directory by another throughout a layout, and finds the missing folder that
 * such a replacement could start from. UpdatePaths rewrites the archive lists and the whole node
 * tree within one layout update, and only afterwards has the project read its lists again.
 * MissingPathsFolder changes nothing: it tries the lists, then the tree, and stops at the first
 * path that has a missing folder.
 */
#include "project/PathUpdateUnit.h"

#include "PathHelpersUnit.h"

#include <QFileInfo>

#include <functional>

QString UpdatePaths(TArchiveProject& AProject, const QString& APrevious, const QString& ANew) {
  const QString Previous = IncludeTrailingDelimiter(APrevious);
  const QString New = IncludeTrailingDelimiter(ANew);
  if (New.isEmpty() || !QFileInfo(New).isDir()) {
    return QStringLiteral("The new directory does not exist.");
  }
  if (APrevious.isEmpty()) {
    return QStringLiteral("The previous directory has not been specified correctly.");
  }
  TArchiveLayout& Layout = AProject.Layout();
  {
    TLayoutUpdate Update(Layout);
    QStringList Lists = Layout.ArchiveLists();
    for (QString& List : Lists) {
      // The trailing delimiter makes the match end at a folder boundary: going from "C:/old/" to
      // "D:/new/", "C:/old/a/b.txt" becomes "D:/new/a/b.txt", while "C:/older/b.txt" stays.
      if (PathStartsWith(InternalPath(List), Previous)) {
        List = New + InternalPath(List).mid(Previous.size());
      }
    }
    Layout.SetArchiveLists(Lists);
    const std::function<void(TArchiveObject*)> Visit = [&](TArchiveObject* ANode) {
      if (PathStartsWith(ANode->ModelDirectory(), Previous)) {
        ANode->SetModelDirectory(New + ANode->ModelDirectory().mid(Previous.size()));
      }
      if (PathStartsWith(ANode->Text(), Previous)) {
        ANode->SetText(New + ANode->Text().mid(Previous.size()));
      }
      // Children are visited whether or not their parent matched, since each node holds full paths
      // of its own.
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Visit(ANode->Child(I));
      }
    };
    for (int I = 0; I < Layout.TopLevelCount(); ++I) {
      Visit(Layout.TopLevel(I));
    }
    Layout.MarkChanged();
  }
  AProject.ReadArchiveLists();
  return QString();
}

namespace {

// The outermost folder of AFileName that does not exist, with a trailing "/"; empty when the
// file's own folder exists.
QString OutermostMissingFolder(const QString& AFileName) {
  QString Missing;
  QFileInfo Folder(QFileInfo(AFileName).absolutePath());
  // With only "/data" present, "/data/run/out/a.txt" sets Missing to "/data/run/out", then to
  // "/data/run", which is the result. A root ends the climb even when it does not exist.
  while (!Folder.exists() && !Folder.isRoot()) {
    Missing = Folder.absoluteFilePath();
    const QString Parent = Folder.absolutePath();
    if (Parent == Folder.absoluteFilePath()) {
      break;
    }
    Folder = QFileInfo(Parent);
  }
  return Missing.isEmpty() ? QString() : IncludeTrailingDelimiter(Missing);
}

}  // namespace

QString MissingPathsFolder(const TArchiveProject& AProject) {
  const TArchiveLayout& Layout = AProject.Layout();
  for (const QString& List : Layout.ArchiveLists()) {
    if (!QFileInfo(List).isFile()) {
      const QString Folder = OutermostMissingFolder(List);
      // A missing file whose folder exists gives an empty text here, so the search goes on to the
      // next list.
      if (!Folder.isEmpty()) {
        return Folder;
      }
    }
  }
  QString Found;
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    // Returning before the loop leaves out everything below a skipped node too.
    if (!Found.isEmpty() || ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile && !QFileInfo(ANode->Text()).isFile()) {
      Found = OutermostMissingFolder(ANode->Text());
    }
    for (int I = 0; I < ANode->ChildCount() && Found.isEmpty(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < Layout.TopLevelCount() && Found.isEmpty(); ++I) {
    Visit(Layout.TopLevel(I));
  }
  return Found;
}
