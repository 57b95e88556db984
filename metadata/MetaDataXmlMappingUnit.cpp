#include "MetaDataXmlMappingUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataRecordUnit.h"

#include <QVarLengthArray>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// A tag as the file writes it. CSDGM's tags are lower case and match exactly: an element
// whose tag differs only in letter case (a desktop GIS's "distInfo") is not CSDGM's.
class TTag {
 public:
  explicit TTag(const char* AName) : FName(AName) {
    for (const char* P = AName; *P != 0; ++P) {
      if (static_cast<unsigned char>(*P) >= 0x80) {
        FAscii = false;
        break;
      }
    }
  }
  bool Equals(const QString& AShortName) const {
    if (FAscii) {
      return AShortName == QLatin1StringView(FName.data(), static_cast<qsizetype>(FName.size()));
    }
    return AShortName == QString::fromUtf8(FName.data(), static_cast<qsizetype>(FName.size()));
  }
  bool Equals(const char* AName) const { return FName == AName; }
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
  bool FAscii = true;
};

bool HasChildElement(pugi::xml_node ANode) {
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element) {
      return true;
    }
  }
  return false;
}

// The first child element named AName.
pugi::xml_node ChildNamed(pugi::xml_node ANode, const char* AName) {
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && std::strcmp(Child.name(), AName) == 0) {
      return Child;
    }
  }
  return pugi::xml_node();
}

pugi::xml_node FirstElement(pugi::xml_node ANode) {
  pugi::xml_node Child = ANode.first_child();
  while (Child && Child.type() != pugi::node_element) {
    Child = Child.next_sibling();
  }
  return Child;
}

pugi::xml_node NextElement(pugi::xml_node ANode) {
  pugi::xml_node Next = ANode.next_sibling();
  while (Next && Next.type() != pugi::node_element) {
    Next = Next.next_sibling();
  }
  return Next;
}

// The first of the comments, processing instructions and text directly before ANode (they
// belong to it and move with it), or ANode itself.
pugi::xml_node LeadingRun(pugi::xml_node ANode) {
  pugi::xml_node First = ANode;
  for (pugi::xml_node Previous = ANode.previous_sibling(); Previous && Previous.type() != pugi::node_element;
       Previous = Previous.previous_sibling()) {
    First = Previous;
  }
  return First;
}

// Moves ANode, with the nodes of its leading run, directly after AAfter (or, when AAfter is
// null, directly before the leading run of ABefore).
void MoveWithLeadingRun(pugi::xml_node AParent, pugi::xml_node ANode, pugi::xml_node AAfter, pugi::xml_node ABefore) {
  std::vector<pugi::xml_node> Run;
  for (pugi::xml_node Node = LeadingRun(ANode); Node != ANode; Node = Node.next_sibling()) {
    Run.push_back(Node);
  }
  Run.push_back(ANode);
  if (!AAfter) {
    const pugi::xml_node Anchor = LeadingRun(ABefore);
    for (const pugi::xml_node& Node : Run) {
      AParent.insert_move_before(Node, Anchor);
    }
    return;
  }
  for (const pugi::xml_node& Node : Run) {
    AParent.insert_move_after(Node, AAfter);
    AAfter = Node;
  }
}

QString TextOf(pugi::xml_node ANode) { return QString::fromUtf8(ANode.text().get()); }

void SetNodeText(pugi::xml_node ANode, const QString& AText) {
  if (AText.isEmpty()) {
    if (pugi::xml_node Text = ANode.text().data()) {
      ANode.remove_child(Text);
    }
    return;
  }
  ANode.text().set(AText.toUtf8().constData());
}

// The element for a child node that no element of AParent matches.
TCustomMetaDataItem* CreateUnknownFor(TCustomMetaDataItem* AParent, pugi::xml_node ANode) {
  TMetaDataRecord* Record = AParent->Record();
  if (Record == nullptr) {
    return nullptr;
  }
  const bool Compound = HasChildElement(ANode);
  TCustomMetaDataItem* Item = Compound ? Record->CreateUnknownCompound(AParent) : Record->CreateUnknownText(AParent);
  Item->SetDefinition(Record->UnknownDefinition(QString::fromUtf8(ANode.name()), Compound));
  Record->AssignMetaDataToTreeViewItem(Item);
  return Item;
}

TCustomMetaDataItem* CopyOfLastMatch(TCustomMetaDataItem* ALast, TCustomMetaDataItem* AParent) {
  TCustomMetaDataItem* Copy = ALast->NewItem(AParent);
  if (ALast->Definition().Unknown) {
    Copy->SetDefinition(ALast->DefinitionPtr());
  }
  return Copy;
}

