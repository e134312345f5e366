/*
 * Keeps a single browser window with two archive lists, active and inactive, and a tree of tags
 * grouped by group code, plus context menus and Ctrl shortcuts for tag and archive commands.
 * Selecting rows in the active list rebuilds the tree from those archives' tags or from the local,
 * foundation or combined rows. Codex events reach the window through a global pointer once
 * ConnectArchiveBrowser registers them, and they update single rows. Groups created during an
 * event run are sorted when the run ends. Bulk changes disconnect the selection handler so the
 * tree is rebuilt once at the end.
 */
#include "codexui/ArchiveBrowser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/Tag.h"
#include "codex/TagGroup.h"
#include "codexui/TagInfoWindow.h"
#include "codex/TagOperations.h"
#include "codex/TagReader.h"
#include "codexui/TagTreeEntry.h"
#include "codexui/TagTreeGroup.h"
#include "core/GameFolder.h"
#include "core/Prefs.h"
#include "core/StringArray.h"
#include "core/FileTypes.h"
#include "core/FolderChoice.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"
#include "toolkit/SplitterWindow.h"
#include "toolkit/WindowPersistence.h"

namespace {

// The editor frame without a close box, shown.
constexpr uint32_t kBrowserStyle = (kWinEditorStyle & ~kWinCloseBox) | kWinVisible;
constexpr int kMinPane = 128;
constexpr int kCellTextFlags = 0x106;
constexpr const char* kWorkingSetPref = "CodexWorkingSet";
constexpr const char* kPlacementPref = "ArchiveBrowserPlacement";
constexpr uint32_t kCollectionGroup = MakeFourCC(".256");
constexpr uint32_t kMeshGroup = MakeFourCC("mesh");
constexpr uint32_t kColorMapBit = 0x100;
constexpr uint32_t kLargeCollectionSize = 0x120000;

// The one open browser, or null; the event hooks and the free functions check it before each use.
ArchiveBrowser* g_browser = nullptr;
TagEditorOpener g_opener = nullptr;

// A group has an editor when its TagGroup row has a factory; tags of other groups are hidden
// unless hidden groups are shown, and are dimmed and not openable.
bool HasEditor(uint32_t group) {
  const TagGroup* row = FindTagGroup(group);
  return row && row->factory;
}

// Red, green and blue halved, alpha kept.
uint32_t Dimmed(uint32_t color) {
  // Red sits in the low byte: 0xFFC08040 becomes 0xFF604020.
  const uint32_t r = (color & 0xFF) / 2, g = ((color >> 8) & 0xFF) / 2, b = ((color >> 16) & 0xFF) / 2;
  return (color & 0xFF000000u) | (b << 16) | (g << 8) | r;
}

bool IsSpecialRow(const ListItem* row) {
  // Special rows keep one of the row constants in userData instead of an Archive pointer.
  const intptr_t v = reinterpret_cast<intptr_t>(row->userData);
  return v == ArchiveBrowser::kLocalRow || v == ArchiveBrowser::kCombinedRow || v == ArchiveBrowser::kFoundationRow;
}

void OnCodexEvent(void* /*userData*/, Archive* archive, Tag* tag, int32_t event) {
  if (g_browser) g_browser->onCodexEvent(archive, tag, event);
}

void OnTagEventRunEnd(void* /*userData*/) {
  if (g_browser) g_browser->sortPendingGroups();
}

}  // namespace

// ------------------------------------------------------------- free functions

void SetTagEditorOpener(TagEditorOpener opener) { g_opener = opener; }

void OpenArchiveBrowser() {
  // The browser is made on the first call and then kept; later calls only rescan, collapse and
  // raise it.
  if (!g_browser) g_browser = new ArchiveBrowser;
  PollLocalFolder(1);
  g_browser->collapse(StateChange::Clear);
  g_browser->bringToFront();
  g_browser->setFocus();
}

void CloseArchiveBrowser() {
  if (!g_browser) return;
  ArchiveBrowser* browser = g_browser;
  // g_browser is cleared before close so that events arriving during the close no longer reach
  // this window.
  g_browser = nullptr;
  browser->close();
}

void ConnectArchiveBrowser(int connect) {
  // A nonzero connect registers both hooks; zero removes them.
  SetCodexListener(OnCodexEvent, nullptr, connect != 0);
  SetTagEventRunEndHook(OnTagEventRunEnd, nullptr, connect != 0);
}

