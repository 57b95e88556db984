/*
 * Compares facts about a data set with a CSDGM metadata record and writes the chosen differences
 * into it. Each section is first built as a tree of wished-for elements; the planner walks that
 * tree beside the record's XML and the catalog, and turns each differing value into a change with
 * the steps leading to it. Applying follows those steps again by tag, occurrence or key and
 * creates what is missing. A plan therefore holds no XML nodes and can be applied to another parse
 * of the same record, which is how the two record functions at the end work together.
 */
#include "MetaDataFillUnit.h"

#include "CatalogDataUnit.h"
#include "CsdgmValuesUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataXmlUnit.h"

#include <QHash>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The wished-for content of one element: a value, or children.
struct TFillNode {
  // Has to be lower case, because TagOf lowers the record's names before they are compared with
  // it.
  QString Tag;
  QString Text;
  // Tells a value, even an empty one, from an element that only holds children.
  bool Leaf = false;
  // With a key path the element is recognised by the text at that path, for example an attr by its
  // attrlabl. With an empty path it is recognised by its position among siblings of the same tag.
  QString KeyPath;
  QString KeyValue;
  std::vector<TFillNode> Children;

  // The reference points into the Children vector, so the next Add, AddKeyed or Value on the same
  // parent may invalidate it. Finish one child before adding its next sibling, as the section
  // builders do.
  TFillNode& Add(const QString& ATag) {
    Children.push_back(TFillNode{ATag, {}, false, {}, {}, {}});
    return Children.back();
  }
  TFillNode& AddKeyed(const QString& ATag, const QString& AKeyPath, const QString& AKeyValue) {
    TFillNode& Node = Add(ATag);
    Node.KeyPath = AKeyPath;
    Node.KeyValue = AKeyValue;
    return Node;
  }
  void Value(const QString& ATag, const QString& AText) {
    Children.push_back(TFillNode{ATag, AText, true, {}, {}, {}});
  }
  void Number(const QString& ATag, double AValue) { Value(ATag, FormatCsdgmNumber(AValue)); }
};

// --- The catalog: names, numbers, order and alternatives of the elements ---

const TCatalog& Catalog() { return TCatalog::Standard(); }

// The child use of ATag below the definition AParent (-1: none), and its index among the
// uses (the standard's order).
int ChildUse(int AParent, const QString& ATag, int* AOrder = nullptr) {
  if (AParent < 0) return -1;
  const auto& Children = Catalog().Definition(AParent).Children;
  for (int I = 0; I < Children.size(); ++I) {
    if (Catalog().Definition(Children[I].Definition).Tag == ATag) {
      // Written only on a match; a caller that reads the order has to preset it, as AddInOrder
      // does with -1.
      if (AOrder != nullptr) *AOrder = I;
      return I;
    }
  }
  return -1;
}

// A result of -1 can be passed on as the next parent and gives -1 again, so a whole branch outside
// the catalog is handled without order or alternatives.
int ChildDefinition(int AParent, const QString& ATag) {
  const int Use = ChildUse(AParent, ATag);
  return Use < 0 ? -1 : Catalog().Definition(AParent).Children[Use].Definition;
}

QString RadioGroupOf(int AParent, const QString& ATag) {
  const int Use = ChildUse(AParent, ATag);
  if (Use < 0) return QString();
  const TCatalogChildUse& ChildUseValue = Catalog().Definition(AParent).Children[Use];
  // A group name set on the use wins, even an empty one; the definition's own name counts only
  // when the use sets none.
  return ChildUseValue.RadioGroupName.value_or(Catalog().Definition(ChildUseValue.Definition).RadioGroupName);
}

// The sides of a bounding box are values of the extent element, not elements of the catalog.
const char* const KSideNames[4] = {"West Bounding Coordinate", "East Bounding Coordinate",
                                   "North Bounding Coordinate", "South Bounding Coordinate"};
// Has to keep the order of KSideNames, since one index picks both the tag and the name. The index
// also forms the ID: below a parent with ID 1.5.1, northbc has index 2 and becomes 1.5.1.3.
const char* const KSideTags[4] = {"westbc", "eastbc", "northbc", "southbc"};

