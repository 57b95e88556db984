/*
 * Adds file nodes to a layout node, and finds which child of a parent stands for a given folder.
 * ModelNameCandidates turns a folder path into names, shortest first, and PlaceModelForFolder
 * looks such names up among the parent's children. It returns a node to reuse or a free name and
 * creates nothing itself, so the caller makes the node.
 */
#include "project/FileNodesUnit.h"

#include "PathHelpersUnit.h"

#include <QFileInfo>
#include <QSet>

void AddFileNodes(TArchiveLayout& ALayout, TExtensionRules& ARules, TArchiveObject* ATarget,
                  const QStringList& ANames) {
  ARules.InitializeDescriptionSearchObjects();
  TLayoutUpdate Update(ALayout);
  QSet<QString> Present;
  for (int I = 0; I < ATarget->ChildCount(); ++I) {
    Present.insert(ATarget->Child(I)->Text());
  }
  for (const QString& Name : ANames) {
    const QString FileName = InternalPath(Name);
    if (FileName.isEmpty() || Present.contains(FileName)) {
      continue;
    }
    // Recording the name at once also drops a second occurrence of it within ANames.
    Present.insert(FileName);
    TArchiveObject* File = ALayout.AddNode(ATarget, FileName, ntFile, fsManual);
    File->SetModelDirectory(ATarget->ModelDirectory().isEmpty()
                                ? IncludeTrailingDelimiter(QFileInfo(FileName).path())
                                : ATarget->ModelDirectory());
    TExtensionObject* Rule = nullptr;
    ARules.AssignDescription(File, Rule);
  }
}

namespace {

bool IsModelOfFolder(const TArchiveObject* ANode, const QString& AFolder) {
  const QString Directory = ExcludeTrailingDelimiter(ANode->ModelDirectory());
  return Directory.isEmpty() || SamePath(Directory, ExcludeTrailingDelimiter(InternalPath(AFolder)));
}

}  // namespace

TModelPlace PlaceModelForFolder(const TArchiveObject* AParent, const QStringList& ACandidates,
                                const QString& AFolder) {
  TModelPlace Place;
  for (const QString& Candidate : ACandidates) {
    TArchiveObject* Child = AParent->GetChildByName(Candidate);
    if (!Child) {
      // The first free name is kept but the search goes on, since a longer candidate may already
      // be this folder's model: with "case1" free and "A_case1" there for AFolder, "A_case1" is
      // reused.
      if (Place.Name.isEmpty()) {
        Place.Name = Candidate;
      }
      continue;
    }
    if (Child->GetNodeType() != ntFile && IsModelOfFolder(Child, AFolder)) {
      Place.Existing = Child;
      Place.Name = Candidate;
      return Place;
    }
  }
  if (Place.Name.isEmpty() && !ACandidates.isEmpty()) {
    // A numbered child made earlier for the same folder is reused, so repeated calls do not count
    // upwards.
    for (int Number = 2;; ++Number) {
      const QString Numbered = ACandidates.first() + QStringLiteral(" %1").arg(Number);
      TArchiveObject* Child = AParent->GetChildByName(Numbered);
      if (!Child || (Child->GetNodeType() != ntFile && IsModelOfFolder(Child, AFolder))) {
        Place.Existing = Child;
        Place.Name = Numbered;
        break;
      }
    }
  }
  return Place;
}

QStringList ModelNameCandidates(const QString& AFolder, const std::function<QString(const QString&)>& AName) {
  const QStringList Parts = ExcludeTrailingDelimiter(InternalPath(AFolder)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QStringList Candidates;
  QString Name;
  for (qsizetype I = Parts.size() - 1; I >= 0; --I) {
    const QString& Part = Parts[I];
    if (Part.endsWith(QLatin1Char(':'))) {
      break;  // a drive is no folder name
    }
    // "C:/runs/A/case1" gives "case1", "A_case1" and "runs_A_case1". AName gets the joined name,
    // so a suffix is added once, at the end.
    Name = Name.isEmpty() ? Part : Part + QLatin1Char('_') + Name;
    Candidates.append(AName ? AName(Name) : Name);
  }
  return Candidates;
}
