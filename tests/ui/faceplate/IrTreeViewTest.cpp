#include "faceplate/IrTreeView.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "SyntheticInput.h"
#include "TempHome.h"

#include "tables/IrDrag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kestruneamp;
using namespace kestrune::testing;
namespace fs = std::filesystem;
using TreeItem = IrTreeView::Item;

namespace
{
class IrTreeViewTest : public ::testing::Test
{
protected:
    ScopedTempHome home;

    fs::path folder() const { return home.dataHome() / "Vashtrel" / "Bass IRs"; }
    juce::File root() const { return juce::File (folder().string()); }
    juce::String at (const char* relative) const { return (folder() / relative).string(); }

    fs::path touch (const char* relative) const
    {
        const auto path = folder() / relative;
        fs::create_directories (path.parent_path());
        std::ofstream (path) << "RIFF";
        return path;
    }

    // Folders "A" (with "A/Sub" and a.wav) and "B" (with a.wav), and top.wav.
    void layOutTree() const
    {
        touch ("A/a.wav");
        touch ("A/Sub/s.wav");
        touch ("B/a.wav");
        touch ("top.wav");
    }

    static TreeItem* find (TreeItem& item, const juce::String& path)
    {
        if (item.file().getFullPathName() == path)
            return &item;
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* found = find (*static_cast<TreeItem*> (item.getSubItem (i)), path))
                return found;
        return nullptr;
    }

    static TreeItem::RowComponent* rowOf (IrTreeView& view, TreeItem& item)
    {
        // The tree wraps the row in a component of its own.
        if (auto* holder = view.treeView().getItemComponent (&item))
            for (auto* child : holder->getChildren())
                if (auto* row = dynamic_cast<TreeItem::RowComponent*> (child))
                    return row;
        return nullptr;
    }
};
} // namespace

