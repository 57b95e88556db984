// The pictures of the archive tree page (at its top and its end), the archive-lists page and
// the tree's three dialogs, for the screenshot renderer. Each page stands with a project of its
// own on the example layout, its archive lists read and its tree expanded. So that every
// problem colour shows, one archive-list file is deleted (dark gray), one file of "bin" is
// pointed at a file that does not exist (red) and a model's name file is added beside its
// ".archive" copy (blue); the layout's own missing descriptions show yellow. Nothing is saved.
#include "TreeScreenshotsUnit.h"

#include "ArchiveListsFrameUnit.h"
#include "ArchiveTreeFrameUnit.h"
#include "PathHelpersUnit.h"
#include "frmArrangeModelsUnit.h"
#include "frmModelOrClassUnit.h"
#include "frmUpdatePathsUnit.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

TArchiveObject* FindNode(TArchiveObject* ANode, const std::function<bool(const TArchiveObject*)>& AWanted) {
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    TArchiveObject* Child = ANode->Child(I);
    if (AWanted(Child)) {
      return Child;
    }
    if (TArchiveObject* Found = FindNode(Child, AWanted)) {
      return Found;
    }
  }
  return nullptr;
}

// The example layout opened, with a node of each problem colour.
std::unique_ptr<TArchiveProject> ExampleProject(const TShotContext& AContext) {
  auto Project = std::make_unique<TArchiveProject>();
  try {
    Project->Open(AContext.Layout);
  } catch (const EArchiveLayoutError& E) {
    QTextStream(stderr) << "screenshots: " << E.Message() << '\n';
    return nullptr;
  }
  TArchiveLayout& Layout = Project->Layout();
  if (TArchiveObject* Listed = FindNode(Layout.Root(), [](const TArchiveObject* N) {
        return N->FileSource() == fsArchiveList && N->StoredNodeType() == ntFile && N->Text().endsWith(QLatin1String(".bas"));
      })) {
    Listed->SetFileSource(fsArchiveListDeleted);
  }
  if (TArchiveObject* Archived = FindNode(Layout.InputNode(), [](const TArchiveObject* N) {
        return N->Text().endsWith(QLatin1String(".nam.archive"));
      })) {
    const QString Twin = Archived->Text().chopped(8);  // without ".archive"
    if (QFileInfo::exists(Twin)) {
      TArchiveObject* Name = Layout.AddNode(Archived->Parent(), Twin, ntFile, fsManual);
      Name->SetDescription(QStringLiteral("Name file of the flow model"));
      Layout.MoveNode(Name, Archived->Parent(), Archived->Row() + 1);
    }
  }
  if (TArchiveObject* Present = FindNode(Layout.BinNode(), [](const TArchiveObject* N) { return N->StoredNodeType() == ntFile; })) {
    Present->SetText(QFileInfo(Present->Text()).path() + QStringLiteral("/RunTransient.bat"));
  }
  return Project;
}

// A page's widget inside the margins a page gives it, with the project it shows; the widget
// goes before the project.
class TPage final : public QWidget {
 public:
  TPage(std::unique_ptr<TArchiveProject> AProject, QWidget* AParent)
      : QWidget(AParent), FProject(std::move(AProject)) {
    setWindowFlag(Qt::Window);
    new QVBoxLayout(this);
  }
  ~TPage() override { delete FContent; }
  TArchiveProject& Project() { return *FProject; }
  void SetContent(QWidget* AContent) {
    FContent = AContent;
    layout()->addWidget(AContent);
  }

 private:
  std::unique_ptr<TArchiveProject> FProject;
  QWidget* FContent = nullptr;
};

QWidget* TreePage(TShotContext& AContext, bool AAtEnd) {
  std::unique_ptr<TArchiveProject> Project = ExampleProject(AContext);
  if (!Project) {
    return nullptr;
  }
  auto* Page = new TPage(std::move(Project), AContext.Owner);
  auto* Tree = new TframeArchiveTree(Page->Project(), *AContext.Dialogs, Page);
  Page->SetContent(Tree);
  Page->setWindowTitle(QStringLiteral("Archive structure"));
  Page->resize(780, 940);
  Page->show();
  Tree->Tree()->expandAll();
  // A described file of "georef" selected: its description shows in the box below.
  const TArchiveLayout& Layout = Page->Project().Layout();
  if (TArchiveObject* File = FindNode(Layout.GeoRefDirNode(), [](const TArchiveObject* N) {
        return N->StoredNodeType() == ntFile && !N->Description().isEmpty();
      })) {
    Tree->Tree()->setCurrentIndex(Tree->Model()->IndexOf(File));
  }
  if (AAtEnd) {
    Tree->Tree()->verticalScrollBar()->setValue(Tree->Tree()->verticalScrollBar()->maximum());
  }
  return Page;
}

