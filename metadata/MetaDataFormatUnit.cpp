#include "MetaDataFormatUnit.h"

#include "MetaDataXmlNodesUnit.h"
#include "SubcommandUnit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A tag's hash, to compare tags mostly without comparing their bytes.
std::uint64_t TagHash(const char* ATag) {
  std::uint64_t Hash = 14695981039346656037ull;
  for (const char* P = ATag; *P != 0; ++P) {
    Hash = (Hash ^ static_cast<unsigned char>(*P)) * 1099511628211ull;
  }
  return Hash;
}

// What the walk needs of a catalog definition: its children's tags (and their hashes),
// definitions, classes, whether each is built used (required ones are) and the repeated group
// of each, and its repeated groups, as bytes.
struct TWalkDefinition {
  std::vector<std::string> ChildTags;
  std::vector<std::uint64_t> ChildHashes;
  std::vector<int> ChildDefinitions;
  std::vector<TMetaDataItemKind> ChildKinds;
  std::vector<bool> ChildUsed;
  std::vector<int> ChildGroups;  // the repeated group of each child's tag, or -1
  std::vector<std::vector<std::string>> Groups;
};

// The repeated group of ADefinition's children that ATag belongs to, or -1.
int GroupOf(const TWalkDefinition& ADefinition, const char* ATag) {
  for (size_t I = 0; I < ADefinition.Groups.size(); ++I) {
    for (const std::string& Tag : ADefinition.Groups[I]) {
      if (Tag == ATag) {
        return static_cast<int>(I);
      }
    }
  }
  return -1;
}

std::vector<TWalkDefinition> WalkDefinitions(const TCatalog& ACatalog) {
  std::vector<TWalkDefinition> Result;
  Result.reserve(ACatalog.Definitions().size());
  for (const TCatalogDefinition& Def : ACatalog.Definitions()) {
    TWalkDefinition& Walk = Result.emplace_back();
    for (const TCatalogChildUse& Use : Def.Children) {
      Walk.ChildTags.push_back(ACatalog.Definition(Use.Definition).Tag.toStdString());
      Walk.ChildHashes.push_back(TagHash(Walk.ChildTags.back().c_str()));
      Walk.ChildDefinitions.push_back(Use.Definition);
      Walk.ChildKinds.push_back(ACatalog.Definition(Use.Definition).Kind);
      const bool Required = Use.Required ? *Use.Required : ACatalog.Definition(Use.Definition).Required;
      Walk.ChildUsed.push_back(Use.Used || Required);
    }
    for (const QStringList& Group : Def.RepeatedGroups) {
      std::vector<std::string>& Tags = Walk.Groups.emplace_back();
      for (const QString& Tag : Group) {
        Tags.push_back(Tag.toStdString());
      }
    }
    for (const std::string& Tag : Walk.ChildTags) {
      Walk.ChildGroups.push_back(GroupOf(Walk, Tag.c_str()));
    }
  }
  return Result;
}

bool IsMetadataName(const char* AName) {
  static const char KName[] = "metadata";
  for (int I = 0; I < 8; ++I) {
    char C = AName[I];
    if (C >= 'A' && C <= 'Z') {
      C = static_cast<char>(C - 'A' + 'a');
    }
    if (C != KName[I]) {
      return false;
    }
  }
  return AName[8] == 0;
}

// An element of the tree that reading would make for a child node: its definition (-1 for an
// element the catalog does not know) and its class.
struct TReadElement {
  int Definition;
  TMetaDataItemKind Kind;
};

}  // namespace

