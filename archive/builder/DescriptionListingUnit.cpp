#include "builder/DescriptionListingUnit.h"

#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "TextFileUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/SourceSurveyUnit.h"
#include "builder/WalkProgressUnit.h"

#include <QFileInfo>

#include <vector>

namespace {

const QString FourBlanks = QStringLiteral("    ");

// Lines written one by one into a text file in one encoding; a failure is kept (and the
// rest not written) until Commit reports it; a line the encoding cannot hold is noted.
class TListingOutput {
 public:
  TListingOutput(const QString& AFileName, TTextEncoding AEncoding) : FEncoding(AEncoding), FWriter(AFileName, AEncoding) {
    FFailed = !FWriter.Open(FError);
  }
  void Line(const QString& ALine) {
    if (FFailed || FUnencodable) {
      return;
    }
    if (!CanEncode(ALine, FEncoding)) {
      FUnencodable = true;
      return;
    }
    FFailed = !FWriter.WriteLine(ALine, FError);
  }
  bool Unencodable() const { return FUnencodable; }
  // Throws the first failure.
  void Commit() {
    if (FFailed || !FWriter.Commit(FError)) {
      throw EArchiveError(FError);
    }
  }

 private:
  TTextEncoding FEncoding;
  TTextFileWriter FWriter;
  QString FError;
  bool FFailed = false;
  bool FUnencodable = false;
};

}  // namespace

void TDescriptionListing::ProcessNode(IArchiveNodeInterface* ANode, const QString& AFolder,
                                      const QString& AIndentation, TWalkProgress& AProgress) {
  if (!ANode) {
    return;
  }
  const TNodeType Kind = ANode->GetNodeType();
  if (Kind == ntSkip) {
    return;
  }
  if (Kind == ntFile) {
    WriteFileLines(ANode, AFolder, AIndentation);
  } else {
    // The lines of a block (a compressed category's or a model's) go out after the node's
    // children: a block further down goes out before this one. Without one below, nothing
    // goes out meanwhile and the block is written as it is made; else it is held.
    QStringList Block;
    const bool HasBlock = StartsBlock(ANode);
    const bool HoldBlock = HasBlock && HasBlockBelow(ANode);
    if (HasBlock) {
      FCurrentDescriptions = HoldBlock ? &Block : nullptr;
      if (FWhatToWrite == dwAll || Kind == ntModel) {
        WriteHeading(ANode, AFolder, AIndentation);
      }
    } else if ((Kind == ntFolder || Kind == ntCategoryUncompressed) && FWhatToWrite == dwAll &&
               NodeHoldsFile(ANode)) {
      // A folder with files has its heading and description where it lies, in the block
      // of the model or category holding it; so has the unpacked webrelease folder, whose
      // files would otherwise run on below the last block's.
      WriteHeading(ANode, AFolder, AIndentation);
    }
    const QString Folder = ChildrenFolderPath(ANode);
    const QString Indentation = AIndentation + FourBlanks;
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      ProcessNode(ANode->GetChild(I), Folder, Indentation, AProgress);
    }
    if (HasBlock) {
      FCurrentDescriptions = nullptr;
      AddLines(Block);  // empty unless held
    }
  }
  AProgress.Step();
}

void TDescriptionListing::WriteFileLines(IArchiveNodeInterface* ANode, const QString& AFolder,
                                         const QString& AIndentation) {
  if (const TSourceStatus* Seen = Survey ? Survey->Of(ANode) : nullptr) {
    if (!Seen->IsFile) {
      throw EArchiveError(MissingSourceMessage(ANode, Seen->Unreachable));
    }
  } else if (!QFileInfo(SourceFileName(ANode)).isFile()) {
    throw EArchiveError(MissingSourceMessage(ANode));
  }
  if (FWhatToWrite != dwAll) {
    return;
  }
  AddLines(WrapLines(AIndentation, FileArchivePath(ANode, AFolder).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char(':')));
  AddLines(WrapLines(AIndentation + FourBlanks, ANode->GetDescription()));
  AddLine(QString());
}

void TDescriptionListing::WriteHeading(IArchiveNodeInterface* ANode, const QString& AFolder,
                                       const QString& AIndentation) {
  AddLine(QString());
  if (FWhatToWrite == dwModel) {
    AddLine(AIndentation + ANode->GetName());
    AddLine(AIndentation + FourBlanks + QStringLiteral("-----------"));
  } else {
    const QString& Folder = AFolder;
    const QString FolderText = Folder.isEmpty() ? QStringLiteral("\\")
                                                : QString(Folder).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                                                      QLatin1Char('\\');
    // The folder's own name as NodeFolderPath writes it for what lies below (blanks as "_"),
    // so that the heading names the folder the archive really has.
    AddLine(AIndentation + FolderText + ANode->GetName().replace(QLatin1Char(' '), QLatin1Char('_')) +
            QLatin1Char('\\'));
    AddLine(AIndentation + FourBlanks + QStringLiteral("Description:"));
    AddLine(AIndentation + FourBlanks + QStringLiteral("-----------"));
  }
  AddLines(WrapLines(AIndentation + FourBlanks, ANode->GetDescription()));
  if (FWhatToWrite == dwAll) {
    const IArchiveNodeInterface* First = ANode->GetChild(0);
    if (First && First->GetNodeType() == ntFile) {
      AddLine(QString());
      AddLine(AIndentation + FourBlanks + QStringLiteral("Files:"));
      AddLine(AIndentation + FourBlanks + QStringLiteral("-----"));
    }
  }
}