void AddArchives(const StringArray& paths) {
  if (g_browser) g_browser->addArchives(paths);
}

// ------------------------------------------------------------- construction

ArchiveBrowser* ArchiveBrowser::instance() { return g_browser; }

ArchiveBrowser::ArchiveBrowser() : Window(kBrowserStyle, nullptr) {
  setText("Archive Browser");
  outerSplitter_ = new SplitterWindow(kWinVisible, this);
  outerSplitter_->setOrientation(false, kSplitFree);
  archiveSplitter_ = new SplitterWindow(kWinVisible, outerSplitter_);
  archiveSplitter_->setOrientation(true, kSplitFree);
  activeList_ = new ListWindow(kListMultiSelect, kWinVisible, archiveSplitter_);
  activeList_->setText("Active Archives List");
  inactiveList_ = new ListWindow(kListMultiSelect, kWinVisible, archiveSplitter_);
  inactiveList_->setText("Inactive Archives List");
  tagTree_ = new ListWindow(kListTree | kListColumns | kListMultiSelect | kListHeader, kWinVisible, outerSplitter_);
  tagTree_->setText("Tag Tree");
  tagTree_->setHeaderIndent(1);
  archiveSplitter_->setPane(0, activeList_, kMinPane);
  archiveSplitter_->setPane(1, inactiveList_, kMinPane);
  outerSplitter_->setPane(0, archiveSplitter_, kMinPane);
  outerSplitter_->setPane(1, tagTree_, kMinPane);
  activeList_->setTabNext(inactiveList_);
  inactiveList_->setTabNext(tagTree_);
  tagTree_->setTabNext(activeList_);

  struct Column {
    const char* title;
    const char* format;
    int type, size, width;
    bool hidden;
  };
  static const Column kColumns[] = {
      {"Identifier", "%d", kColumnUnsigned, 2, 96, true},  {"Flags", "%d", kColumnUnsigned, 1, 96, true},
      {"Type", "%d", kColumnUnsigned, 1, 96, true},        {"Name", "%s", kColumnChars, 32, 256, false},
      {"Group", "%s", kColumnFourCC, 4, 64, true},         {"Tag", "%s", kColumnFourCC, 4, 64, false},
      {"Offset", "%d", kColumnUnsigned, 4, 96, true},      {"Size", "%d", kColumnUnsigned, 4, 96, false},
      {"User", "0x%x", kColumnUnsigned, 4, 64, false},     {"Vers.", "%d", kColumnUnsigned, 2, 48, false},
      {"Foundation Index", "%d", kColumnUnsigned, 1, 96, true}, {"Owner Index", "%d", kColumnUnsigned, 1, 96, true},
      {"Game", "%s", kColumnFourCC, 4, 64, false},         {"Location", "%s", kColumnChars, 64, 256, false},
  };
  for (const Column& c : kColumns)
    tagTree_->addColumn(c.title, c.format, c.type, c.size, c.width, c.hidden ? kColumnHidden : 0, kCellTextFlags);

  activeList_->contextClick.connect(this, &ArchiveBrowser::onActiveContext);
  inactiveList_->contextClick.connect(this, &ArchiveBrowser::onInactiveContext);
  tagTree_->itemActivated.connect(this, &ArchiveBrowser::onItemActivated);
  tagTree_->deleteRequested.connect(this, &ArchiveBrowser::onDeleteRequested);
  tagTree_->contextClick.connect(this, &ArchiveBrowser::onTreeContext);
  moveTo(32, 32);
  outerSplitter_->fillParent();
  outerSplitter_->setPosition(196);
  archiveSplitter_->setPosition(384);

  StringArray names;
  // Archives are chosen by matching file names from the saved working set. Saved names with no
  // loaded archive are skipped, and the chosen order follows CodexArchives, not the saved list.
  if (GetPrefStringList(kWorkingSetPref, &names)) {
    std::vector<Archive*> chosen;
    for (Archive* archive : CodexArchives()) {
      const char* fileName = ArchiveFileName(archive);
      for (const std::string& name : names)
        if (name == fileName) {
          chosen.push_back(archive);
          break;
        }
    }
    ApplyWorkingSet(chosen);
  } else {
    ApplyDefaultWorkingSet();
  }
  // The lists are filled and the tree built through applyActiveList before the selection handler
  // is connected, so selections made while filling do not rebuild the tree.
  fillArchiveLists(nullptr);
  applyActiveList();
  connectTreeRefresh(true);

  // With no saved placement, the window gets a client height of 512 and is centred in its parent.
  if (!RestoreWindowPlacement(this, kPlacementPref, true)) {
    setClientSize(0, 512);
    centerInParent();
  }
  setVisible(true);
}

