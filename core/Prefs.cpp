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

bool LoadPrefs() { return GlobalPrefStore().load(kPrefsFilePath); }
OpResult SavePrefs() { return GlobalPrefStore().save(kPrefsFilePath); }