void DescribeElement(int AParent, const QString& ATag, QString& AID, QString& AName) {
  const int Definition = ChildDefinition(AParent, ATag);
  if (Definition >= 0) {
    AID = Catalog().Definition(Definition).ID;
    AName = Catalog().Definition(Definition).LongName;
    return;
  }
  for (int Side = 0; Side < 4; ++Side) {
    if (AParent >= 0 && ATag == QLatin1String(KSideTags[Side])) {
      AID = Catalog().Definition(AParent).ID + u'.' + QString::number(Side + 1);
      AName = QString::fromUtf8(KSideNames[Side]);
      return;
    }
  }
  // Neither the catalog nor the sides know the tag, so it stands in for the name and the ID stays
  // empty.
  AID = QString();
  AName = ATag;
}

// --- Finding elements of the record ---

QString TagOf(pugi::xml_node ANode) { return QString::fromUtf8(ANode.name()).toLower(); }

// Trimmed, so that indentation and line breaks around a value do not count as a difference.
QString TextOf(pugi::xml_node ANode) { return QString::fromUtf8(ANode.text().get()).trimmed(); }

// The text at a relative tag path ("enttyp/enttypl") below ANode.
QString TextAt(pugi::xml_node ANode, const QString& APath) {
  pugi::xml_node Node = ANode;
  // The first child with a matching tag is taken at each level, with no return to try a later
  // sibling. If the first enttyp lacks enttypl, the answer is empty even when a second enttyp has
  // one.
  for (const QString& Tag : APath.split(u'/')) {
    pugi::xml_node Next;
    for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
      if (Child.type() == pugi::node_element && TagOf(Child) == Tag) {
        Next = Child;
        break;
      }
    }
    if (!Next) return QString();
    Node = Next;
  }
  return TextOf(Node);
}

// The child of AParent a step names, or a null node.
pugi::xml_node FindChild(pugi::xml_node AParent, const TFillStep& AStep) {
  // A null parent gives a null child, which lets the planner go on below elements the record does
  // not have yet.
  if (!AParent) return {};
  int Seen = 0;
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element || TagOf(Child) != AStep.Tag) continue;
    if (!AStep.KeyPath.isEmpty()) {
      if (TextAt(Child, AStep.KeyPath) == AStep.KeyValue.trimmed()) return Child;
    } else if (++Seen == AStep.Occurrence) {
      return Child;
    }
  }
  return {};
}

int CountChildren(pugi::xml_node AParent, const QString& ATag) {
  int Count = 0;
  if (!AParent) return 0;
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling())
    if (Child.type() == pugi::node_element && TagOf(Child) == ATag) ++Count;
  return Count;
}

// A child of AParent that is another alternative of ATag's choice (its radio group).
pugi::xml_node OtherAlternative(pugi::xml_node AParent, int AParentDefinition, const QString& ATag) {
  const QString Group = RadioGroupOf(AParentDefinition, ATag);
  if (!AParent || Group.isEmpty()) return {};
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element) continue;
    const QString Tag = TagOf(Child);
    // Siblings with the same tag are repeats, not alternatives, and are never returned here.
    if (Tag != ATag && RadioGroupOf(AParentDefinition, Tag) == Group) return Child;
  }
  return {};
}

// Numbers are compared by value, so "-90.50" in the record equals a wished-for "-90.5" and gives
// no change. An empty text is no number and therefore differs from "0".
bool SameValue(const QString& AOld, const QString& ANew) {
  if (AOld == ANew) return true;
  bool OldNumber = false, NewNumber = false;
  const double Old = AOld.toDouble(&OldNumber);
  const double New = ANew.toDouble(&NewNumber);
  return OldNumber && NewNumber && Old == New;
}

// --- Planning ---

struct TPlanner {
  // Held by reference, so the planners of the separate sections append to one common plan.
  TFillPlan& Plan;
  TFillSection Section;

