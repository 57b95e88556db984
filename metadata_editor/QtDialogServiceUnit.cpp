/*
 * Shows message boxes, file dialogs, the beep and the busy cursor, whichever thread asks. Calls
 * that need an answer go through OnWindowThread, which blocks a worker until the user has
 * answered; Beep and SetBusy are only queued and return at once. A cancelled file dialog comes
 * back as no value, or as an empty list when several names were asked for. ShowMessage builds its
 * box with MakeMessageBox and translates the result with AnswerOf.
 */
#include "QtDialogServiceUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <memory>

namespace {

// Runs AWork on the application's thread and answers its result; on that thread it simply
// runs it. A worker waits until the window's thread has run it.
template <typename TWork>
auto OnWindowThread(TWork AWork) -> decltype(AWork()) {
  QCoreApplication* App = QCoreApplication::instance();
  // A blocking call to the thread one is already on would deadlock, so that case runs directly, as
  // does a call without an application object.
  if (!App || QThread::currentThread() == App->thread()) {
    return AWork();
  }
  // The result type needs a default value to start from. Capturing by reference works because this
  // frame stays alive until the call has run. The window's thread must not itself be waiting for
  // the worker, or neither goes on.
  decltype(AWork()) Result{};
  QMetaObject::invokeMethod(App, [&Result, &AWork] { Result = AWork(); }, Qt::BlockingQueuedConnection);
  return Result;
}

// The folder a dialog starts in, with the proposed name when there is one.
QString StartPath(const TFileDialogRequest& ARequest) {
  if (ARequest.FileName.isEmpty()) {
    return ARequest.StartFolder;
  }
  if (ARequest.StartFolder.isEmpty()) {
    return ARequest.FileName;
  }
  // A folder "C:/data" and a name "a.xml" give "C:/data/a.xml"; a name that is already absolute is
  // kept as it is.
  return QDir(ARequest.StartFolder).filePath(ARequest.FileName);
}

std::optional<QString> Chosen(const QString& AName) {
  // Qt's dialogs return an empty name when the user cancels.
  if (AName.isEmpty()) {
    return std::nullopt;
  }
  return QDir::fromNativeSeparators(AName);
}

}  // namespace

QString TQtDialogService::MessageTitle(TMessageKind AKind) {
  switch (AKind) {
    case mkWarning:
      return QStringLiteral("Warning");
    case mkError:
      return QStringLiteral("Error");
    case mkInformation:
      return QStringLiteral("Information");
    case mkConfirmation:
      break;
  }
  return QStringLiteral("Confirm");
}

