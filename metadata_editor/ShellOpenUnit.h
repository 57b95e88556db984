// Hands a document or a web address to the desktop, which opens it in the user's program
// for it (a web page in the browser, a PDF in the reader).
#pragma once

#include <QString>
#include <QUrl>

// The address OpenInShell opens: a web address (http, https, mailto, ftp, file URLs) as it
// stands, anything else as a local file name (a relative one taken from the working folder).
QUrl ShellAddress(const QString& ADocument);

// Asks the desktop to open ADocument. Answers whether the desktop took it; the callers do
// not need to check (nothing else can be done when it did not).
bool OpenInShell(const QString& ADocument);