TEST_F (IrTreeViewTest, movablePathsKeepsWhatMayMoveIntoTheTarget)
{
    layOutTree();
    struct Case
    {
        const char* name;
        juce::StringArray paths;
        juce::String target;
        juce::StringArray expected;
    };
    const std::vector<Case> cases {
        { "a folder into itself", { at ("A") }, at ("A"), {} },
        { "a folder into its own sub-folder", { at ("A") }, at ("A/Sub"), {} },
        { "an entry into the folder holding it", { at ("A/a.wav") }, at ("A"), {} },
        { "a folder with a child: only the folder", { at ("A/a.wav"), at ("A") }, at ("B"), { at ("A") } },
        { "duplicates once, missing and outside dropped", { at ("top.wav"), at ("top.wav"), at ("gone.wav"), "/etc/passwd" }, at ("B"), { at ("top.wav") } },
        { "the root itself never", { root().getFullPathName() }, at ("B"), {} },
        { "into the top level", { at ("A/Sub"), at ("top.wav") }, root().getFullPathName(), { at ("A/Sub") } },
        { "a name sharing a prefix is no sub-folder", { at ("A") }, at ("AB"), { at ("A") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (IrTreeView::movablePaths (root(), c.paths, juce::File (c.target)), c.expected) << c.name;
}

TEST_F (IrTreeViewTest, moveIntoRenamesWithinTheFolderAndKeepsAFilesExtension)
{
    layOutTree();
    touch ("A/b.wav");
    struct Case
    {
        const char* entry;
        const char* text;
        bool result;
        const char* exists;
    };
    for (const auto& c : { Case { "A", "A", true, "A" }, Case { "A", "B", false, "A" }, Case { "A", "  ", false, "A" },
                           Case { "A", "/:*?", false, "A" }, Case { "A", "..", false, "A" }, Case { "A", ".hidden", false, "A" },
                           Case { "A", ".", false, "A" }, Case { "A/a.wav", "renamed.aif", true, "A/renamed.wav" },
                           Case { "A/b.wav", "plain", true, "A/plain.wav" }, Case { "A/plain.wav", "renamed", false, "A/plain.wav" },
                           Case { "A/plain.wav", ".wav", false, "A/plain.wav" }, Case { "B", " C:D ", true, "CD" } })
    {
        EXPECT_EQ (IrTreeView::moveInto (root(), juce::File (at (c.entry)), c.text), c.result) << c.entry << " -> " << c.text;
        EXPECT_TRUE (fs::exists (folder() / c.exists)) << c.exists;
    }
    EXPECT_FALSE (IrTreeView::moveInto (root(), root(), "Other"));
    EXPECT_FALSE (IrTreeView::moveInto (root(), juce::File (at ("missing.wav")), "x"));
}

TEST_F (IrTreeViewTest, movedAndNewEntriesTakeTheFirstFreeNumber)
{
    touch ("a.wav");
    touch ("B/a.wav");
    touch ("C/a.wav");
    IrTreeView view ("Bass IRs");
    view.moveEntries ({ at ("a.wav") }, juce::File (at ("B")));
    view.moveEntries ({ at ("C/a.wav") }, juce::File (at ("B")));
    EXPECT_TRUE (fs::exists (folder() / "B" / "a 2.wav"));
    EXPECT_TRUE (fs::exists (folder() / "B" / "a 3.wav"));

    fs::create_directories (folder() / "Cab.Set");
    EXPECT_EQ (IrTreeView::makeFolder (root(), root(), " Cab.Set ").getFileName(), "Cab 2.Set");
    for (const char* refused : { "", ".", "..", ".x", "///" })
        EXPECT_EQ (IrTreeView::makeFolder (root(), root(), refused), juce::File()) << refused;
    EXPECT_EQ (IrTreeView::makeFolder (root(), juce::File (at ("a.wav")), "x"), juce::File());
    EXPECT_EQ (IrTreeView::makeFolder (root(), root().getParentDirectory(), "x"), juce::File());
}

TEST_F (IrTreeViewTest, anEmptyFolderIsCreatedAndShowsItsHint)
{
    IrTreeView view ("Bass IRs");
    view.setSize (400, 200);
    EXPECT_TRUE (fs::is_directory (folder()));
    EXPECT_FALSE (view.showsItems());
    EXPECT_TRUE (matchesGoldenImage (paintComponent (view), juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("ir-tree-empty.png")));
}

TEST_F (IrTreeViewTest, rowsShowCountsChevronsAndPlusesAndSurviveARebuild)
{
    layOutTree();
    for (int i = 0; i < 12; ++i)
        touch (("many" + std::to_string (i) + ".wav").c_str());
    IrTreeView view ("Bass IRs");
    view.setSize (400, 200);
    auto& a = *find (*view.rootItem(), at ("A"));
    EXPECT_EQ (a.fileCount(), 2);
    a.setOpen (true);
    find (*view.rootItem(), at ("A/a.wav"))->setSelected (true, true);
    drainMessages();
    view.treeView().getViewport()->setViewPosition (0, 24);
    ASSERT_EQ (view.treeView().getViewport()->getViewPositionY(), 24);
    EXPECT_TRUE (matchesGoldenImage (paintComponent (view), juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("ir-tree-rows.png")));

    view.rebuild();
    drainMessages(); // the tree places its rows and the scroll position one turn later
    EXPECT_TRUE (find (*view.rootItem(), at ("A"))->isOpen());
    EXPECT_FALSE (find (*view.rootItem(), at ("B"))->isOpen());
    EXPECT_EQ (view.selectedPaths(), juce::StringArray ({ at ("A/a.wav") }));
    EXPECT_EQ (view.treeView().getViewport()->getViewPositionY(), 24);
    EXPECT_EQ (view.allFolders(), (juce::StringArray { at ("A"), at ("A/Sub"), at ("B") }));
}

TEST_F (IrTreeViewTest, theRowMenuSelectsItsRowAndOffersTheMovableTargets)
{
    layOutTree();
    IrTreeView view ("Bass IRs");
    view.setSize (400, 200);
    drainMessages(); // the tree makes its row components one turn later
    MenuCatcher menus;

    find (*view.rootItem(), at ("B"))->setSelected (true, true);
    auto& top = *find (*view.rootItem(), at ("top.wav"));
    ASSERT_NE (rowOf (view, top), nullptr);
    rightClick (*rowOf (view, top), { 20.0f, 10.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (view.selectedPaths(), juce::StringArray ({ at ("top.wav") }));
    EXPECT_EQ (menuLines (menus.last().menu), std::vector<std::string> { "Move to #0 >" });

    // A folder row within a selection of two: the folder items and "Move 2 to".
    find (*view.rootItem(), at ("A"))->setSelected (true, false);
    rightClick (*rowOf (view, *find (*view.rootItem(), at ("A"))), { 20.0f, 10.0f });
    const auto& menu = menus.last().menu;
    auto lines = menuLines (menu);
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[0], "Rename #1");
    EXPECT_EQ (lines[4], "Move 2 to #0 >");
    juce::PopupMenu::MenuItemIterator it (menu);
    const juce::PopupMenu* targets = nullptr;
    while (it.next())
        if (it.getItem().subMenu != nullptr)
            targets = it.getItem().subMenu.get();
    ASSERT_NE (targets, nullptr);
    // A and top.wav both lie at the top level already; into A or A/Sub only top.wav may go; into B
    // both.
    EXPECT_EQ (menuLines (*targets),
               (std::vector<std::string> { "Top level #100 disabled", "---", "A #101", "A/Sub #102", "B #103" }));

    menus.last().choose (103);
    drainMessages();
    EXPECT_TRUE (fs::exists (folder() / "B" / "A" / "Sub" / "s.wav"));
    EXPECT_TRUE (fs::exists (folder() / "B" / "top.wav"));
}

TEST_F (IrTreeViewTest, noDragStartsWhileANameIsEditedOrFromAButton)
{
    layOutTree();
    IrTreeView view ("Bass IRs");
    view.setSize (400, 200);
    drainMessages();
    auto& a = *find (*view.rootItem(), at ("A"));
    auto& top = *find (*view.rootItem(), at ("top.wav"));
    EXPECT_EQ (a.describeDrag (nullptr).toString(), describeIrDrag ({ at ("A") }));
    a.setSelected (true, true);
    top.setSelected (true, false);
    EXPECT_EQ (IrTreeView::dragPaths (a.describeDrag (&view).toString()), (juce::StringArray { at ("A"), at ("top.wav") }));

    auto* row = rowOf (view, a);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (a.describeDrag (row->plus.get()).isVoid());
    EXPECT_TRUE (a.describeDrag (&row->close).isVoid());
    row->label.showEditor();
    EXPECT_TRUE (a.editing);
    EXPECT_TRUE (a.describeDrag (nullptr).isVoid());
    row->label.hideEditor (true);
    EXPECT_FALSE (a.editing);

    // Folder items take drags that hold something movable for them.
    juce::DragAndDropTarget::SourceDetails details (describeIrDrag ({ at ("top.wav") }), nullptr, {});
    EXPECT_TRUE (a.isInterestedInDragSource (details));
    EXPECT_FALSE (top.isInterestedInDragSource (details));
    EXPECT_FALSE (view.rootItem()->isInterestedInDragSource (details));
    EXPECT_FALSE (a.isInterestedInDragSource ({ "top.wav", nullptr, {} }));
}

TEST_F (IrTreeViewTest, aFailedRenameOnTheRowRestoresTheOldName)
{
    layOutTree();
    IrTreeView view ("Bass IRs");
    view.setSize (400, 200);
    drainMessages();
    auto* row = rowOf (view, *find (*view.rootItem(), at ("A")));
    ASSERT_NE (row, nullptr);
    row->label.setText ("B", juce::sendNotificationSync);
    EXPECT_EQ (row->label.getText(), "A");
    row->label.setText ("..", juce::sendNotificationSync);
    EXPECT_EQ (row->label.getText(), "A");
    row->label.setText ("Renamed", juce::sendNotificationSync);
    drainMessages();
    EXPECT_TRUE (fs::exists (folder() / "Renamed" / "a.wav"));
    EXPECT_NE (find (*view.rootItem(), at ("Renamed")), nullptr);
}

TEST_F (IrTreeViewTest, theCrossTrashesOnlyEntriesInsideTheFolderAndALinkAsALink)
{
    layOutTree();
    const auto outside = home.root() / "outside";
    fs::create_directories (outside);
    std::ofstream (outside / "keep.wav") << "RIFF";
    fs::create_directory_symlink (outside, folder() / "Link");
    IrTreeView view ("Bass IRs");
    view.trash (juce::File (at ("Link")));
    view.trash (juce::File ((outside / "keep.wav").string()));
    view.trash (root());
    drainMessages();
    EXPECT_FALSE (fs::exists (fs::symlink_status (folder() / "Link")));
    EXPECT_TRUE (fs::exists (outside / "keep.wav"));
    EXPECT_TRUE (fs::is_directory (folder()));
}
