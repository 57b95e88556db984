// The recent files of a program: the last eight files opened or saved, the newest first,
// kept in the program's settings file (key "Files" of section "RecentFiles"). A file chosen
// from the list that is no longer there is said and dropped from it.
#pragma once

#include <QString>
#include <QStringList>

class IDialogService;

class TRecentFiles {
 public:
  static constexpr int MaxCount = 8;

  TRecentFiles() = default;
  // The list as stored: empty names and repeats (by SamePath) dropped, the first eight kept.
  explicit TRecentFiles(const QStringList& AFiles);

  const QStringList& Files() const { return FFiles; }
  bool IsEmpty() const { return FFiles.isEmpty(); }
  // AFileName (made absolute and clean, with "/") goes to the front; the same file further
  // down leaves its place, and the oldest beyond eight drops off. An empty name changes nothing.
  void Add(const QString& AFileName);
  // True when the file was in the list.
  bool Remove(const QString& AFileName);

 private:
  QStringList FFiles;
};

// The list kept in the INI file ASettingsFile; an empty list where it holds none.
TRecentFiles ReadRecentFiles(const QString& ASettingsFile);
// False when the file could not be written.
bool WriteRecentFiles(const QString& ASettingsFile, const TRecentFiles& AFiles);

// What is said when a file chosen from the list is gone.
QString MissingRecentFileMessage(const QString& AFileName);
// AFileName chosen from AFiles: true when it is there to be opened. Otherwise ADialogs says
// so (MissingRecentFileMessage) and the file leaves AFiles.
bool TakeRecentFile(TRecentFiles& AFiles, IDialogService& ADialogs, const QString& AFileName);
