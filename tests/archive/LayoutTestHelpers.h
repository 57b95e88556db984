// Helpers of the layout tests: the tree as text, and a scripted stand-in for the dialogs.
#pragma once

#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "project/ArchiveProjectUnit.h"
#include "project/ArchiveTreeEditUnit.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

// A project over a temporary folder: the sources under src/, the archive directory
// Lake_Model, a source file made with its content and a file node made for it.
class TLayoutSourcesTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  QString Sources = Dir.path() + QStringLiteral("/src/");
  QString Archive = Dir.path() + QStringLiteral("/Lake_Model");

  QString Source(const QString& ARelative, const QByteArray& AContent = "data") {
    WriteTestFile(Sources + ARelative, AContent);
    return Sources + ARelative;
  }

  TArchiveObject* File(TArchiveObject* AParent, const QString& APath, const QString& ADescription = QString()) {
    TArchiveObject* Node = Layout.AddNode(AParent, APath, ntFile, fsManual);
    Node->SetDescription(ADescription);
    Node->SetModelDirectory(AParent->ModelDirectory());
    return Node;
  }
};

// One line per node: two blanks per level, the text (AFolder shown as "$"), TAB, the
// reported kind, TAB, the origin.
inline void DumpNode(const TArchiveObject* ANode, int ADepth, const QString& AFolder, QStringList& ALines) {
  QString Text = ANode->Text();
  if (!AFolder.isEmpty()) {
    Text.replace(AFolder, QStringLiteral("$"));
  }
  ALines.append(QString(ADepth * 2, QLatin1Char(' ')) + Text + QLatin1Char('\t') + NodeTypeName(ANode->GetNodeType()) +
                QLatin1Char('\t') + FileSourceName(ANode->FileSource()));
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    DumpNode(ANode->Child(I), ADepth + 1, AFolder, ALines);
  }
}

inline QStringList DumpTree(const TArchiveLayout& ALayout, const QString& AFolder = QString()) {
  QStringList Lines;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    DumpNode(ALayout.TopLevel(I), 0, AFolder, Lines);
  }
  return Lines;
}

// The subtree of one top-level node, by its text.
inline QStringList DumpCategory(const TArchiveLayout& ALayout, const QString& AName, const QString& AFolder) {
  QStringList Lines;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    if (ALayout.TopLevel(I)->Text() == AName) {
      for (int C = 0; C < ALayout.TopLevel(I)->ChildCount(); ++C) {
        DumpNode(ALayout.TopLevel(I)->Child(C), 0, AFolder, Lines);
      }
    }
  }
  return Lines;
}

// Answers the dialogs from a script and records what was asked and shown: the tests' dialog
// service, with the tree's name dialog and a file dialog that always chooses ChosenFile.
struct TScriptedDialogs : TScriptedDialogService {
  bool NameAccepted = true;
  TNameDialogAnswer Name;
  QString ChosenFile;
  QList<TNameDialogRequest> NameRequests;

  // The message boxes with only OK, in order (the questions are in Questions()).
  QList<TShownMessage> Shown() const {
    QList<TShownMessage> Boxes;
    for (const TShownMessage& M : Messages) {
      if (M.Buttons == mbOK) {
        Boxes.append(M);
      }
    }
    return Boxes;
  }

  std::optional<QString> OpenFileName(const TFileDialogRequest& ARequest) override {
    FileDialogs.append({fdOpenFile, ARequest});
    return ChosenFile.isEmpty() ? std::nullopt : std::optional<QString>(ChosenFile);
  }

  TTreeDialogs Dialogs() {
    TTreeDialogs D;
    D.Dialogs = this;
    D.AskName = [this](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
      NameRequests.append(ARequest);
      AAnswer = Name;
      return NameAccepted;
    };
    return D;
  }
};
