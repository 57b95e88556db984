/*
 * Edits the ordered list of archive list names kept in a project's layout. An operation works on a
 * copy of the names, stores it back whole, marks the layout changed and then has the tree rebuilt
 * from it. The mark comes before the rebuild, so a changed list still counts as unsaved when
 * reading throws. The two adding functions read the lists again even when nothing was added, while
 * dropping and moving return early if they change nothing.
 */
#include "project/ArchiveListEditUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "io/ArchiveListUnit.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

void ReadArchiveLists(TArchiveProject& AProject) { AProject.ReadArchiveLists(); }

void AddArchiveLists(TArchiveProject& AProject, const QStringList& AFileNames) {
  if (!AFileNames.isEmpty()) {
    QStringList Lists = AProject.Layout().ArchiveLists();
    for (const QString& Name : AFileNames) {
      Lists.append(InternalPath(Name));
    }
    AProject.Layout().SetArchiveLists(Lists);
    AProject.Layout().MarkChanged();
  }
  ReadArchiveLists(AProject);
}

void AddArchiveListDirectory(TArchiveProject& AProject, const QString& AFolder) {
  if (!AFolder.isEmpty()) {
    QStringList Found;
    QDirIterator It(AFolder, {QStringLiteral("*.axml")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      Found.append(InternalPath(It.next()));
    }
    // The directory iterator promises no order; sorting makes the result the same on each file
    // system.
    std::sort(Found.begin(), Found.end());
    AProject.Layout().SetArchiveLists(AProject.Layout().ArchiveLists() + Found);
    if (!Found.isEmpty()) {
      AProject.Layout().MarkChanged();  // the list is part of the layout, also when no node comes of it
    }
  }
  ReadArchiveLists(AProject);
}

bool DropArchiveLists(TArchiveProject& AProject, const QStringList& ADropped) {
  QStringList Merged;
  QSet<QString> Seen;
  const auto Add = [&](const QString& AName) {
    // Names are compared by their PathKey, but the spelling met first is the one kept. The present
    // entries go in first, so they win over a dropped file with the same key.
    if (!Seen.contains(PathKey(AName))) {
      Seen.insert(PathKey(AName));
      Merged.append(AName);
    }
  };
  for (const QString& Entry : AProject.Layout().ArchiveLists()) {
    Add(Entry);
  }
  for (const QString& Dropped : ADropped) {
    const QString Name = InternalPath(Dropped);
    if (AsciiLower(ExtractLastExtension(Name)) == QLatin1String(".axml") && QFileInfo(Name).isFile()) {
      Add(QFileInfo(Name).absoluteFilePath());
    }
  }
  if (Merged.size() == AProject.Layout().ArchiveLists().size()) {
    return false;
  }
  // The entries keep their order (it decides the order of the models and which list a node
  // records); the new ones come after them.
  AProject.Layout().SetArchiveLists(Merged);
  AProject.Layout().MarkChanged();
  ReadArchiveLists(AProject);
  return true;
}

bool MoveArchiveList(TArchiveProject& AProject, int AFrom, int ATo) {
  QStringList Lists = AProject.Layout().ArchiveLists();
  if (AFrom == ATo || AFrom < 0 || ATo < 0 || AFrom >= Lists.size() || ATo >= Lists.size()) {
    return false;
  }
  // ATo is the entry's index after the move: from 0 to 2, the list a, b, c becomes b, c, a.
  Lists.move(AFrom, ATo);
  AProject.Layout().SetArchiveLists(Lists);
  AProject.Layout().MarkChanged();  // also when reading the lists fails
  ReadArchiveLists(AProject);
  return true;
}

QString DeleteArchiveListsQuestion(const QStringList& ANames) {
  QStringList Lines;
  for (qsizetype I = 0; I < ANames.size(); ++I) {
    // Three names give the lines "a,", "b,", "and", "c"; a single name stands alone, without comma
    // or "and".
    const bool Last = I == ANames.size() - 1;
    if (ANames.size() > 1 && Last) {
      Lines.append(QStringLiteral("and"));
    }
    Lines.append(ANames.size() > 1 && !Last ? ANames[I] + QLatin1Char(',') : ANames[I]);
  }
  return QStringLiteral("Are you sure you want to delete %1?").arg(Lines.join(QLatin1Char('\n')).trimmed());
}

bool DeleteArchiveLists(TArchiveProject& AProject, const QList<int>& ASelected,
                        IDialogService* ADialogs) {
  QStringList Lists = AProject.Layout().ArchiveLists();
  QList<int> Selected;
  for (const int Index : ASelected) {
    // An index given twice must count once, or the removal below would also take a neighbour.
    if (Index >= 0 && Index < Lists.size() && !Selected.contains(Index)) {
      Selected.append(Index);
    }
  }
  if (Selected.isEmpty()) {
    if (ADialogs) {
      ADialogs->Inform(mkInformation, QStringLiteral("Nothing to delete."));
    }
    return false;
  }
  std::sort(Selected.begin(), Selected.end());
  QStringList Names;
  for (const int Index : Selected) {
    Names.append(NativePath(Lists[Index]));
  }
  // Without a dialog service the answer counts as No.
  const bool Yes = ADialogs && ADialogs->AskYesNo(DeleteArchiveListsQuestion(Names), mkInformation);
  if (Yes) {
    // From the highest index down, so that a removal does not shift those still to come. Removing
    // 1 and 3 from a, b, c, d, e takes d, then b; upwards, the second removal would take e.
    for (auto It = Selected.crbegin(); It != Selected.crend(); ++It) {
      Lists.removeAt(*It);
    }
    AProject.Layout().SetArchiveLists(Lists);
    AProject.Layout().MarkChanged();
  }
  ReadArchiveLists(AProject);
  return Yes;
}