// Values of a "gring" text: commas and runs of blanks separate them, double quotes may
// enclose one.
QStringList GRingValues(const QString& AText) {
  QStringList Values;
  QString Current;
  bool InQuotes = false;
  bool HasValue = false;
  for (const QChar C : AText) {
    if (InQuotes) {
      if (C == u'"') {
        InQuotes = false;
      } else {
        Current += C;
      }
      continue;
    }
    if (C == u'"') {
      InQuotes = true;
      HasValue = true;
    } else if (C == u',' || C.unicode() <= u' ') {
      if (HasValue) {
        Values << Current;
      }
      Current.clear();
      HasValue = false;
    } else {
      Current += C;
      HasValue = true;
    }
  }
  if (HasValue) {
    Values << Current;
  }
  return Values;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading

void TCustomMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) { ReadCommon(ANode); }

TCustomMetaDataItem* TCompoundItemMetaDataItem::FindChildForNode(pugi::xml_node ANode) {
  const TTag Tag(ANode.name());
  TCustomMetaDataItem* Last = nullptr;
  for (const auto& Child : FChildren) {
    if (Tag.Equals(Child->Definition().ShortName)) {
      if (!Child->XmlAssigned()) {
        return Child.get();
      }
      Last = Child.get();
    }
  }
  if (Last != nullptr) {
    return CopyOfLastMatch(Last, this);
  }
  return CreateUnknownFor(this, ANode);
}

void TCompoundItemMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  // The same matching as FindChildForNode, without scanning the copies made meanwhile:
  // unassigned candidates are only among the children present now, and a copy is always
  // the last match of its tag.
  QVarLengthArray<TCustomMetaDataItem*, 32> Present;
  for (const auto& Child : FChildren) {
    Present.append(Child.get());
  }
  struct TRepeat {
    std::string Tag;
    TCustomMetaDataItem* Last;
  };
  QVarLengthArray<TRepeat, 4> Repeats;
  // The row furthest down of the elements read so far, and the row of the last member read
  // of each repeated group: unknown elements and group members follow them, so both keep
  // their place in the file.
  TCustomMetaDataItem* Furthest = nullptr;
  QVarLengthArray<TCustomMetaDataItem*, 4> GroupLast(Definition().RepeatedGroups.size(), nullptr);
  for (pugi::xml_node Node = ANode.first_child(); Node; Node = Node.next_sibling()) {
    if (Node.type() != pugi::node_element) {
      continue;  // comments, processing instructions and text stay where they are
    }
    const TTag Tag(Node.name());
    TCustomMetaDataItem* Target = nullptr;
    TCustomMetaDataItem* Last = nullptr;
    bool NewUnknown = false;
    for (TCustomMetaDataItem* Child : Present) {
      if (Tag.Equals(Child->Definition().ShortName)) {
        if (!Child->XmlAssigned()) {
          Target = Child;
          break;
        }
        Last = Child;
      }
    }
    if (Target == nullptr) {
      TRepeat* Repeat = nullptr;
      for (TRepeat& R : Repeats) {
        if (R.Tag == Tag.Name()) {
          Repeat = &R;
          Last = R.Last;
          break;
        }
      }
      if (Last != nullptr) {
        Target = CopyOfLastMatch(Last, this);
      } else {
        Target = CreateUnknownFor(this, Node);
        if (Target == nullptr) {
          continue;
        }
        NewUnknown = true;
      }
      if (Repeat != nullptr) {
        Repeat->Last = Target;
      } else {
        Repeats.append(TRepeat{Tag.Name(), Target});
      }
    }
    const int Group = NewUnknown ? -1 : RepeatedGroupOf(Target->Definition().ShortName);
    if (Group >= 0) {
      if (GroupLast[Group] != nullptr) {
        PlaceAfter(Target, GroupLast[Group]);
      }
      GroupLast[Group] = Target;
    } else if (NewUnknown) {
      PlaceAfter(Target, Furthest);
    }
    if (Furthest == nullptr || Target->Index() > Furthest->Index()) {
      Furthest = Target;
    }
    Target->AssignValuesFromXML(Node);
  }
  // What the file does not hold states nothing: the elements it lacks hold no value.
  for (TCustomMetaDataItem* Child : Present) {
    if (!Child->XmlAssigned()) {
      HoldNoValueBelow(Child);
    }
  }
}

