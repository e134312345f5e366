// "Search Text Tags": finds a piece of text in every copy (the local file and
// each archive entry) of every tag of the text-bearing groups, and lists the
// matches in the log channel "AllTextSearch".
#pragma once

#include <string>

// The log channel of the search.
constexpr const char* kTextSearchChannel = "AllTextSearch";

// Asks for the text ("Input text string to search") and searches, without
// or with regard to case as the pressed button says; "Cancel" does nothing.
void RunTextSearch();

// Writes "group | id | name | location" for every copy whose body, up to
// its first zero byte, holds text, then the heading of the location list
// and each distinct location once, in byte order. Copies that cannot be
// opened or whose body is shorter than its header says are passed over.
void SearchTextTags(const std::string& text, bool ignoreCase);