ArchiveBrowser::~ArchiveBrowser() {
  // Clearing the global here means a destructor reached without CloseArchiveBrowser leaves no
  // dangling pointer.
  if (g_browser == this) g_browser = nullptr;
  std::vector<TagTreeGroup*> groups;
  IntMapCollectValues(&groups_, &groups);
  for (TagTreeGroup* group : groups) {
    std::vector<TagTreeEntry*> entries;
    IntMapCollectValues(&group->entries, &entries);
    for (TagTreeEntry* entry : entries) delete entry;
    delete group;
  }
}

// ------------------------------------------------------------- window operations

void ArchiveBrowser::frameSizeForClient(Point* out, Point clientSize) {
  Window::frameSizeForClient(out, clientSize);
  out->x += 448;
  out->y += 256;
}

void ArchiveBrowser::onClose() { SaveWindowPlacement(this, kPlacementPref); }

void ArchiveBrowser::onResized() {
  if (!outerSplitter_) return;
  outerSplitter_->fillParent();
  fitArchiveSplitter();
}

int ArchiveBrowser::onKey(Event* event) {
  // Only Ctrl key presses are handled; returning 1 marks the key as used, and 0 passes it on.
  if (!event->isPress() || !event->ctrl()) return 0;
  switch (event->keyCode()) {
    case 'O': runTagCommand(kOpen); return 1;
    case 'I': runTagCommand(kGetInfo); return 1;
    case 'K': runTagCommand(kCopyToLocal); return 1;
    case 'D': runTagCommand(kDuplicate); return 1;
    case 'T': runTagCommand(kToggleHidden); return 1;
    default: return 0;
  }
}

void ArchiveBrowser::fitArchiveSplitter() {
  // The position is the active list's required height plus its border (frame height minus client
  // height), so the upper pane shows every active row.
  archiveSplitter_->setPosition(activeList_->requiredHeight() + activeList_->frameHeight() -
                                activeList_->clientHeight());
}

void ArchiveBrowser::connectTreeRefresh(bool on) {
  // Disconnecting first keeps a repeated connect from attaching the handler twice.
  activeList_->selectionChanged.disconnect(this);
  if (on) activeList_->selectionChanged.connect(this, &ArchiveBrowser::rebuildTagTree);
}

// ------------------------------------------------------------- archive lists

void ArchiveBrowser::fillArchiveLists(Archive* archive) {
  // Both lists are rebuilt from CodexArchives, each archive placed by whether it is enabled.
  activeList_->removeAllItems();
  inactiveList_->removeAllItems();
  for (Archive* a : CodexArchives()) {
    ListWindow* list = ArchiveIsEnabled(a) ? activeList_ : inactiveList_;
    list->addItem(nullptr, 0, kItemTextRow, a, ArchiveFileName(a));
  }
  // Each special row is inserted first, so after the three calls the top of the list reads
  // combined, foundation, local, above the archives.
  activeList_->addItem(nullptr, 0, kItemTextRow | kItemInsertFirst, reinterpret_cast<void*>(kLocalRow), "local");
  activeList_->addItem(nullptr, 0, kItemTextRow | kItemInsertFirst, reinterpret_cast<void*>(kFoundationRow),
                       "foundation");
  activeList_->addItem(nullptr, 0, kItemTextRow | kItemInsertFirst, reinterpret_cast<void*>(kCombinedRow),
                       "combined");
  // The given archive's row is selected in whichever list holds it; otherwise, and for a null
  // archive, the combined row is selected.
  ListItem* row = archive ? activeList_->findItemByUserData(archive, nullptr) : nullptr;
  if (row) activeList_->selectItem(row, 0);
  else if (archive && (row = inactiveList_->findItemByUserData(archive, nullptr))) inactiveList_->selectItem(row, 0);
  else activeList_->selectItem(activeList_->findItemByUserData(reinterpret_cast<void*>(kCombinedRow), nullptr), 0);
  inactiveList_->sort();
  activeList_->updateScrollRange();
  fitArchiveSplitter();
}

