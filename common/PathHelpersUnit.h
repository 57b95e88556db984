// Paths are held with "/" separators and shown natively. Comparing paths "ignoring case"
// ignores case only where the file system does (Windows, macOS); on Linux it is exact, so
// two files that differ only in case are never merged.
#pragma once

#include <QString>

#include <filesystem>

Qt::CaseSensitivity FileSystemCaseSensitivity();
bool SamePath(const QString& A, const QString& B);
bool PathStartsWith(const QString& APath, const QString& APrefix);
// A key under which equal paths (by SamePath) are equal strings.
QString PathKey(const QString& APath);
// "/" separators; a trailing "/" added (or kept) for a directory.
QString InternalPath(const QString& APath);
// The path as it is shown: with the system's own separators.
QString NativePath(const QString& APath);
// A name as a message quotes it: every control character (U+0000 to U+001F, U+007F to U+009F)
// written as \xNN, its code in two hex digits, so that a name holding one cannot break a
// message's line or move the terminal's cursor. Everything else as it is.
QString ShownName(const QString& AName);
// A path as a message quotes it: NativePath, then ShownName.
QString ShownPath(const QString& APath);
QString IncludeTrailingDelimiter(const QString& ADirectory);
QString ExcludeTrailingDelimiter(const QString& ADirectory);
// The path for std::filesystem, in the file system's own encoding.
std::filesystem::path FsPath(const QString& APath);

// Whether A and B are one existing file: the same path, a link to it, or a hard link.
bool IsSameExistingFile(const QString& A, const QString& B);

// Makes AFolder with its missing parents. False with "Cannot create the folder ...: <the
// system's reason>" in AError.
bool MakeFolder(const QString& AFolder, QString& AError);

// Removes every empty folder below AFolder (not AFolder), deepest first; links to folders
// are not entered.
void RemoveEmptyFoldersBelow(const QString& AFolder);

// Files the builder writes while it works (copies, zips) begin with ".ravelstow-" and are
// renamed when complete, so that what an interrupted run left behind is known by its name.
bool IsTemporaryFileName(const QString& AFileName);
// A fresh temporary name in APath's folder for writing APath (".ravelstow-<8 hex>.part").
QString TemporaryFileNameFor(const QString& APath);

// Copies ASource to ATarget with the source's modification time, replacing any ATarget; the
// copy is writable by its owner. It is made beside the target under a passing name and
// renamed when complete, so a failed copy leaves neither a part file nor a damaged target.
// False with the system's reason in AError.
bool CopyFileKeepingTime(const QString& ASource, const QString& ATarget, QString& AError);

// Makes what was written through the open file AHandle reach the disk (fsync). False with
// errno set when the system refuses.
bool SyncToDisk(int AHandle);
