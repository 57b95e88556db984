/*
 * Turns a list of file names into child nodes of one layout node, skipping names already there,
 * and has the extension rules describe each new node once its directory is set.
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
    // Recorded at once, so a name that occurs twice in ANames still yields one node.
    Present.insert(FileName);
    TArchiveObject* File = ALayout.AddNode(ATarget, FileName, ntFile, fsManual);
    File->SetModelDirectory(ATarget->FModelDirectory.isEmpty()
                                ? IncludeTrailingDelimiter(QFileInfo(FileName).path())
                                : ATarget->FModelDirectory);
    TExtensionObject* Rule = nullptr;
    ARules.AssignDescription(File, Rule);
  }
}