bool TDescriptionListing::StartsBlock(const IArchiveNodeInterface* ANode) {
  const TNodeType Kind = ANode->GetNodeType();
  return (Kind == ntCategoryCompressed || Kind == ntModel) &&
         ANode->GetChildCount() > 0;
}

bool TDescriptionListing::HasBlockBelow(const IArchiveNodeInterface* ANode) {
  for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    const IArchiveNodeInterface* Child = ANode->GetChild(I);
    if (Child && Child->GetNodeType() != ntFile && (StartsBlock(Child) || HasBlockBelow(Child))) {
      return true;
    }
  }
  return false;
}

void TDescriptionListing::AddLine(const QString& ALine) {
  if (FCurrentDescriptions) {
    FCurrentDescriptions->append(ALine);
  } else {
    FLineSink(ALine);
  }
}

void TDescriptionListing::AddLines(const QStringList& ALines) {
  for (const QString& Line : ALines) {
    AddLine(Line);
  }
}

QStringList TDescriptionListing::WrapLines(const QString& APrefix, const QString& AText, int AWidth) {
  const qsizetype PrefixLength = APrefix.size();
  // Most texts of a listing are one short line (a file's place, a short description).
  if (!AText.isEmpty() && PrefixLength + AText.size() <= AWidth && !AText.contains(QLatin1Char('\n')) &&
      !AText.contains(QLatin1Char('\r'))) {
    return {APrefix + AText};
  }
  QStringList Result;
  for (const QString& Line : SplitTextLines(AText)) {
    // Positions counted from 1: every blank, then the one just after the end.
    std::vector<qsizetype> Positions;
    for (qsizetype I = 0; I < Line.size(); ++I) {
      if (Line[I] == QLatin1Char(' ')) {
        Positions.push_back(I + 1);
      }
    }
    Positions.push_back(Line.size() + 1);
    qsizetype Start = 1;
    for (size_t K = 1; K < Positions.size(); ++K) {
      if (PrefixLength + (Positions[K] - Start) > AWidth) {
        Result.append(APrefix + Line.mid(Start - 1, Positions[K - 1] - Start));
        Start = Positions[K - 1] + 1;
      }
    }
    Result.append(APrefix + Line.mid(Start - 1));
  }
  return Result;
}

void TDescriptionListing::Emit(TDescriptionWriting AWhatToWrite, const std::function<void(const QString&)>& ASink) {
  FWhatToWrite = AWhatToWrite;
  TWalkProgress Progress(OnProgress, ShouldCancel);
  Progress.Begin(FRoots);
  struct TSinkReset {
    TDescriptionListing* Listing;
    ~TSinkReset() {
      Listing->FLineSink = nullptr;
      Listing->FCurrentDescriptions = nullptr;
    }
  } SinkReset{this};
  FLineSink = ASink;
  FCurrentDescriptions = nullptr;
  AddLine(FourBlanks + QStringLiteral("Files:"));
  AddLine(FourBlanks + QStringLiteral("-----"));
  for (IArchiveNodeInterface* Root : FRoots) {
    ProcessNode(Root, Root ? NodeFolderPath(Root) : QString(), FourBlanks, Progress);
  }
}

QStringList TDescriptionListing::Build(TDescriptionWriting AWhatToWrite) {
  QStringList Lines;
  Emit(AWhatToWrite, [&](const QString& ALine) { Lines.append(ALine); });
  return Lines;
}

void TDescriptionListing::WriteToFile(const QString& ATextFileName, TDescriptionWriting AWhatToWrite) {
  // Written as it is made: the listing has a line for every file.
  TListingOutput Output(ATextFileName, SystemAnsiEncoding());
  Emit(AWhatToWrite, [&](const QString& ALine) { Output.Line(ALine); });
  Output.Commit();
}

void TDescriptionListing::WriteReadme(const QString& ASourceReadme, const QString& ATarget) {
  const QString& Readme = ATarget;
  TTextFile File;
  QString Error;
  if (!ReadTextFile(ASourceReadme, File, Error)) {
    throw EArchiveError(Error);
  }
  // The readme's lines, then the listings, written as they are made (a line for every file
  // is never held). Text the readme's encoding cannot hold makes the whole file UTF-8 with a
  // byte-order mark: the writing begins again in that encoding.
  TTextEncoding Encoding = File.Encoding;
  for (;;) {
    TListingOutput Output(Readme, Encoding);
    for (const QString& Line : File.Lines) {
      Output.Line(Line);
    }
    const auto Sink = [&](const QString& ALine) { Output.Line(ALine); };
    Emit(dwModel, Sink);
    Emit(dwAll, Sink);
    if (Output.Unencodable() && Encoding != teUtf8Bom) {
      Encoding = teUtf8Bom;
      continue;  // the output not committed leaves the readme as it was
    }
    Output.Commit();
    return;
  }
}
