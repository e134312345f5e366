// Path text helpers in the program's own convention: '/' separators and
// folders ending in '/'. A '\\' is an ordinary character of a name, as are
// '|', '?', '*', '<' and '>'. None touches the disk and none limits the
// length of a path.
#pragma once

#include <string>

#include "core/StringUtil.h"

// In place: '/' is appended unless the path ends with one; nothing else
// changes. An empty path stays empty.
void NormalizeFolderPath(std::string& path);

// The part of the path after its last '/' (a leading drive such as
// "C:" skipped); with stripExtension, cut at the name's last '.'. The result
// lives in one process-wide buffer that the next call overwrites.
const char* GetFileName(const char* path, bool stripExtension);

// Cuts the path at the last '.' of its file name (a '.' in a folder name
// never counts). With ext given, only when the text from the '.', or the text
// after it, equals ext ignoring case.
void StripExtension(std::string& path, const char* ext);

// Splits the path into folder (up to and including the last separator), name
// and extension (from the name's last '.', dot included). Every output given
// receives its part, empty parts included. A '.' that starts a path without
// folder begins the extension without ending the name: ".cfg" gives name
// ".cfg" and extension ".cfg".
void SplitPathBuffers(StringRef path, std::string* folder, std::string* name, std::string* extension);
// As SplitPathBuffers, but an empty part leaves its output unchanged.
void SplitPath(StringRef path, std::string* folder, std::string* name, std::string* extension);
// mode 0: folder, name + extension; mode 1: folder + name, extension. Both
// outputs given are assigned; other modes change nothing.
void SplitPathPair(StringRef path, int mode, std::string* first, std::string* second);

// Appends suffix unless it occurs anywhere in s (byte-exact).
void AppendIfAbsent(std::string& s, const std::string& suffix);
