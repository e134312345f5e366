/*
 * Opens tag editors through the group factories. OpenTagEditor first reuses an editor already
 * attached to the tag under kRefEditor, and otherwise makes, loads and shows a new one.
 * CreateNewTagEditor makes an editor with no tag and lets create() attach one. Whenever loading or
 * creating fails or throws, the new editor is closed, so it never stays attached to the tag.
 */
#include "tagedit/TagEditorRegistry.h"

#include <cstdio>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "tagedit/TagEdit.h"
#include "toolkit/MessageBoxWindow.h"

TagEdit* OpenTagEditor(Tag* tag) {
  if (!tag) return nullptr;
  uint32_t key = 0;
  void* object = nullptr;
  // Walks the tag's references by index until GetTagReference fails; the first 'edit' reference
  // found is the open editor.
  for (int32_t i = 0; GetTagReference(tag, i, &key, &object); ++i) {
    if (key == kRefEditor) {
      TagEdit* open = static_cast<TagEdit*>(object);
      open->bringToFront();
      return open;
    }
  }
  // CreateTagEditor returning null means the group has no editor, so nothing is shown.
  TagEdit* editor = CreateTagEditor(tag);
  if (!editor) return nullptr;
  bool loaded = false;
  try {
    loaded = editor->load();
    if (loaded) {
      // Clears the mark and rewrites the title from the header that load read.
      editor->setDirty(false);
      editor->show();
    }
  } catch (...) {
    // Out of memory (say): the half-made editor must not stay attached to
    // the tag, or the next open would only raise it.
    editor->close();
    throw;
  }
  if (loaded) return editor;
  std::string text = "The tag could not be loaded.";
  // The reason from load is added on its own line when there is one.
  if (!editor->loadError().empty()) text += "\n" + editor->loadError();
  ShowMessageBox("Error", text.c_str(), "OK", nullptr);
  // The closed editor is only waiting for deletion: nobody may use it.
  editor->close();
  return nullptr;
}

TagEdit* PromptNewTag(uint32_t group, const char* defaultName) {
  TagGroup* row = FindTagGroup(group);
  if (!row) return nullptr;
  std::string name = defaultName ? defaultName : "";
  char title[256], create[256];
  std::snprintf(title, sizeof title, "Enter Name for %s", row->singularName);
  std::snprintf(create, sizeof create, "Create %s", row->singularName);
  // Any answer other than 0 (Cancel, or none) stops; the prompt edits `name` in place.
  if (ShowPromptBox(title, &name, create, "Cancel", nullptr) != 0) return nullptr;
  if (name.empty()) {
    ShowMessageBox("Not Created", "You must specify a name.", "OK", nullptr);
    return nullptr;
  }
  return CreateNewTagEditor(group, name.c_str());
}

TagEdit* CreateNewTagEditor(uint32_t group, const char* name) {
  TagGroup* row = FindTagGroup(group);
  if (!row || !row->factory) return nullptr;
  // The factory gets a null tag; create() makes and attaches one.
  TagEdit* editor = row->factory(nullptr);
  if (!editor) return nullptr;
  bool created = false;
  try {
    created = editor->create(group, name);
    if (created) editor->show();
  } catch (...) {
    editor->close();
    throw;
  }
  if (!created) {
    char text[256];
    std::snprintf(text, sizeof text, "The tag file '%s' could not be created; It may already exist.", name);
    ShowMessageBox("Error", text, "OK", nullptr);
    editor->close();
    return nullptr;
  }
  // A new tag starts dirty, so closing its editor asks to save.
  editor->setDirty(true);
  return editor;
}