  // AExisting: the record's element for AWanted's parent (null when it has none yet);
  // ADisplaced: the name of the alternative an ancestor would replace.
  void Walk(pugi::xml_node AExisting, int ADefinition, const TFillNode& AWanted, std::vector<TFillStep>& ASteps,
            const QString& APath, const QString& ADisplaced) {
    // Both counters belong to one parent; each deeper call starts its own.
    QHash<QString, int> Occurrences;  // unkeyed children seen per tag
    QHash<QString, int> NewKeyed;     // keyed children not in the record per tag
    for (const TFillNode& Child : AWanted.Children) {
      TFillStep Step{Child.Tag, Child.KeyPath, Child.KeyValue, 1};
      if (Child.KeyPath.isEmpty()) Step.Occurrence = ++Occurrences[Child.Tag];
      const pugi::xml_node Found = FindChild(AExisting, Step);
      // The place shown in the path: the element's among its like siblings.
      int Place = Step.Occurrence;
      if (!Child.KeyPath.isEmpty()) {
        if (Found) {
          // Counts the siblings with this tag up to and including the found one.
          Place = 0;
          for (pugi::xml_node N = AExisting.first_child(); N; N = N.next_sibling()) {
            if (N.type() == pugi::node_element && TagOf(N) == Child.Tag) ++Place;
            if (N == Found) break;
          }
        } else {
          // New keyed elements are numbered after those in the record: with two attr present, the
          // first new one is shown as attr[3] and the second as attr[4]. The number is for display
          // only, as applying uses the steps.
          Place = CountChildren(AExisting, Child.Tag) + ++NewKeyed[Child.Tag];
        }
      }
      // The place is shown for keyed elements, for any place beyond the first, and where the
      // catalog lets the element repeat. Other elements appear by their bare tag.
      const bool Repeats = !Child.KeyPath.isEmpty() || Place > 1 ||
                           (ADefinition >= 0 && ChildDefinition(ADefinition, Child.Tag) >= 0 &&
                            Catalog().Definition(ChildDefinition(ADefinition, Child.Tag)).MoreThanOneAllowed);
      const QString Path =
          APath + u'/' + Child.Tag + (Repeats ? QStringLiteral("[%1]").arg(Place) : QString());
      QString Displaced = ADisplaced;
      // Once an ancestor replaces an alternative, its name is handed down unchanged, so the values
      // below it report the outermost replacement.
      if (!Found && Displaced.isEmpty()) {
        const pugi::xml_node Other = OtherAlternative(AExisting, ADefinition, Child.Tag);
        if (Other) {
          QString ID, Name;
          DescribeElement(ADefinition, TagOf(Other), ID, Name);
          Displaced = Name;
        }
      }
      ASteps.push_back(Step);
      if (Child.Leaf) {
        const QString Old = Found ? TextOf(Found) : QString();
        // A value below a replaced alternative is listed in any case, because its whole branch has
        // to be built anew.
        if (!Displaced.isEmpty() || !SameValue(Old, Child.Text)) {
          TFillChange Change;
          DescribeElement(ADefinition, Child.Tag, Change.ID, Change.LongName);
          Change.Path = Path;
          Change.Old = !Displaced.isEmpty() ? QStringLiteral("(%1)").arg(Displaced) : Old;
          Change.New = Child.Text;
          // Marks a change that would overwrite a value or remove an alternative. DefaultSelection
          // leaves such changes out.
          Change.Given = !Displaced.isEmpty() || !Old.isEmpty();
          Change.Section = Section;
          // The copy already includes the step to the leaf itself, because that step was pushed
          // before this branch.
          Change.Steps = ASteps;
          Plan.Changes.push_back(std::move(Change));
        }
      } else {
        // When Found is null the walk continues with a null element, so each non-empty value below
        // is listed as new.
        Walk(Found, ChildDefinition(ADefinition, Child.Tag), Child, ASteps, Path, Displaced);
      }
      ASteps.pop_back();
    }
  }
};

// --- The wished-for sections ---

void BoundingSection(TFillNode& ARoot, const TGeographicBox& ABox) {
  TFillNode& Bounding = ARoot.Add(QStringLiteral("idinfo")).Add(QStringLiteral("spdom")).Add(QStringLiteral("bounding"));
  // The sides have no place in the catalog's order, so missing ones are appended as they are
  // applied. The order of these four lines thus decides the order of new sides in the record.
  Bounding.Number(QStringLiteral("westbc"), ABox.West);
  Bounding.Number(QStringLiteral("eastbc"), ABox.East);
  Bounding.Number(QStringLiteral("northbc"), ABox.North);
  Bounding.Number(QStringLiteral("southbc"), ABox.South);
}

