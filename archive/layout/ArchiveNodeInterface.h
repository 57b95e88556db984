// The kinds and origins of archive nodes, the read-only view of a node that the archive
// builder walks, and the builder's error class.
#pragma once

#include <QString>

#include <cstdint>
#include "UserErrorUnit.h"

// Kind of a node; the order is used for comparisons.
enum TNodeType : std::uint8_t {
  ntCategory,              // top-level folder holding models ("model", "output", user categories)
  ntCategoryUncompressed,  // top-level folder kept unpacked ("webrelease")
  ntCategoryCompressed,    // top-level folder of plain content ("bin", "georef", ...)
  ntModel,                 // a model's folder of files
  ntFolder,                // a sub-folder
  ntFile,                  // a file; the node's text is its full path on disk
  ntArchiveRoot,           // slot for a file at the root of the archive ("readme.txt", ...)
  ntSkip                   // reported for deleted archive-list nodes; never stored
};

// Where a node came from.
enum TFileSource : std::uint8_t {
  fsUnknown,
  fsManual,
  fsArchiveList,
  fsArchiveListEdited,
  fsArchiveListDeleted
};

QString NodeTypeName(TNodeType AType);      // "ntModel"
QString FileSourceName(TFileSource ASource);  // "fsArchiveList"
// The same in words a reader of the tree understands: "model", "from an archive list".
QString NodeTypeWords(TNodeType AType);
QString FileSourceWords(TFileSource ASource);

// Read-only view of an archive node. Holding one never keeps the node alive. The builder's
// operations fill out-parameters; each has a value form beside it.
class IArchiveNodeInterface {
 public:
  virtual void GetParentNode(IArchiveNodeInterface*& AParent) const = 0;
  virtual void GetName(QString& AName) const = 0;
  virtual void GetModelDirectory(QString& ADirectory) const = 0;
  virtual TNodeType GetNodeType() const = 0;
  virtual std::int32_t GetChildCount() const = 0;
  virtual void GetChild(std::int32_t AIndex, IArchiveNodeInterface*& AChild) const = 0;
  virtual void GetDescription(QString& ADescription) const = 0;

  // The same answers as values.
  IArchiveNodeInterface* GetParentNode() const {
    IArchiveNodeInterface* Parent = nullptr;
    GetParentNode(Parent);
    return Parent;
  }
  QString GetName() const {
    QString Name;
    GetName(Name);
    return Name;
  }
  QString GetModelDirectory() const {
    QString Directory;
    GetModelDirectory(Directory);
    return Directory;
  }
  IArchiveNodeInterface* GetChild(std::int32_t AIndex) const {
    IArchiveNodeInterface* Child = nullptr;
    GetChild(AIndex, Child);
    return Child;
  }
  QString GetDescription() const {
    QString Description;
    GetDescription(Description);
    return Description;
  }

 protected:
  ~IArchiveNodeInterface() = default;
};

// The failures of the archive builder, the update and the commands that drive them (the
// message shown to the user); a cancel is ECancelled.
using EArchiveError = EUserError;
