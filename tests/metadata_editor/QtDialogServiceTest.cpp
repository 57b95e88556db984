// The windows' dialog service: the box it shows for each kind and set of buttons, the answer
// of each button and of closing without one, and a question asked from a worker thread shown
// on the window's thread while the worker waits.
#include "QtDialogServiceUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Runs AAct on the first modal message box that shows (polling the event loop).
void WhenBoxShows(std::function<void(QMessageBox&)> AAct) {
  auto* Timer = new QTimer;
  Timer->setInterval(10);
  QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, AAct] {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Timer->stop();
      Timer->deleteLater();
      AAct(*Box);
    }
  });
  Timer->start();
}

}  // namespace

TEST(QtDialogService, ButtonsAndAnswers) {
  struct TCase {
    TMessageButtons Buttons;
    QMessageBox::StandardButtons Shown;
    QMessageBox::StandardButton Clicked;  // NoButton: Escape
    TMessageAnswer Answer;
  };
  const TCase Cases[] = {
      {mbOK, QMessageBox::Ok, QMessageBox::Ok, maOK},
      {mbOK, QMessageBox::Ok, QMessageBox::NoButton, maOK},
      {mbYesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, maYes},
      {mbYesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, maNo},
      {mbYesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, maNo},
      {mbYesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, maNo},
      {mbYesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, maCancel},
      {mbYesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton, maCancel},
  };
  TQtDialogService Dialogs;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.Buttons) * 100 + int(Case.Clicked));
    bool Seen = false;
    WhenBoxShows([&](QMessageBox& Box) {
      Seen = true;
      EXPECT_EQ(Box.standardButtons(), Case.Shown);
      EXPECT_EQ(Box.text(), QStringLiteral("Do you want to continue?"));
      EXPECT_EQ(Box.windowTitle(), QStringLiteral("Warning"));
      if (Case.Clicked == QMessageBox::NoButton) {
        QTest::keyClick(&Box, Qt::Key_Escape);
      } else {
        Box.button(Case.Clicked)->click();
      }
    });
    EXPECT_EQ(Dialogs.ShowMessage(mkWarning, QStringLiteral("Do you want to continue?"), Case.Buttons), Case.Answer);
    EXPECT_TRUE(Seen);
  }
}

TEST(QtDialogService, TitlesAndIconsByKind) {
  const struct {
    TMessageKind Kind;
    const char* Title;
    QMessageBox::Icon Icon;
  } Cases[] = {{mkWarning, "Warning", QMessageBox::Warning},
               {mkError, "Error", QMessageBox::Critical},
               {mkInformation, "Information", QMessageBox::Information},
               {mkConfirmation, "Confirm", QMessageBox::Question}};
  for (const auto& Case : Cases) {
    std::unique_ptr<QMessageBox> Box(TQtDialogService::MakeMessageBox(nullptr, Case.Kind, QStringLiteral("<b>x</b>"), mbOK));
    EXPECT_EQ(Box->windowTitle(), QString::fromLatin1(Case.Title));
    EXPECT_EQ(Box->icon(), Case.Icon);
    // Texts are shown as they stand, never as markup.
    EXPECT_EQ(Box->textFormat(), Qt::PlainText);
  }
}

TEST(QtDialogService, WorkerQuestionShowsOnTheWindowThreadAndWaits) {
  TQtDialogService Dialogs;
  std::atomic<int> Answer{-1};
  QThread* BoxThread = nullptr;
  WhenBoxShows([&](QMessageBox& Box) {
    BoxThread = Box.thread();
    // The worker still waits for its answer.
    EXPECT_EQ(Answer.load(), -1);
    Box.button(QMessageBox::Yes)->click();
  });
  std::unique_ptr<QThread> Worker(QThread::create([&] {
    Answer = Dialogs.ShowMessage(mkConfirmation, QStringLiteral("Replace it?"), mbYesNo);
    Dialogs.SetBusy(true);
    Dialogs.SetBusy(false);
  }));
  Worker->start();
  QTRY_VERIFY_WITH_TIMEOUT(Worker->isFinished(), 10000);
  QCoreApplication::processEvents();
  EXPECT_EQ(Answer.load(), int(maYes));
  EXPECT_EQ(BoxThread, QCoreApplication::instance()->thread());
  // The worker's busy cursor went on and off on the window's thread.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