void ArchiveBrowser::applyActiveList() {
  std::vector<Archive*> archives;
  // The working set is taken from the active list in row order, skipping the special rows.
  for (ListItem* row = activeList_->root()->firstChild; row; row = row->next)
    if (!IsSpecialRow(row)) archives.push_back(static_cast<Archive*>(row->userData));
  ApplyWorkingSet(archives);
  std::vector<Archive*> enabled;
  // The preference stores the archives that ListEnabledArchives reports after applying, not the
  // list rows themselves.
  ListEnabledArchives(&enabled);
  StringArray names;
  for (Archive* a : enabled) names.append(ArchiveFileName(a));
  SetPrefStringList(kWorkingSetPref, &names);
  rebuildTagTree();
  fitArchiveSplitter();
}

std::vector<Archive*> ArchiveBrowser::selectedArchives(int active) const {
  std::vector<Archive*> out;
  for (ListItem* row : (active ? activeList_ : inactiveList_)->selection())
    if (!IsSpecialRow(row)) out.push_back(static_cast<Archive*>(row->userData));
  return out;
}

// ------------------------------------------------------------- tag tree

bool ArchiveBrowser::isTagShown(Tag* tag) const {
  // A tag is shown only when it has an active source, and then only when its group has an editor
  // or hidden groups are being shown.
  if (!tag || !ActiveSource(tag)) return false;
  return showHiddenGroups_ || HasEditor(tag->group);
}

TagTreeGroup* ArchiveBrowser::findGroup(uint32_t group) const { return static_cast<TagTreeGroup*>(groups_.find(group)); }

TagTreeEntry* ArchiveBrowser::findEntry(uint32_t group, uint32_t tagId) const {
  TagTreeGroup* g = findGroup(group);
  return g ? static_cast<TagTreeEntry*>(g->entries.find(tagId)) : nullptr;
}

TagTreeEntry* ArchiveBrowser::entryOf(const ListItem* row) {
  // userTag tells tag rows from group rows, whose userData is null.
  return (row && row->userTag == kTagRowMark) ? static_cast<TagTreeEntry*>(row->userData) : nullptr;
}

// Returns the group only when a new entry was made, telling the caller the group needs sorting; an
// existing entry just has its header, location and colour refreshed.
TagTreeGroup* ArchiveBrowser::updateTagRow(Tag* tag) {
  TagHeader header;
  GetTagHeader(tag, &header);
  TagTreeGroup* group = findGroup(header.group);
  TagTreeEntry* entry = group ? static_cast<TagTreeEntry*>(group->entries.find(header.tagId)) : nullptr;
  TagTreeGroup* made = nullptr;
  if (!entry) {
    if (!group) {
      group = new TagTreeGroup;
      group->group = header.group;
      group->label = TagGroupName(header.group);
      // A group row is made for the first tag of its group; groups without an editor get a dimmed
      // label.
      group->row = tagTree_->addItem(nullptr, 0, kItemTextRow | kItemExpandable, nullptr, group->label.c_str());
      group->row->userTag = kGroupRowMark;
      if (!HasEditor(header.group)) group->row->textColor = Dimmed(kItemTextWhite);
      groups_.insert(header.group, group);
    }
    entry = new TagTreeEntry;
    std::memset(entry, 0, sizeof *entry);
    entry->tag = tag;
    entry->group = group;
    entry->row = tagTree_->addItem(group->row, 0, 0, entry, nullptr);
    entry->row->userTag = kTagRowMark;
    group->entries.insert(header.tagId, entry);
    // The group's count in its label is refreshed with each new entry.
    updateGroupRow(group);
    made = group;
  }
  entry->header = header;
  std::snprintf(entry->location, sizeof entry->location, "%s", TagLocationName(tag));

  if (header.group == kCollectionGroup) {
    if (entry->header.user & kColorMapBit) entry->notOpenable = true;
    // A collection with no user value whose size reaches kLargeCollectionSize takes one from its
    // body: four bytes are skipped and the next four read as a big-endian word. Bytes 00 00 01 00
    // give 0x100, which has kColorMapBit and marks the entry not openable.
    if (entry->header.user == 0 && entry->header.size >= kLargeCollectionSize) {
      TagReader reader(tag);
      uint8_t word[4];
      if (reader.isOpen() && std::fseek(reader.stream(), 4, SEEK_CUR) == 0 && reader.read(word, 4))
        entry->header.user = (uint32_t(word[0]) << 24) | (uint32_t(word[1]) << 16) | (uint32_t(word[2]) << 8) | word[3];
      reader.close();
      if (entry->header.user & kColorMapBit) entry->notOpenable = true;
    }
  } else if (header.group == kMeshGroup) {
    // Meshes of version 10 or lower are not openable.
    entry->notOpenable = header.version <= 10;
  } else if (!HasEditor(header.group)) {
    entry->notOpenable = true;
  }
  // Tags with a local file take the local colour, and entries that are not openable get that
  // colour dimmed.
  const uint32_t color = TagHasLocalFile(tag) ? kLocalTagColor : kItemTextWhite;
  entry->row->textColor = entry->notOpenable ? Dimmed(color) : color;
  return made;
}