void OrganizationSection(TFillNode& ARoot, const TDataSetFacts& AFacts) {
  TFillNode& Organization = ARoot.Add(QStringLiteral("spdoinfo"));
  Organization.Value(QStringLiteral("direct"), AFacts.DirectReference);
  if (AFacts.DirectReference == QLatin1String("Raster")) {
    TFillNode& Raster = Organization.Add(QStringLiteral("rastinfo"));
    Raster.Value(QStringLiteral("rasttype"), AFacts.RasterType);
    Raster.Value(QStringLiteral("rowcount"), QString::number(AFacts.RowCount));
    Raster.Value(QStringLiteral("colcount"), QString::number(AFacts.ColumnCount));
    return;
  }
  TFillNode& Vector = Organization.Add(QStringLiteral("ptvctinf"));
  for (const TObjectTypeCount& Type : AFacts.ObjectTypes) {
    TFillNode& Term = Vector.AddKeyed(QStringLiteral("sdtsterm"), QStringLiteral("sdtstype"), Type.Type);
    // The key is also a wished-for value, so a new term lists its type as a change of its own.
    // Choosing only the count still writes the type, because ApplyFill sets the key when it
    // creates the term.
    Term.Value(QStringLiteral("sdtstype"), Type.Type);
    Term.Value(QStringLiteral("ptvctcnt"), QString::number(Type.Count));
  }
}

void ProjectionParameters(TFillNode& AParent, const TSpatialReferenceFacts& AReference) {
  TFillNode& Parameters = AParent.Add(AReference.ProjectionTag);
  for (const TProjectionParameter& Parameter : AReference.ProjectionParameters)
    Parameters.Number(Parameter.first, Parameter.second);
}

void ReferenceSection(TFillNode& ARoot, const TSpatialReferenceFacts& AReference) {
  TFillNode& System = ARoot.Add(QStringLiteral("spref")).Add(QStringLiteral("horizsys"));
  if (AReference.Geographic) {
    TFillNode& Geographic = System.Add(QStringLiteral("geograph"));
    if (AReference.LatitudeResolution) Geographic.Number(QStringLiteral("latres"), *AReference.LatitudeResolution);
    if (AReference.LongitudeResolution) Geographic.Number(QStringLiteral("longres"), *AReference.LongitudeResolution);
    Geographic.Value(QStringLiteral("geogunit"), QStringLiteral("Decimal degrees"));
  } else {
    TFillNode& Planar = System.Add(QStringLiteral("planar"));
    // A UTM zone goes first, then a State Plane zone; without either, the projection is described
    // by its own name and parameters.
    if (AReference.UtmZone) {
      TFillNode& Grid = Planar.Add(QStringLiteral("gridsys"));
      Grid.Value(QStringLiteral("gridsysn"), AReference.GridSystemName);
      TFillNode& Utm = Grid.Add(QStringLiteral("utm"));
      Utm.Value(QStringLiteral("utmzone"), QString::number(*AReference.UtmZone));
      ProjectionParameters(Utm, AReference);
    } else if (!AReference.SpcsZone.isEmpty()) {
      TFillNode& Grid = Planar.Add(QStringLiteral("gridsys"));
      Grid.Value(QStringLiteral("gridsysn"), AReference.GridSystemName);
      TFillNode& Spcs = Grid.Add(QStringLiteral("spcs"));
      Spcs.Value(QStringLiteral("spcszone"), AReference.SpcsZone);
      ProjectionParameters(Spcs, AReference);
    } else {
      TFillNode& Projection = Planar.Add(QStringLiteral("mapproj"));
      Projection.Value(QStringLiteral("mapprojn"), AReference.ProjectionName);
      ProjectionParameters(Projection, AReference);
    }
    TFillNode& Coordinates = Planar.Add(QStringLiteral("planci"));
    Coordinates.Value(QStringLiteral("plance"), AReference.PlanarEncoding);
    // Both resolutions are needed; with only one known, coordrep is not wished for at all.
    if (AReference.AbscissaResolution && AReference.OrdinateResolution) {
      TFillNode& Representation = Coordinates.Add(QStringLiteral("coordrep"));
      Representation.Number(QStringLiteral("absres"), *AReference.AbscissaResolution);
      Representation.Number(QStringLiteral("ordres"), *AReference.OrdinateResolution);
    }
    Coordinates.Value(QStringLiteral("plandu"), AReference.PlanarUnits);
  }
  TFillNode& Geodetic = System.Add(QStringLiteral("geodetic"));
  // Unknown parts of the datum are left out of the tree, so what the record says about them is
  // neither compared nor changed.
  if (!AReference.HorizontalDatum.isEmpty()) Geodetic.Value(QStringLiteral("horizdn"), AReference.HorizontalDatum);
  if (!AReference.Ellipsoid.isEmpty()) Geodetic.Value(QStringLiteral("ellips"), AReference.Ellipsoid);
  if (AReference.SemiMajorAxis > 0) Geodetic.Number(QStringLiteral("semiaxis"), AReference.SemiMajorAxis);
  if (AReference.DenominatorOfFlattening > 0)
    Geodetic.Number(QStringLiteral("denflat"), AReference.DenominatorOfFlattening);
}