// Reading matches a compound's child nodes to its elements in file order: a node takes the
// first element of its tag not read yet; a further one of a tag already read becomes a copy
// of the last element of that tag, placed right after it; an unknown tag becomes an element
// placed after the element furthest down read so far; a member of a repeated group is placed
// after the last member of its group read so far. Writing then puts the nodes in the tree's
// order and gives a node to every used element lacking one. Their order stays the file's for
// certain when each node either takes an element that comes after every element read so far
// (and, in a repeated group, directly follows a member of its group, or is the first), or is
// a copy or a group member placed right after the node read just before it. Anything else is
// left to the tree, as is an element built used (a required one) that the file lacks, and a
// box lacking one of its four sides: writing adds them.
bool TreeKeepsDocument(pugi::xml_document& ADocument, const TCatalog& ACatalog) {
  pugi::xml_node Root;
  for (pugi::xml_node Node = ADocument.first_child(); Node; Node = Node.next_sibling()) {
    if (Node.type() == pugi::node_element && IsMetadataName(Node.name())) {
      Root = Node;
      break;
    }
  }
  if (!Root) {
    return false;
  }
  const std::vector<TWalkDefinition> Definitions = WalkDefinitions(ACatalog);
  const TWalkDefinition Unknown;
  struct TPending {
    pugi::xml_node Node;
    int Definition;
  };
  std::vector<TPending> Pending{{Root, 0}};
  std::vector<pugi::xml_node> OwnText;      // compounds holding text themselves
  std::vector<pugi::xml_node> ValueTrees;   // boxes and rings: their text goes into nodes throughout
  std::vector<char> Read;                   // per child element of the definition
  std::vector<int> SlotElement;             // the element read for it
  std::vector<TReadElement> Elements;       // read under the current node, in file order
  struct TRepeat {
    std::uint64_t Hash;
    const char* Tag;
    int Last;  // the last copy
  };
  std::vector<TRepeat> Repeats;
  std::vector<int> GroupLast;
  while (!Pending.empty()) {
    const TPending Current = Pending.back();
    Pending.pop_back();
    if (*Current.Node.value() != 0) {
      OwnText.push_back(Current.Node);
    }
    const TWalkDefinition& Def = Current.Definition >= 0 ? Definitions[static_cast<size_t>(Current.Definition)] : Unknown;
    const size_t Count = Def.ChildTags.size();
    Read.assign(Count, 0);
    SlotElement.assign(Count, -1);
    Elements.clear();
    Repeats.clear();
    GroupLast.assign(Def.Groups.size(), -1);
    const size_t Below = Pending.size();  // the compounds pushed from here on are Current's
    int Furthest = -1;  // the child element furthest down in the catalog's order read so far
    int Previous = -1;  // the element read for the node just before
    for (pugi::xml_node Child = Current.Node.first_child(); Child; Child = Child.next_sibling()) {
      if (Child.type() != pugi::node_element) {
        continue;
      }
      const char* Tag = Child.name();
      const std::uint64_t Hash = TagHash(Tag);
      const int Id = static_cast<int>(Elements.size());
      int Slot = -1;
      int Last = -1;
      for (size_t I = 0; I < Count; ++I) {
        if (Def.ChildHashes[I] == Hash && std::strcmp(Def.ChildTags[I].c_str(), Tag) == 0) {
          if (!Read[I]) {
            Slot = static_cast<int>(I);
            break;
          }
          Last = SlotElement[I];
        }
      }
      int Group = -1;
      TReadElement Element{};
      if (Slot >= 0) {
        Group = Def.ChildGroups[static_cast<size_t>(Slot)];
        if (Slot <= Furthest || (Group >= 0 && GroupLast[static_cast<size_t>(Group)] >= 0 &&
                                 GroupLast[static_cast<size_t>(Group)] != Previous)) {
          return false;
        }
        Read[static_cast<size_t>(Slot)] = 1;
        SlotElement[static_cast<size_t>(Slot)] = Id;
        Furthest = Slot;
        Element = {Def.ChildDefinitions[static_cast<size_t>(Slot)], Def.ChildKinds[static_cast<size_t>(Slot)]};
      } else {
        TRepeat* Repeat = nullptr;
        for (TRepeat& R : Repeats) {
          if (R.Hash == Hash && std::strcmp(R.Tag, Tag) == 0) {
            Repeat = &R;
            Last = R.Last;
            break;
          }
        }
        if (Last >= 0) {
          Group = GroupOf(Def, Tag);
          if ((Group >= 0 ? GroupLast[static_cast<size_t>(Group)] : Last) != Previous) {
            return false;
          }
          Element = Elements[static_cast<size_t>(Last)];
        } else {
          // Placed after the element furthest down read so far, which is the one just read.
          Element = {-1, HasChildElement(Child) ? mkCompound : mkText};
        }
        if (Repeat != nullptr) {
          Repeat->Last = Id;
        } else {
          Repeats.push_back({Hash, Tag, Id});
        }
      }
      if (Group >= 0) {
        GroupLast[static_cast<size_t>(Group)] = Id;
      }
      Elements.push_back(Element);
      Previous = Id;
      switch (Element.Kind) {
        case mkCompound:
          Pending.push_back({Child, Element.Definition});
          break;
        case mkExtent:
          for (const char* Side : TExtentDataItem::SideNames) {
            if (!ChildNamed(Child, Side)) {
              return false;
            }
          }
          ValueTrees.push_back(Child);
          break;
        case mkPolygon:
          ValueTrees.push_back(Child);
          break;
        default:
          break;  // a value, written back as read with whatever is below it
      }
    }
    for (size_t I = 0; I < Count; ++I) {
      if (!Read[I] && Def.ChildUsed[I]) {
        return false;
      }
    }
    // Taken in file order, so that what the tree would change is found as early as it comes.
    std::reverse(Pending.begin() + static_cast<std::ptrdiff_t>(Below), Pending.end());
  }
  for (const pugi::xml_node& Node : OwnText) {
    MoveElementTextToNode(Node);
  }
  std::vector<pugi::xml_node> Below;
  for (const pugi::xml_node& Tree : ValueTrees) {
    Below.assign(1, Tree);
    while (!Below.empty()) {
      const pugi::xml_node Node = Below.back();
      Below.pop_back();
      MoveElementTextToNode(Node);
      for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() == pugi::node_element) {
          Below.push_back(Child);
        }
      }
    }
  }
  return true;
}

TFormatAsRead FormatMetaDataAsRead(const QString& AInput, const QString& ATarget,
                                   std::unique_ptr<pugi::xml_document>& ADocument, TMetaDataXmlEncoding& AEncoding,
                                   QString& AError) {
  QByteArray Bytes;
  if (!ReadMetaDataFile(AInput, Bytes, AError)) {
    return faFailed;
  }
  auto Document = std::make_unique<pugi::xml_document>();
  if (!ParseMetaDataXml(*Document, std::move(Bytes), MetaDataFileLabel(AInput), AEncoding, AError, true)) {
    return faFailed;
  }
  if (!TreeKeepsDocument(*Document, TCatalog::Standard())) {
    ADocument = std::move(Document);
    return faNeedsTree;
  }
  if (!IsStandardStream(ATarget)) {
    return SaveMetaDataXml(*Document, AEncoding, ATarget, AError) ? faWritten : faFailed;
  }
  QByteArray Out;
  return MetaDataXmlBytes(*Document, AEncoding, Out, AError) && WriteStandardOutput(Out, AError) ? faWritten
                                                                                                   : faFailed;
}