void ArchiveBrowser::updateTagRows(const std::vector<Tag*>& tags) {
  for (Tag* tag : tags)
    if (isTagShown(tag)) updateTagRow(tag);
}

void ArchiveBrowser::addArchiveTags(Archive* archive) {
  std::vector<Tag*> tags;
  ListArchiveTags(&tags, archive);
  updateTagRows(tags);
  tagTree_->updateScrollRange();
  // The selected row is scrolled back into view after rows were added around it.
  if (ListItem* row = tagTree_->selectedItem()) tagTree_->scrollToItem(row);
}

void ArchiveBrowser::updateGroupRow(TagTreeGroup* group) {
  // A group left without rows is removed from the tree and the map and deleted, so callers must
  // not touch it afterwards.
  if (group->row->childCount == 0) {
    tagTree_->removeItem(group->row);
    groups_.erase(group->group);
    delete group;
    return;
  }
  char text[96];
  // The label shows the row count, as in "mesh (3)"; the old strdup text is freed before the new
  // copy replaces it.
  std::snprintf(text, sizeof text, "%s (%d)", group->label.c_str(), static_cast<int>(group->row->childCount));
  std::free(group->row->text);
  group->row->text = strdup(text);
}

void ArchiveBrowser::freeEntry(TagTreeEntry* entry) {
  TagTreeGroup* group = entry->group;
  // The entry is erased under the tagId it was inserted with, and its row is removed before the
  // group count is refreshed, which may delete the group.
  group->entries.erase(entry->header.tagId);
  tagTree_->removeItem(entry->row);
  updateGroupRow(group);
  delete entry;
}

template <typename Pred>
void ArchiveBrowser::pruneTagRows(Pred keep) {
  // The next group and the next row are saved before freeEntry, which removes the current row and
  // may remove and delete its group row.
  ListItem* groupRow = tagTree_->root()->firstChild;
  while (groupRow) {
    ListItem* nextGroup = groupRow->next;
    ListItem* row = groupRow->firstChild;
    while (row) {
      ListItem* next = row->next;
      TagTreeEntry* entry = entryOf(row);
      if (entry && !keep(entry)) freeEntry(entry);
      row = next;
    }
    groupRow = nextGroup;
  }
  tagTree_->updateScrollRange();
}

void ArchiveBrowser::removeTagRow(Tag* tag) {
  // The lookup uses the tag's own group and id; a tag without a row changes nothing.
  if (TagTreeEntry* entry = findEntry(tag->group, tag->tagId)) freeEntry(entry);
  tagTree_->updateScrollRange();
  tagTree_->invalidate(false);
}

void ArchiveBrowser::rebuildTagTree() {
  // Rows first lose tags that are no longer shown. Then the tags of every selected active row are
  // gathered and their rows added or refreshed, and every row whose tag was not gathered is
  // removed. A tag listed by two selected rows, such as an archive and the combined row, keeps one
  // row, because updateTagRow finds its existing entry.
  pruneTagRows([this](TagTreeEntry* e) { return isTagShown(e->tag); });
  std::vector<Tag*> tags;
  for (ListItem* row : activeList_->selection()) {
    const intptr_t v = reinterpret_cast<intptr_t>(row->userData);
    if (v == kLocalRow) ListLocalTags(&tags);
    else if (v == kFoundationRow) ListFoundationTags(&tags);
    else if (v == kCombinedRow) ListTags(&tags, false);
    else ListArchiveTags(&tags, static_cast<Archive*>(row->userData));
  }
  updateTagRows(tags);
  // tagSet_ lives only for the second prune and is cleared right after it.
  tagSet_.insert(tags.begin(), tags.end());
  pruneTagRows([this](TagTreeEntry* e) { return tagSet_.count(e->tag) != 0; });
  tagSet_.clear();
  tagTree_->updateScrollRange();
  // A full sort covers every group, so any pending group sorts are dropped.
  tagTree_->sort();
  pendingSorts_.clear();
  if (ListItem* row = tagTree_->selectedItem()) tagTree_->scrollToItem(row);
}