void EntitiesSection(TFillNode& ARoot, const TDataSetFacts& AFacts) {
  TFillNode& Entities = ARoot.Add(QStringLiteral("eainfo"));
  for (const TLayerFacts& Layer : AFacts.Layers) {
    // The key lies two levels down: a layer is matched to the detailed element whose enttyp holds
    // its name, wherever that element stands among its siblings.
    TFillNode& Detailed = Entities.AddKeyed(QStringLiteral("detailed"), QStringLiteral("enttyp/enttypl"), Layer.Name);
    Detailed.Add(QStringLiteral("enttyp")).Value(QStringLiteral("enttypl"), Layer.Name);
    for (const TFieldFacts& Field : Layer.Fields) {
      TFillNode& Attribute = Detailed.AddKeyed(QStringLiteral("attr"), QStringLiteral("attrlabl"), Field.Name);
      Attribute.Value(QStringLiteral("attrlabl"), Field.Name);
      // Only the label is wished for here, so an attrdomv already in the record stays as it is.
      if (Field.Domain == fdkNone) continue;
      TFillNode& Domain = Attribute.Add(QStringLiteral("attrdomv"));
      switch (Field.Domain) {
        case fdkRange: {
          TFillNode& Range = Domain.Add(QStringLiteral("rdom"));
          Range.Value(QStringLiteral("rdommin"), Field.Minimum);
          Range.Value(QStringLiteral("rdommax"), Field.Maximum);
          break;
        }
        case fdkEnumerated:
          // Each value is its own key, so one that the record already lists is found at any
          // position. Values found only in the record stay, since the plan removes nothing but
          // replaced alternatives.
          for (const QString& Value : Field.Values)
            Domain.AddKeyed(QStringLiteral("edom"), QStringLiteral("edomv"), Value).Value(QStringLiteral("edomv"), Value);
          break;
        // All remaining kinds of domain are described as free text.
        default:
          Domain.Value(QStringLiteral("udom"), QStringLiteral("Free text"));
          break;
      }
    }
  }
}

// --- Applying ---

// A new child of AParent for ATag, placed in the standard's order among the children it has.
pugi::xml_node AddInOrder(pugi::xml_node AParent, int AParentDefinition, const QString& ATag) {
  int Order = -1;
  ChildUse(AParentDefinition, ATag, &Order);
  const QByteArray Name = ATag.toUtf8();
  // A tag the catalog does not know below this parent has no order and goes to the end.
  if (Order < 0) return AParent.append_child(Name.constData());
  pugi::xml_node Before;
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element) continue;
    int ChildOrder = -1;
    ChildUse(AParentDefinition, TagOf(Child), &ChildOrder);
    // Stops at the first child that belongs after the new one. Siblings with the same tag have an
    // equal order and are passed, so a repeat lands behind them; unknown children count as -1 and
    // are passed too. With children of order 1 and 3, a new one of order 2 goes before the 3.
    if (ChildOrder > Order) {
      Before = Child;
      break;
    }
  }
  return Before ? AParent.insert_child_before(Name.constData(), Before) : AParent.append_child(Name.constData());
}

void SetText(pugi::xml_node ANode, const QString& AText) {
  // A leaf holds its text only.
  while (ANode.first_child()) ANode.remove_child(ANode.first_child());
  ANode.text().set(AText.toUtf8().constData());
}

