#include "core/Prefs.h"

PrefStore& GlobalPrefStore() {
  static PrefStore store;
  return store;
}

bool GetPrefInt(const char* key, int32_t* out) { return GlobalPrefStore().getInt(key, out); }
bool GetPrefReal(const char* key, double* out) { return GlobalPrefStore().getReal(key, out); }
bool GetPrefString(const char* key, std::string* out) { return GlobalPrefStore().getString(key, out); }

void SetPrefInt(const char* key, int32_t value) { GlobalPrefStore().setInt(key, value); }
void SetPrefReal(const char* key, double value) { GlobalPrefStore().setReal(key, value); }
void SetPrefString(const char* key, const char* text) { GlobalPrefStore().setString(key, text ? text : ""); }

bool LoadPrefs() { return GlobalPrefStore().load(kPrefsFilePath); }
bool SavePrefs() { return GlobalPrefStore().save(kPrefsFilePath); }