// The caller deletes the box; a parent, when given, would delete it too if it went first.
QMessageBox* TQtDialogService::MakeMessageBox(QWidget* AParent, TMessageKind AKind, const QString& AText,
                                              TMessageButtons AButtons) {
  QMessageBox::Icon Icon = QMessageBox::Question;
  switch (AKind) {
    case mkWarning:
      Icon = QMessageBox::Warning;
      break;
    case mkError:
      Icon = QMessageBox::Critical;
      break;
    case mkInformation:
      Icon = QMessageBox::Information;
      break;
    case mkConfirmation:
      break;
  }
  auto* Box = new QMessageBox(Icon, MessageTitle(AKind), AText, QMessageBox::NoButton, AParent);
  // Without this Qt may take text that looks like HTML as markup, and part of a message would not
  // show as written.
  Box->setTextFormat(Qt::PlainText);
  switch (AButtons) {
    case mbOK:
      Box->setStandardButtons(QMessageBox::Ok);
      Box->setEscapeButton(QMessageBox::Ok);
      break;
    case mbYesNo:
      Box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Enter answers Yes and Escape the most cautious choice offered: No here, Cancel where there
      // is one.
      Box->setDefaultButton(QMessageBox::Yes);
      Box->setEscapeButton(QMessageBox::No);
      break;
    case mbYesNoCancel:
      Box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      Box->setDefaultButton(QMessageBox::Yes);
      Box->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  return Box;
}

TMessageAnswer TQtDialogService::AnswerOf(const QMessageBox& ABox, TMessageButtons AButtons) {
  // Without a clicked button this gives NoButton, which falls to the default case and is settled
  // by the set of buttons offered.
  const QMessageBox::StandardButton Button = ABox.standardButton(ABox.clickedButton());
  switch (Button) {
    case QMessageBox::Yes:
      return maYes;
    case QMessageBox::No:
      return maNo;
    case QMessageBox::Cancel:
      return maCancel;
    case QMessageBox::Ok:
      return maOK;
    default:
      break;
  }
  // Closed without a button.
  switch (AButtons) {
    case mbOK:
      return maOK;
    case mbYesNo:
      return maNo;
    case mbYesNoCancel:
      break;
  }
  return maCancel;
}

TMessageAnswer TQtDialogService::ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) {
  return OnWindowThread([&] {
    // FParent is read on the window's thread and is null once the window is gone; the box then has
    // no parent.
    std::unique_ptr<QMessageBox> Box(MakeMessageBox(FParent.data(), AKind, AText, AButtons));
    // A box over a busy cursor still takes clicks.
    const bool Busy = QGuiApplication::overrideCursor() != nullptr;
    if (Busy) {
      // Override cursors form a stack: the arrow goes on top of the busy cursor, and restoring it
      // brings the busy one back.
      QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    Box->exec();
    if (Busy) {
      QGuiApplication::restoreOverrideCursor();
    }
    // The answer is read from the box, so this has to come before Box goes out of scope.
    return AnswerOf(*Box, AButtons);
  });
}

std::optional<QString> TQtDialogService::OpenFileName(const TFileDialogRequest& ARequest) {
  return OnWindowThread([&] {
    return Chosen(QFileDialog::getOpenFileName(FParent.data(), ARequest.Caption, StartPath(ARequest), ARequest.Filter));
  });
}

// Cancelling gives an empty list.
QStringList TQtDialogService::OpenFileNames(const TFileDialogRequest& ARequest) {
  return OnWindowThread([&] {
    QStringList Names =
        QFileDialog::getOpenFileNames(FParent.data(), ARequest.Caption, StartPath(ARequest), ARequest.Filter);
    for (QString& Name : Names) {
      Name = QDir::fromNativeSeparators(Name);
    }
    return Names;
  });
}

std::optional<QString> TQtDialogService::SaveFileName(const TFileDialogRequest& ARequest) {
  return OnWindowThread([&] {
    return Chosen(QFileDialog::getSaveFileName(FParent.data(), ARequest.Caption, StartPath(ARequest), ARequest.Filter));
  });
}

std::optional<QString> TQtDialogService::FolderName(const TFileDialogRequest& ARequest) {
  return OnWindowThread([&] {
    // Only the caption and the start folder apply here; the request's FileName and Filter are not
    // used.
    return Chosen(QFileDialog::getExistingDirectory(FParent.data(), ARequest.Caption, ARequest.StartFolder));
  });
}

void TQtDialogService::Beep() {
  QCoreApplication* App = QCoreApplication::instance();
  if (App && QThread::currentThread() != App->thread()) {
    // Queued without waiting, so a worker does not stop for a sound.
    QMetaObject::invokeMethod(App, [] { QApplication::beep(); }, Qt::QueuedConnection);
    return;
  }
  QApplication::beep();
}

void TQtDialogService::SetBusy(bool ABusy) {
  // The cursor belongs to the window's thread; a worker's request is queued there, in order.
  auto Apply = [ABusy] {
    if (ABusy) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  };
  QCoreApplication* App = QCoreApplication::instance();
  if (App && QThread::currentThread() != App->thread()) {
    QMetaObject::invokeMethod(App, Apply, Qt::QueuedConnection);
    return;
  }
  Apply();
}