pugi::xml_node MetadataElement(pugi::xml_document& ADocument) {
  // Only top-level elements are looked at, so a declaration or comment before the root is skipped,
  // and the letter case of the root's name does not matter.
  for (pugi::xml_node Node = ADocument.first_child(); Node; Node = Node.next_sibling())
    if (Node.type() == pugi::node_element && TagOf(Node) == QLatin1String("metadata")) return Node;
  return {};
}

}  // namespace

QStringList FillSectionNames() {
  // The position of a name is its bit in the section mask, so this order has to agree with the
  // TFillSection flags that PlanFill tests.
  return {QStringLiteral("bounding"), QStringLiteral("organization"), QStringLiteral("reference"),
          QStringLiteral("entities")};
}

bool ParseFillSections(const QString& AText, unsigned& ASections, QString& AUnknown) {
  ASections = 0;
  const QStringList Names = FillSectionNames();
  // Empty parts are skipped: "bounding,,entities" sets bits 0 and 3, which makes 9. On an unknown
  // name the function returns at once, and ASections may then still hold the bits of the names
  // before it.
  for (const QString& Part : AText.split(u',', Qt::SkipEmptyParts)) {
    const int Index = Names.indexOf(Part.trimmed().toLower());
    if (Index < 0) {
      AUnknown = Part.trimmed();
      return false;
    }
    ASections |= 1u << Index;
  }
  // Reached with no bit set when the text is empty or holds only commas; the whole text is then
  // reported as unknown.
  if (ASections == 0) {
    AUnknown = AText;
    return false;
  }
  return true;
}

std::vector<bool> TFillPlan::DefaultSelection() const {
  std::vector<bool> Selection;
  Selection.reserve(Changes.size());
  // Preselects only the changes that fill an empty place. The result runs parallel to Changes, as
  // ApplyFill expects of its selection.
  for (const TFillChange& Change : Changes) Selection.push_back(!Change.Given);
  return Selection;
}

TFillPlan PlanFill(pugi::xml_node AMetadata, const TDataSetFacts& AFacts, unsigned ASections) {
  TFillPlan Plan;
  const auto Run = [&](TFillSection ASection, const TFillNode& AWanted) {
    TPlanner Planner{Plan, ASection};
    std::vector<TFillStep> Steps;
    // Definition 0 stands for the metadata element itself, and ApplyFill starts from the same
    // index. The steps therefore begin with a child of metadata.
    Planner.Walk(AMetadata, 0, AWanted, Steps, QStringLiteral("metadata"), QString());
  };
  const auto Note = [&](const QString& ASection, const QString& AReason) {
    Plan.Notes << QStringLiteral("%1 is left as it is: %2.").arg(ASection, AReason);
  };
  if ((ASections & flsBounding) != 0) {
    // Each requested section follows this pattern: with facts it is compared, without them it
    // gives only a note with the reason.
    if (AFacts.Bounding) {
      TFillNode Root;
      BoundingSection(Root, *AFacts.Bounding);
      Run(flsBounding, Root);
    } else {
      Note(QStringLiteral("1.5.1 Bounding Coordinates"), AFacts.BoundingNote);
    }
  }
  if ((ASections & flsOrganization) != 0) {
    if (!AFacts.DirectReference.isEmpty()) {
      TFillNode Root;
      OrganizationSection(Root, AFacts);
      Run(flsOrganization, Root);
    } else {
      Note(QStringLiteral("3 Spatial Data Organization Information"), AFacts.OrganizationNote);
    }
  }
  if ((ASections & flsReference) != 0) {
    if (AFacts.Reference) {
      TFillNode Root;
      ReferenceSection(Root, *AFacts.Reference);
      Run(flsReference, Root);
      const TSpatialReferenceFacts& Reference = *AFacts.Reference;
      // The reference was compared without its resolution, so the note tells the author what
      // remains to be filled in by hand.
      if (Reference.Geographic && !Reference.LatitudeResolution) {
        Plan.Notes << QStringLiteral("4.1.1.1 Latitude Resolution and 4.1.1.2 Longitude Resolution are left for the "
                                     "author: the data set does not tell its resolution.");
      } else if (!Reference.Geographic && !Reference.AbscissaResolution) {
        Plan.Notes << QStringLiteral("4.1.2.4.2 Coordinate Representation is left for the author: the data set does "
                                     "not tell its resolution.");
      }
    } else {
      Note(QStringLiteral("4 Spatial Reference Information"), AFacts.ReferenceNote);
    }
  }
  if ((ASections & flsEntities) != 0) {
    if (!AFacts.Layers.isEmpty()) {
      TFillNode Root;
      EntitiesSection(Root, AFacts);
      Run(flsEntities, Root);
    } else {
      Note(QStringLiteral("5 Entity and Attribute Information"), AFacts.EntitiesNote);
    }
  }
  return Plan;
}

