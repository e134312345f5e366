// The main window onto the Codex: the loaded archives split into the working
// set (active list, with the special rows "combined", "foundation" and
// "local") and the rest (inactive list), and a tree of the tags of the
// selected rows grouped by tag group. It exists once, has no close box,
// keeps the working set in the preferences and follows the Codex through a
// listener.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "codex/IntMap.h"
#include "toolkit/Window.h"

class ListWindow;
class Menu;
class SplitterWindow;
class StringArray;
struct Archive;
struct ListItem;
struct Tag;
struct TagTreeEntry;
struct TagTreeGroup;

// Opens a tag in its editor. The tag-editing layer installs its opener; until
// then the browser's open command does nothing.
using TagEditorOpener = void (*)(Tag* tag);
void SetTagEditorOpener(TagEditorOpener opener);

// Makes the singleton when missing, polls the local folder, expands, raises
// and focuses it.
void OpenArchiveBrowser();
// Closes the singleton when it exists and forgets it.
void CloseArchiveBrowser();
// Registers (1) or removes (0) the browser's Codex listener.
void ConnectArchiveBrowser(int connect);
// Loads the archives of the paths and adds them to the working set.
void AddArchives(const StringArray& paths);

class ArchiveBrowser : public Window {
 public:
  // Kind marks kept in ListItem::userTag.
  static constexpr int32_t kGroupRowMark = 0xF00D;
  static constexpr int32_t kTagRowMark = 0xF00E;
  // User data of the special rows of the active list.
  static constexpr intptr_t kLocalRow = -2, kCombinedRow = -3, kFoundationRow = -4;
  // Tag menu ids.
  enum TagCommand { kOpen = 0, kGetInfo, kCopyToLocal, kDuplicate, kDelete, kToggleHidden };
  // Archive menu ids.
  enum ArchiveCommand { kDefaultWorkingSet = 0, kActivate, kDeactivate, kDisassemble, kDisassembleToLocal };
  // Text colours (red in the low byte).
  static constexpr uint32_t kLocalTagColor = 0xFF0090FFu;  // (255, 144, 0)

  ArchiveBrowser();
  ~ArchiveBrowser() override;

  // The singleton, or null.
  static ArchiveBrowser* instance();

  ListWindow* activeList() const { return activeList_; }
  ListWindow* inactiveList() const { return inactiveList_; }
  ListWindow* tagTree() const { return tagTree_; }
  bool showsHiddenGroups() const { return showHiddenGroups_ != 0; }
  // The entry of a tag row, or null for any other row.
  static TagTreeEntry* entryOf(const ListItem* row);
  TagTreeGroup* findGroup(uint32_t group) const;
  TagTreeEntry* findEntry(uint32_t group, uint32_t tagId) const;

  // Refills both lists from the Codex; selects archive's row or "combined".
  void fillArchiveLists(Archive* archive);
  // Makes the active list's archives the working set, stores it, rebuilds.
  void applyActiveList();
  bool isTagShown(Tag* tag) const;
  // Adds or refreshes the tag's row; the group record when a row was made.
  TagTreeGroup* updateTagRow(Tag* tag);
  void updateTagRows(const std::vector<Tag*>& tags);
  void addArchiveTags(Archive* archive);
  void removeTagRow(Tag* tag);
  void rebuildTagTree();

  // Tag tree commands and menu (ids: TagCommand).
  void runTagCommand(int id);
  // The popup the tag tree's right click shows; the caller closes it.
  Menu* buildTagMenu();
  void openSelection();
  void showSelectionInfo();
  void copySelectedTags(int copyToLocal);
  void deleteSelection();
  // Archive list commands and menu (ids: ArchiveCommand).
  void runArchiveCommand(int id, int active);
  Menu* buildArchiveMenu(int active);
  // Loads the paths' archives and adds them to the working set.
  void addArchives(const StringArray& paths);
  // The listener's reaction to one Codex event.
  void onCodexEvent(Archive* archive, Tag* tag, int32_t event);
  // Sorts the groups that got rows during a run of tag events (its end).
  void sortPendingGroups();

  const char* className() const override { return "ArchiveBrowser"; }
  void frameSizeForClient(Point* out, Point clientSize) override;
  void onClose() override;
  void onResized() override;
  int onKey(Event* event) override;

 private:
  void updateGroupRow(TagTreeGroup* group);
  template <typename Pred>
  void pruneTagRows(Pred keep);
  void freeEntry(TagTreeEntry* entry);
  void fitArchiveSplitter();
  void connectTreeRefresh(bool on);
  // Tags of the selected tag rows, in selection order.
  std::vector<TagTreeEntry*> selectedEntries() const;
  std::vector<Archive*> selectedArchives(int active) const;
  void onItemActivated(ListItem* row);
  void onDeleteRequested();
  void onTreeContext(Point p);
  void onActiveContext(Point p);
  void onInactiveContext(Point p);

  IntMap groups_;  // group code -> TagTreeGroup
  SplitterWindow* outerSplitter_ = nullptr;
  SplitterWindow* archiveSplitter_ = nullptr;
  ListWindow* tagTree_ = nullptr;
  ListWindow* activeList_ = nullptr;
  ListWindow* inactiveList_ = nullptr;
  int32_t showHiddenGroups_ = 0;
  int32_t addingArchives_ = 0;
  std::set<Tag*> tagSet_;
  std::set<uint32_t> pendingSorts_;  // codes of groups whose new rows wait for a sort
};
