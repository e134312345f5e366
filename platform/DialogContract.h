// What every file and folder dialog promises, whatever shows it: the entries
// and the filter index convention, the initial folder and name, the extension
// appended on save, '/' separators, natural order of several files and the
// folder result. Pure functions, tested without a display.
#pragma once

#include <string>
#include <vector>

#include "platform/DialogTypes.h"

enum class DialogStyle { kOpen, kSave };

// The entries a dialog shows: the filters ("All Files" "*.*" when there are
// none); an open dialog with more than one filter adds "Any" holding every
// pattern joined by ';' at index N.
DialogFilterList DialogEntries(const DialogFilterList* filters, DialogStyle style);

// The entry preselected: the caller's index when given and within the
// filters (open: up to N, the "Any" entry; save: up to N - 1), otherwise 0.
int EffectiveFilterIndex(const DialogFilterList* filters, const int* filterIndex, DialogStyle style);

// The chosen filter's pattern without its first character (".png"), or ""
// when the index is not that of a filter.
std::string FilterExtension(const DialogFilterList* filters, int index);

// Splits an initial path into folder (with its final '/') and name. Paths
// are the user's and used as given: '\\' is an ordinary character.
void SplitDialogPath(const std::string& path, std::string* folder, std::string* name);

// The path a save dialog returns: with the chosen filter's extension
// appended unless it occurs anywhere in the name already.
std::string SaveResultPath(const std::string& chosen, const DialogFilterList* filters, int index);

// Several chosen files, sorted in natural order.
std::vector<std::string> SortedResultPaths(std::vector<std::string> paths);

// The folder chooser's result as chosen, ending in '/'.
std::string FolderResultPath(const std::string& chosen);