// ------------------------------------------------------------- listener

void ArchiveBrowser::sortPendingGroups() {
  if (pendingSorts_.empty()) return;
  for (uint32_t code : pendingSorts_)
    if (TagTreeGroup* group = findGroup(code)) tagTree_->sortChildren(group->row);
  pendingSorts_.clear();
  tagTree_->updateScrollRange();
  tagTree_->invalidate(false);
}

void ArchiveBrowser::onCodexEvent(Archive* archive, Tag* tag, int32_t event) {
  switch (event) {
    case TagAdded:
    case TagChanged:
      if (!tag) return;
      // A changed tag that is no longer shown loses its row.
      if (!isTagShown(tag)) {
        removeTagRow(tag);
        return;
      }
      if (TagTreeGroup* group = updateTagRow(tag)) {
        // Within a run (a poll adding thousands of rows) the group is
        // sorted once when the run ends, not once per row.
        pendingSorts_.insert(group->group);
        if (!InTagEventRun()) sortPendingGroups();
      }
      tagTree_->invalidate(false);
      return;
    case TagRemoved:
      if (tag) removeTagRow(tag);
      return;
    case ArchiveAdded:
      // While addArchives runs it refills the lists itself, so these events are ignored.
      if (!archive || addingArchives_) return;
      // Refilling the lists changes their selection; the handler is disconnected so the tree is
      // not rebuilt for it.
      connectTreeRefresh(false);
      fillArchiveLists(nullptr);
      connectTreeRefresh(true);
      return;
    case ArchiveRemoving:
      // The archive is about to be freed: its rows must not keep pointing
      // at it. Its tags follow through their own events.
      if (!archive) return;
      connectTreeRefresh(false);
      for (ListWindow* list : {activeList_, inactiveList_})
        if (ListItem* row = list->findItemByUserData(archive, nullptr)) list->removeItemAndRefresh(row);
      {
        // Only when the removed row held the whole selection is the combined row selected and the
        // tree rebuilt; otherwise the tree stays, and the archive's tags leave through their own
        // events.
        const bool reselect = activeList_->selection().empty();
        if (reselect)
          activeList_->selectItem(activeList_->findItemByUserData(reinterpret_cast<void*>(kCombinedRow), nullptr), 0);
        connectTreeRefresh(true);
        fitArchiveSplitter();
        if (reselect) rebuildTagTree();
      }
      return;
    default:
      return;
  }
}

// ------------------------------------------------------------- tag commands

std::vector<TagTreeEntry*> ArchiveBrowser::selectedEntries() const {
  std::vector<TagTreeEntry*> out;
  for (ListItem* row : tagTree_->selection())
    if (TagTreeEntry* e = entryOf(row)) out.push_back(e);
  return out;
}

Menu* ArchiveBrowser::buildTagMenu() {
  // Tag commands are enabled only when a tag row is selected, since group rows give no entries;
  // toggling hidden groups is always enabled.
  const bool any = !selectedEntries().empty();
  Menu* menu = new Menu(false);
  menu->addItem("Open (enter)", nullptr, kOpen, any);
  menu->addItem("Get Info (cmd-I)", nullptr, kGetInfo, any);
  menu->addItem("Copy To Local (cmd-K)", nullptr, kCopyToLocal, any);
  menu->addItem("Duplicate (cmd-D)", nullptr, kDuplicate, any);
  menu->addItem("Delete (del)", nullptr, kDelete, any);
  menu->addSeparator(nullptr);
  menu->addItem("Toggle Hidden Groups (cmd-T)", nullptr, kToggleHidden, true);
  return menu;
}

void ArchiveBrowser::runTagCommand(int id) {
  switch (id) {
    case kOpen: openSelection(); break;
    case kGetInfo: showSelectionInfo(); break;
    case kCopyToLocal: copySelectedTags(1); break;
    case kDuplicate: copySelectedTags(0); break;
    case kDelete: deleteSelection(); break;
    case kToggleHidden:
      // After the flag flips, the rebuild's first prune drops or the following pass adds tags of
      // groups without an editor.
      showHiddenGroups_ = !showHiddenGroups_;
      rebuildTagTree();
      break;
    default: break;
  }
}

