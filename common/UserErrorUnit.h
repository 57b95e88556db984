// The one way the libraries fail: an exception whose message is shown to the user as it
// stands, and the one kind that says the user stopped the work. Every layer throws these
// (under its own name where callers catch its failures apart: EArchiveLayoutError); what is
// not one of them (std::bad_alloc, ...) is a fault.
#pragma once

#include <QString>

#include <stdexcept>

class EUserError : public std::runtime_error {
 public:
  explicit EUserError(const QString& AMessage) : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// Raised when the user's Cancel (a ShouldCancel callback) stopped the work; what the work
// made is undone as after a failure.
class ECancelled : public EUserError {
 public:
  ECancelled() : EUserError(QStringLiteral("The operation was cancelled")) {}
};
