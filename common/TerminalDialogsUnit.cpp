/*
 * Stands in for dialogs by answering at once: messages are printed according to their kind,
 * questions take the preset answer, and requests for a path come back empty.
 */
#include "TerminalDialogsUnit.h"

#include "SubcommandUnit.h"

TMessageAnswer TTerminalDialogs::ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) {
  // Recorded before the branch for questions, so an error that asks something counts too.
  if (AKind == mkError) {
    FErrorShown = true;
  }
  // Every button set except a lone OK is a question, and BeforeMessage is not called for it.
  if (AButtons != mbOK) {
    if (PrintQuestions) {
      PrintErrorLine(AText);
      PrintErrorLine(AnswerYes ? QStringLiteral("(answered Yes)") : QStringLiteral("(answered No; --yes goes on)"));
    }
    return AnswerYes ? maYes : maNo;
  }
  // The hook is optional, and calling an empty std::function would throw.
  if (BeforeMessage) {
    BeforeMessage();
  }
  switch (AKind) {
    case mkInformation:
      PrintLine(AText);
      break;
    case mkWarning:
      PrintErrorLine(QStringLiteral("warning: ") + AText);
      break;
    case mkError:
      PrintErrorLine(QStringLiteral("error: ") + AText);
      break;
    case mkConfirmation:
      PrintErrorLine(AText);
      break;
  }
  return maOK;
}

std::optional<QString> TTerminalDialogs::OpenFileName(const TFileDialogRequest& ARequest) {
  (void)ARequest;
  return std::nullopt;
}

QStringList TTerminalDialogs::OpenFileNames(const TFileDialogRequest& ARequest) {
  (void)ARequest;
  // For several names, an empty list is the cancelled answer.
  return {};
}

std::optional<QString> TTerminalDialogs::SaveFileName(const TFileDialogRequest& ARequest) {
  (void)ARequest;
  return std::nullopt;
}

std::optional<QString> TTerminalDialogs::FolderName(const TFileDialogRequest& ARequest) {
  (void)ARequest;
  return std::nullopt;
}