void ArchiveBrowser::openSelection() {
  // Tags are gathered before any opener runs, and not-openable entries are skipped; without an
  // opener set, nothing happens.
  std::vector<Tag*> tags;
  for (TagTreeEntry* e : selectedEntries())
    if (!e->notOpenable) tags.push_back(e->tag);
  for (Tag* tag : tags)
    if (g_opener) g_opener(tag);
}

void ArchiveBrowser::onItemActivated(ListItem* row) {
  TagTreeEntry* e = entryOf(row);
  if (e && !e->notOpenable && g_opener) g_opener(e->tag);
}

void ArchiveBrowser::showSelectionInfo() {
  std::vector<Tag*> tags;
  for (TagTreeEntry* e : selectedEntries()) tags.push_back(e->tag);
  for (Tag* tag : tags) {
    // An info window already attached to the tag is brought to the front and ends the command;
    // otherwise a new window is made for the tag.
    if (Window* window = static_cast<Window*>(FindTagReference(tag, kRefInfoWindow))) {
      window->bringToFront();
      return;
    }
    new TagInfoWindow(tag);
  }
}

void ArchiveBrowser::copySelectedTags(int copyToLocal) {
  std::vector<Tag*> tags;
  for (TagTreeEntry* e : selectedEntries()) tags.push_back(e->tag);
  if (copyToLocal) {
    // Copy to local acts on each selected tag without asking.
    for (Tag* tag : tags) CopyTagToLocal(tag);
    return;
  }
  std::string name;
  // With exactly one selected row, the duplicate's name is asked for, starting as the tag's name
  // plus " copy", and any answer other than 0 stops. Several rows pass a null name to
  // DuplicateTag.
  const bool single = tagTree_->selection().size() == 1;
  if (single) {
    // A single selected group row yields no tags, so nothing is done.
    if (tags.empty()) return;
    TagHeader header;
    GetTagHeader(tags[0], &header);
    name = TagHeaderName(header) + " copy";
    if (ShowPromptBox("Enter Name for Duplicate Tag", &name, "OK", "Cancel", static_cast<const char*>(nullptr)) != 0)
      return;
  }
  for (Tag* tag : tags) DuplicateTag(tag, single ? name.c_str() : nullptr);
}

void ArchiveBrowser::deleteSelection() {
  // Only tags with a local file are offered for deletion; the rest of the selection is left out
  // without notice.
  std::vector<Tag*> tags;
  for (TagTreeEntry* e : selectedEntries())
    if (TagHasLocalFile(e->tag)) tags.push_back(e->tag);
  if (tags.empty()) return;
  std::vector<std::string> names;
  for (Tag* tag : tags) {
    TagHeader header;
    GetTagHeader(tag, &header);
    // Names are taken before anything is deleted, for the confirmation and for the per-tag
    // messages.
    names.push_back(TagHeaderName(header));
  }
  char text[160];
  if (tags.size() == 1) std::snprintf(text, sizeof text, "Are you sure you want to delete '%s'?", names[0].c_str());
  else std::snprintf(text, sizeof text, "Are you sure you want to delete %d tags?", static_cast<int>(tags.size()));
  // Any answer other than 0 cancels the whole deletion.
  if (ShowMessageBox("Confirm Deletion", text, "Delete", "Don't Delete", static_cast<const char*>(nullptr)) != 0)
    return;
  for (size_t i = 0; i < tags.size(); ++i) {
    char message[160];
    // A tag that is still referenced is reported and kept; the others are deleted one by one, and
    // each failure is reported separately.
    if (TagReferenceCount(tags[i]) > 0) {
      std::snprintf(message, sizeof message, "'%s' is still being used by Varn.", names[i].c_str());
      ShowMessageBox("Can't delete tag.", message, "OK", static_cast<const char*>(nullptr));
    } else if (!DeleteTag(tags[i])) {
      std::snprintf(message, sizeof message, "Couldn't delete '%s'. It might be locked, or in use by another program.",
                    names[i].c_str());
      ShowMessageBox("Error", message, "OK", static_cast<const char*>(nullptr));
    }
  }
}

void ArchiveBrowser::onDeleteRequested() { deleteSelection(); }

void ArchiveBrowser::onTreeContext(Point p) {
  Menu* menu = buildTagMenu();
  // popup returns a negative id when no item was chosen.
  const int id = menu->popup(p);
  menu->close();
  if (id >= 0) runTagCommand(id);
}

// ------------------------------------------------------------- archive commands