void TCompoundItemMetaDataItem::PlaceAfter(TCustomMetaDataItem* AChild, TCustomMetaDataItem* AAfter) {
  const int From = AChild->Index();
  const int To = AAfter != nullptr ? AAfter->Index() + 1 : 0;
  if (From >= 0 && To >= 0) {
    FRecord->MoveChild(this, From, To);
  }
}

void TCompoundItemMetaDataItem::HoldNoValueBelow(TCustomMetaDataItem* AItem) {
  std::vector<TCustomMetaDataItem*> Stack{AItem};
  while (!Stack.empty()) {
    TCustomMetaDataItem* Item = Stack.back();
    Stack.pop_back();
    Item->HoldNoValue();
    for (const auto& Child : Item->FChildren) {
      Stack.push_back(Child.get());
    }
  }
}

void TNumericMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  double Default = std::max(FMin, 0.0);
  if (Default > FMax) {
    Default = FMax;
  }
  SetContent(ParseCsdgmNumber(TextOf(ANode), Default));
  KeepFileText();
}

void TIntegerMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  int Default = std::max(FMin, 0);
  if (Default > FMax) {
    Default = FMax;
  }
  bool Ok = false;
  const int Value = TextOf(ANode).trimmed().toInt(&Ok, 10);
  SetContent(Ok ? Value : Default);
  KeepFileText();
}

void TTextMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  FContent.clear();
  KeepFileText();
}

void TChoiceMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  SetChoice(TextOf(ANode));
  KeepFileText();
}

void TChoicePlusMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  const QString Text = TextOf(ANode);
  SetChoice(Text);
  if (!Choices().contains(Text, Qt::CaseInsensitive)) {
    SetFreeContent(Text);
  }
  KeepFileText();
}

void TChoicePlusDateMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  const QString Text = TextOf(ANode);
  SetChoice(ParseCsdgmDate(*this, Text) ? QString() : Text);
  KeepFileText();
}

void TDateMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  ParseCsdgmDate(*this, TextOf(ANode));
  KeepFileText();
}

void TTimeMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  ParseCsdgmTime(*this, TextOf(ANode));
  KeepFileText();
}

void TChoicePlusTimeDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  const QString Text = TextOf(ANode);
  SetChoice(ParseCsdgmTime(*this, Text) ? QString() : Text);
  KeepFileText();
}

void TExtentDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element) {
      continue;
    }
    const TTag Tag(Child.name());
    if (Tag.Equals("westbc")) {
      SetWest(ParseCsdgmNumber(TextOf(Child), 0));
    } else if (Tag.Equals("eastbc")) {
      SetEast(ParseCsdgmNumber(TextOf(Child), 0));
    } else if (Tag.Equals("northbc")) {
      SetNorth(ParseCsdgmNumber(TextOf(Child), 0));
    } else if (Tag.Equals("southbc")) {
      SetSouth(ParseCsdgmNumber(TextOf(Child), 0));
    }
  }
  KeepFileText();
  FLimitBits = 15;  // every side as read
}

void TPolygonMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  // The points are the grngpoin children when there are any, else the gring text: a ring
  // written both ways is read once.
  bool HasPointElements = false;
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && TTag(Child.name()).Equals("grngpoin") && Child.first_child()) {
      HasPointElements = true;
      break;
    }
  }
  TPolygon Points = FPolygon;
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element) {
      continue;
    }
    const TTag Tag(Child.name());
    if (HasPointElements && Tag.Equals("grngpoin") && Child.first_child()) {
      TPolyPoint& Point = Points.Add();
      for (pugi::xml_node Part = Child.first_child(); Part; Part = Part.next_sibling()) {
        if (Part.type() != pugi::node_element) {
          continue;
        }
        const TTag PartTag(Part.name());
        if (PartTag.Equals("gringlat")) {
          Point.SetLatitude(ParseCsdgmNumber(TextOf(Part), 0));
        } else if (PartTag.Equals("gringlon")) {
          Point.SetLongitude(ParseCsdgmNumber(TextOf(Part), 0));
        }
      }
    } else if (!HasPointElements && Tag.Equals("gring")) {
      const QStringList Values = GRingValues(TextOf(Child));
      for (qsizetype I = 0; I < Values.size(); ++I) {
        const double Value = ParseCsdgmNumber(Values[I], 0);
        if (I % 2 == 0) {
          Points.Add().SetLongitude(Value);
        } else {
          Points.GetItem(Points.Count() - 1).SetLatitude(Value);
        }
      }
    }
  }
  SetPolygon(Points);
  KeepFileText();
}

// ---------------------------------------------------------------------------------------
// Writing

