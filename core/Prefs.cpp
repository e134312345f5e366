#include "core/Prefs.h"

PrefStore& GlobalPrefStore() {
  static PrefStore store;
  return store;
}

bool GetPrefInt(const char* key, int32_t* out) { return GlobalPrefStore().getInt(key, out); }
bool GetPrefReal(const char* key, double* out) { return GlobalPrefStore().getReal(key, out); }
bool GetPrefString(const char* key, std::string* out) { return GlobalPrefStore().getString(key, out); }

bool GetPrefStringList(const char* key, StringArray* out) {
  std::string text;
  if (!GlobalPrefStore().getString(key, &text)) return false;
  std::vector<std::string> items;
  GlobalPrefStore().getStringList(key, &items);
  for (const std::string& item : items) out->append(item);
  return out->length > 0;
}

void SetPrefInt(const char* key, int32_t value) { GlobalPrefStore().setInt(key, value); }
void SetPrefReal(const char* key, double value) { GlobalPrefStore().setReal(key, value); }
void SetPrefString(const char* key, const char* text) { GlobalPrefStore().setString(key, text ? text : ""); }
void SetPrefString(const char* key, const std::string& text) { GlobalPrefStore().setString(key, text); }

void SetPrefStringList(const char* key, const StringArray* items) {
  std::vector<std::string> list;
  if (items)
    for (const std::string& item : *items) list.push_back(item);
  GlobalPrefStore().setStringList(key, list);
}

namespace {
// Why the file was there but not read by the last LoadPrefs; empty when it
// was read or missing.
std::string g_unread;
}  // namespace

bool LoadPrefs() { return GlobalPrefStore().load(kPrefsFilePath, &g_unread); }

OpResult SavePrefs() {
  // The file holds the user's settings, which this run never saw: the store
  // would put the defaults in their place.
  if (!g_unread.empty())
    return OpResult::Failed(std::string("'") + kPrefsFilePath + "' was not read at the start (" + g_unread +
                            "), so it is left as it was");
  return GlobalPrefStore().save(kPrefsFilePath);
}