void ApplyFill(pugi::xml_node AMetadata, const TFillPlan& APlan, const std::vector<bool>& ASelected) {
  for (size_t I = 0; I < APlan.Changes.size(); ++I) {
    // A selection shorter than the plan leaves the remaining changes out.
    if (I >= ASelected.size() || !ASelected[I]) continue;
    const TFillChange& Change = APlan.Changes[I];
    pugi::xml_node Node = AMetadata;
    int Definition = 0;
    for (const TFillStep& Step : Change.Steps) {
      // Looked up anew for each change, because earlier changes may have created or removed
      // elements on the same way.
      pugi::xml_node Child = FindChild(Node, Step);
      if (!Child) {
        // The other alternative of this element's choice goes.
        while (pugi::xml_node Other = OtherAlternative(Node, Definition, Step.Tag)) Node.remove_child(Other);
        // The key is written together with the new element. The next change with the same step
        // then finds this element by its key instead of creating a second one.
        if (!Step.KeyPath.isEmpty()) {
          Child = AddInOrder(Node, Definition, Step.Tag);
          pugi::xml_node Key = Child;
          int KeyDefinition = ChildDefinition(Definition, Step.Tag);
          for (const QString& Tag : Step.KeyPath.split(u'/')) {
            // Builds the key path one level at a time, for example enttyp and then enttypl below a
            // new detailed.
            Key = AddInOrder(Key, KeyDefinition, Tag);
            KeyDefinition = ChildDefinition(KeyDefinition, Tag);
          }
          SetText(Key, Step.KeyValue);
        } else {
          // Adds siblings until the wanted occurrence exists: with one present and occurrence 3,
          // two are added and Child is the last. Since FindChild found nothing, the count is below
          // the occurrence and the loop runs at least once, so Child is set.
          for (int Count = CountChildren(Node, Step.Tag); Count < Step.Occurrence; ++Count)
            Child = AddInOrder(Node, Definition, Step.Tag);
        }
      }
      Definition = ChildDefinition(Definition, Step.Tag);
      Node = Child;
    }
    // After the last step Node is the leaf of the change.
    SetText(Node, Change.New);
  }
}

namespace {

bool RecordDocument(TMetaDataRecord& ARecord, pugi::xml_document& ADocument, TMetaDataXmlEncoding& AEncoding,
                    QString& AError) {
  QByteArray Bytes;
  // The record is written out and parsed again, so planning and filling work on a separate
  // document and not on the record's own data. The encoding found in parsing is kept for writing
  // the result.
  if (!ARecord.WriteDocument(Bytes, AError)) return false;
  if (!ParseMetaDataXml(ADocument, Bytes, QStringLiteral("record"), AEncoding, AError)) return false;
  // An empty record may have no root yet; adding one gives both callers an element to work below.
  if (!MetadataElement(ADocument)) ADocument.append_child("metadata");
  return true;
}

}  // namespace

bool PlanRecordFill(TMetaDataRecord& ARecord, const TDataSetFacts& AFacts, unsigned ASections, TFillPlan& APlan,
                    QString& AError) {
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  if (!RecordDocument(ARecord, Document, Encoding, AError)) return false;
  // Reached only when the document could be read, so a failure leaves the caller's plan untouched.
  APlan = PlanFill(MetadataElement(Document), AFacts, ASections);
  return true;
}

// The plan has to come from the record in its present state, because steps by occurrence could
// otherwise reach a different element. The result is handed out as bytes; nothing here loads it
// back into ARecord.
bool FilledRecordBytes(TMetaDataRecord& ARecord, const TFillPlan& APlan, const std::vector<bool>& ASelected,
                       QByteArray& ABytes, QString& AError) {
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  if (!RecordDocument(ARecord, Document, Encoding, AError)) return false;
  ApplyFill(MetadataElement(Document), APlan, ASelected);
  return MetaDataXmlBytes(Document, Encoding, ABytes, AError);
}