QWidget* ListsPage(TShotContext& AContext) {
  std::unique_ptr<TArchiveProject> Project = ExampleProject(AContext);
  if (!Project) {
    return nullptr;
  }
  auto* Page = new TPage(std::move(Project), AContext.Owner);
  Page->SetContent(new TframeArchiveLists(Page->Project(), *AContext.Dialogs, Page));
  Page->setWindowTitle(QStringLiteral("Archive lists"));
  Page->resize(900, 300);
  return Page;
}

QWidget* NameDialog(TShotContext& AContext, bool ACategory) {
  auto* Dialog = new TfrmModelOrClass(*AContext.Dialogs, AContext.Owner);
  Dialog->SetUp({ndModel, QStringLiteral("Add Model"), QString(),
                 QFileInfo(AContext.Layout).absolutePath() + QStringLiteral("/models/Steady/")});
  Dialog->edtName->setText(QStringLiteral("Regional"));
  if (ACategory) {
    Dialog->SetUp({ndCategory, QStringLiteral("Add Category"), QString(), QString()});
    Dialog->edtName->setText(QStringLiteral("calibration"));
  }
  return Dialog;
}

QWidget* ArrangeModels(TShotContext& AContext) {
  std::unique_ptr<TArchiveProject> Project = ExampleProject(AContext);
  if (!Project) {
    return nullptr;
  }
  // The dialog is the page's content, so that the project outlives it.
  auto* Page = new TPage(std::move(Project), AContext.Owner);
  TArchiveLayout& Layout = Page->Project().Layout();
  auto* Dialog = new TfrmArrangeModels(Page->Project(), Page);
  Dialog->setWindowFlags(Qt::Widget);
  Page->layout()->setContentsMargins(0, 0, 0, 0);
  Page->SetContent(Dialog);
  Page->setWindowTitle(Dialog->windowTitle());
  Dialog->GetModelData(Layout.InputNode());
  // The second model selected, with a description to show.
  if (Layout.InputNode()->ChildCount() > 1) {
    TArchiveObject* Model = Layout.InputNode()->Child(1);
    if (Model->Description().isEmpty()) {
      Model->SetDescription(QStringLiteral("Transient flow model of the basin, 1990 to 2020, monthly stress periods"));
    }
    Dialog->lbModelNames->setCurrentIndex(Dialog->lbModelNames->model()->index(1, 0));
  }
  Page->resize(Dialog->size());
  return Page;
}

QWidget* UpdatePaths(TShotContext& AContext) {
  auto* Dialog = new TfrmUpdatePaths(*AContext.Dialogs, AContext.Owner);
  Dialog->edPreviousDirectory->setText(NativePath(QStringLiteral("/old/share/varnholt/models/")));
  Dialog->edNewDirectory->setText(NativePath(QFileInfo(AContext.Layout).absolutePath() + QStringLiteral("/models/")));
  return Dialog;
}

}  // namespace

QList<TShot> TreePageShots() {
  return {
      {QStringLiteral("frameArchiveTree"),
       QStringLiteral("the archive tree page, expanded, with a node of each problem colour"),
       [](TShotContext& C) { return TreePage(C, false); }, false, QString()},
      {QStringLiteral("frameArchiveTree_end"), QStringLiteral("the same, scrolled to its end"),
       [](TShotContext& C) { return TreePage(C, true); }, false, QString()},
      {QStringLiteral("frameArchiveLists"), QStringLiteral("the archive-lists page with the example's lists"),
       [](TShotContext& C) { return ListsPage(C); }, false, QString()},
      {QStringLiteral("frmModelOrClass"), QStringLiteral("the name-and-directory dialog set up for a model"),
       [](TShotContext& C) { return NameDialog(C, false); }, false, QString()},
      {QStringLiteral("frmModelOrClass_category"), QStringLiteral("the same set up for a category"),
       [](TShotContext& C) { return NameDialog(C, true); }, false, QString()},
      {QStringLiteral("frmArrangeModels"), QStringLiteral("the arrange-models dialog on the example's models"),
       [](TShotContext& C) { return ArrangeModels(C); }, false, QString()},
      {QStringLiteral("frmUpdatePaths"), QStringLiteral("the update-paths dialog"),
       [](TShotContext& C) { return UpdatePaths(C); }, false, QString()},
  };
}