void TExtentDataItem::WriteChildren(pugi::xml_node ANode) {
  const double Values[4] = {FWest, FEast, FNorth, FSouth};
  for (int Side = 0; Side < 4; ++Side) {
    pugi::xml_node Child = ChildNamed(ANode, SideNames[Side]);
    if (!Child) {
      Child = ANode.append_child(SideNames[Side]);
    }
    if (SideAsRead(Side)) {
      continue;  // the coordinate as read; one the file lacks is written empty
    }
    SetNodeText(Child, FormatCsdgmNumber(Values[Side]));
  }
}

void TPolygonMetaDataItem::WriteChildren(pugi::xml_node ANode) {
  if (KeepsFileText()) {
    return;  // the ring as read
  }
  std::vector<pugi::xml_node> PointNodes;
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && TTag(Child.name()).Equals("grngpoin")) {
      PointNodes.push_back(Child);
    }
  }
  if (PointNodes.empty()) {
    if (pugi::xml_node GRing = ChildNamed(ANode, "gring")) {
      // A ring given as text is written back as text.
      QStringList Values;
      for (int I = 0; I < FPolygon.Count(); ++I) {
        Values << FormatCsdgmNumber(FPolygon.Items(I).Longitude()) << FormatCsdgmNumber(FPolygon.Items(I).Latitude());
      }
      SetNodeText(GRing, Values.join(QStringLiteral(", ")));
      return;
    }
  }
  while (PointNodes.size() > static_cast<size_t>(FPolygon.Count())) {
    ANode.remove_child(PointNodes.back());
    PointNodes.pop_back();
  }
  for (int I = 0; I < FPolygon.Count(); ++I) {
    pugi::xml_node Point = I < static_cast<int>(PointNodes.size()) ? PointNodes[static_cast<size_t>(I)]
                                                                   : ANode.append_child("grngpoin");
    pugi::xml_node Latitude = ChildNamed(Point, "gringlat");
    if (!Latitude) {
      Latitude = Point.append_child("gringlat");
    }
    SetNodeText(Latitude, FormatCsdgmNumber(FPolygon.Items(I).Latitude()));
    pugi::xml_node Longitude = ChildNamed(Point, "gringlon");
    if (!Longitude) {
      Longitude = Point.append_child("gringlon");
    }
    SetNodeText(Longitude, FormatCsdgmNumber(FPolygon.Items(I).Longitude()));
  }
}

bool WriteItemXml(pugi::xml_node AParentNode, TCustomMetaDataItem* AElement, pugi::xml_node APreviousNode,
                  QString& AError) {
  if (!AElement->Used()) {
    AElement->SetXmlNode(pugi::xml_node());
    return true;
  }
  pugi::xml_node Node = AElement->XmlNode();
  if (!Node) {
    const QByteArray Name = AElement->ShortName().toUtf8();
    if (Name.isEmpty()) {
      AError = AElement->ID();
      return false;
    }
    if (APreviousNode) {
      Node = AParentNode.insert_child_after(pugi::node_element, APreviousNode);
    } else if (AParentNode.type() == pugi::node_document) {
      Node = AParentNode.append_child(pugi::node_element);
    } else {
      Node = AParentNode.prepend_child(pugi::node_element);
    }
    if (!Node || !Node.set_name(Name.constData())) {
      AError = AElement->ID();
      return false;
    }
    AElement->SetXmlNode(Node);
  }
  if (AElement->Kind() != mkCompound && !AElement->KeepsFileText()) {
    SetNodeText(Node, AElement->GetStringContent());
  }
  // The used children's nodes in tree order; each is placed right after the previous one,
  // together with the comments directly before it.
  pugi::xml_node Previous;
  for (int I = 0; I < AElement->ChildCount(); ++I) {
    TCustomMetaDataItem* Child = AElement->Child(I);
    if (!WriteItemXml(Node, Child, Previous, AError)) {
      return false;
    }
    if (!Child->Used()) {
      continue;
    }
    pugi::xml_node ChildNode = Child->XmlNode();
    if (ChildNode.parent() != Node) {
      throw std::logic_error("Assertion failure (MetaDataXmlMappingUnit): a used element's node is not below its parent's node");
    }
    const pugi::xml_node Expected = Previous ? NextElement(Previous) : FirstElement(Node);
    if (ChildNode != Expected) {
      MoveWithLeadingRun(Node, ChildNode, Previous, Expected);
    }
    Previous = ChildNode;
  }
  AElement->WriteChildren(Node);
  return true;
}