Menu* ArchiveBrowser::buildArchiveMenu(int active) {
  // n counts selected archive rows only; both disassembly items need exactly one.
  const size_t n = selectedArchives(active).size();
  Menu* menu = new Menu(false);
  menu->addItem("Default Working Set", nullptr, kDefaultWorkingSet, true);
  if (active) menu->addItem("Deactivate Selection", nullptr, kDeactivate, n >= 1);
  else menu->addItem("Activate Selection", nullptr, kActivate, n >= 1);
  menu->addItem("Disassemble Archive", nullptr, kDisassemble, n == 1);
  menu->addItem("Disassemble To Local", nullptr, kDisassembleToLocal, n == 1);
  return menu;
}

// Extracts the archive into folder, rescans the local folder and says which
// file could not be written and why.
static void Disassemble(Archive* archive, const std::string& folder) {
  const OpResult extracted = ExtractArchive(archive, folder);
  // The local folder is rescanned even after a failed extraction, since part of the archive may
  // have been written.
  PollLocalFolder(1);
  if (extracted.done()) return;
  const std::string what = std::string("The archive '") + ArchiveFileName(archive) + "' could not be disassembled completely.";
  ShowResult(extracted, what.c_str());
}

void ArchiveBrowser::runArchiveCommand(int id, int active) {
  const std::vector<Archive*> archives = selectedArchives(active);
  switch (id) {
    case kDefaultWorkingSet:
      connectTreeRefresh(false);
      ApplyDefaultWorkingSet();
      fillArchiveLists(nullptr);
      applyActiveList();
      connectTreeRefresh(true);
      return;
    case kActivate:
    case kDeactivate: {
      // Activate works only from the inactive list and Deactivate only from the active one; other
      // combinations and an empty selection do nothing.
      if (archives.empty() || (id == kActivate) == (active != 0)) return;
      connectTreeRefresh(false);
      for (Archive* archive : archives) {
        // Rows move according to the archive's current enabled state, and each moved row is
        // selected in its new list; archives newly made active add their tags at once.
        const bool enabled = ArchiveIsEnabled(archive);
        ListWindow* from = enabled ? activeList_ : inactiveList_;
        ListWindow* to = enabled ? inactiveList_ : activeList_;
        if (ListItem* row = from->findItemByUserData(archive, nullptr)) from->removeItem(row);
        to->selectItem(to->addItem(nullptr, 0, kItemTextRow, archive, ArchiveFileName(archive)), 1);
        if (to == activeList_) addArchiveTags(archive);
      }
      // The combined row is selected when nothing in the active list remains selected.
      if (activeList_->selection().empty())
        activeList_->selectItem(activeList_->findItemByUserData(reinterpret_cast<void*>(kCombinedRow), nullptr), 0);
      activeList_->updateScrollRange();
      inactiveList_->updateScrollRange();
      inactiveList_->sort();
      // applyActiveList then applies the lists as the working set, saves it and rebuilds the tree.
      applyActiveList();
      connectTreeRefresh(true);
      return;
    }
    case kDisassemble: {
      if (archives.size() != 1) return;
      std::string folder;
      if (!ChooseFolderOfKind("Choose Destination Folder", &folder, kFileKindAny)) return;
      Disassemble(archives[0], folder);
      return;
    }
    case kDisassembleToLocal:
      if (archives.size() != 1) return;
      Disassemble(archives[0], GetLocalFolder());
      return;
    default:
      return;
  }
}

void ArchiveBrowser::onActiveContext(Point p) {
  Menu* menu = buildArchiveMenu(1);
  const int id = menu->popup(p);
  menu->close();
  if (id >= 0) runArchiveCommand(id, 1);
}

void ArchiveBrowser::onInactiveContext(Point p) {
  Menu* menu = buildArchiveMenu(0);
  const int id = menu->popup(p);
  menu->close();
  if (id >= 0) runArchiveCommand(id, 0);
}

void ArchiveBrowser::addArchives(const StringArray& paths) {
  // addingArchives_ keeps ArchiveAdded events raised while loading from refilling the lists
  // partway through.
  addingArchives_ = 1;
  connectTreeRefresh(false);
  std::vector<Archive*> list;
  // Loaded archives are appended after the enabled ones; paths that do not load are skipped.
  ListEnabledArchives(&list);
  for (const std::string& path : paths)
    if (Archive* archive = LoadArchive(path.c_str())) list.push_back(archive);
  ApplyWorkingSet(list);
  fillArchiveLists(nullptr);
  applyActiveList();
  connectTreeRefresh(true);
  addingArchives_ = 0;
}
