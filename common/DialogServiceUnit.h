// The one way the cores and the windows ask the user something: message boxes of four kinds
// with their buttons, yes/no/cancel questions, the open, save and folder dialogs, the beep
// and the busy cursor. The windows implement it with Qt's dialogs, the subcommands with the
// terminal (TerminalDialogsUnit), the tests with a scripted double. Routines take it as a
// plain pointer or reference and never own it.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The kind of a message box (its icon and title).
enum TMessageKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation };
// The buttons of a message box.
enum TMessageButtons : std::uint8_t { mbOK, mbYesNo, mbYesNoCancel };
// The button that closed a message box. Closing a box without a button (Escape, the
// window's close box) answers maCancel with Yes-No-Cancel, maNo with Yes-No, maOK with OK.
enum TMessageAnswer : std::uint8_t { maOK, maYes, maNo, maCancel };

// What a file or folder dialog shows: its caption, the folder it starts in, the filter
// ("Structure files (*.asxml);;All files (*)", Qt's form; empty for none) and, for the save
// dialog, the proposed file name.
struct TFileDialogRequest {
  QString Caption;
  QString StartFolder;
  QString Filter;
  QString FileName;
};

// A folder dialog titled ACaption that starts in ACurrent when that is an existing folder
// (a box's text, with "/" separators).
inline TFileDialogRequest FolderRequest(const QString& ACaption, const QString& ACurrent) {
  TFileDialogRequest Request;
  Request.Caption = ACaption;
  if (!ACurrent.isEmpty() && QFileInfo(ACurrent).isDir()) {
    Request.StartFolder = ACurrent;
  }
  return Request;
}

class IDialogService {
 public:
  virtual ~IDialogService() = default;

  // A message box of AKind with AButtons; answers the button that closed it.
  virtual TMessageAnswer ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) = 0;

  // The open dialog for one existing file, several existing files, the save dialog and the
  // folder dialog. Cancel answers nothing (std::nullopt, or an empty list).
  virtual std::optional<QString> OpenFileName(const TFileDialogRequest& ARequest) = 0;
  virtual QStringList OpenFileNames(const TFileDialogRequest& ARequest) = 0;
  virtual std::optional<QString> SaveFileName(const TFileDialogRequest& ARequest) = 0;
  virtual std::optional<QString> FolderName(const TFileDialogRequest& ARequest) = 0;

  // The system's default beep.
  virtual void Beep() = 0;
  // The busy cursor on or off; see TBusyCursor.
  virtual void SetBusy(bool ABusy) = 0;

  // The usual forms.
  void Inform(TMessageKind AKind, const QString& AText) { ShowMessage(AKind, AText, mbOK); }
  // A question with Yes and No in a box of AKind; true for Yes.
  bool AskYesNo(const QString& AQuestion, TMessageKind AKind = mkConfirmation) {
    return ShowMessage(AKind, AQuestion, mbYesNo) == maYes;
  }
  // A question with Yes, No and Cancel; answers maYes, maNo or maCancel.
  TMessageAnswer AskYesNoCancel(const QString& AQuestion, TMessageKind AKind = mkConfirmation) {
    return ShowMessage(AKind, AQuestion, mbYesNoCancel);
  }
};

// The busy cursor for the life of the object: on when made, off when it ends, also when an
// exception leaves the scope. Nested ones keep the cursor busy until the outermost ends
// (each turns it on and off once; the service counts). A null service does nothing.
class TBusyCursor {
 public:
  explicit TBusyCursor(IDialogService* ADialogs) : FDialogs(ADialogs) {
    if (FDialogs) {
      FDialogs->SetBusy(true);
    }
  }
  ~TBusyCursor() {
    if (FDialogs) {
      FDialogs->SetBusy(false);
    }
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  IDialogService* FDialogs;
};
