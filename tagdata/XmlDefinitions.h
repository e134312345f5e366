// The XML definition files of the res folder: every accepted file's root
// element ("varnxmlfile") is held for the rest of the run, and the
// `structedit` layouts found directly below the roots are kept as layout
// data. Definitions and layouts are taken in the byte order of the files'
// paths, so where two files define the same name, the file that sorts first
// wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tagdata/StructEditLayout.h"
#include "tagdata/XmlNode.h"

// Largest file read as a definition file; larger files are skipped unread.
constexpr size_t kMaxXmlDefinitionFileSize = 16u << 20;
// Deepest element nesting accepted (a top-level element is at depth 1);
// deeper files are skipped.
constexpr int kMaxXmlDefinitionDepth = 256;
// Most '<' characters a definition file may hold; files with more are skipped
// unparsed. Each '<' may open one more level of the parser's recursion.
constexpr size_t kMaxXmlDefinitionOpens = 200000;

// Drops every held root, then loads every file directly in the folder (not
// descending) in ascending byte order of their paths, keeping the root of each
// file that parses as XML and has a top-level "varnxmlfile" element. Other
// files (the font, the texture pack, the preferences) are skipped silently.
// Rebuilds the layout list at the end. A null or missing folder loads nothing.
void LoadXmlDefinitions(const char* folder);

// Drops every held root and layout (at exit, and before tests).
void UnloadXmlDefinitions();

// Number of held roots.
uint32_t XmlDefinitionCount();

// The held root at index, or null when index >= XmlDefinitionCount().
const XmlNode* XmlDefinitionRoot(uint32_t index);

// Empties the layout list, then appends every `structedit` child of every
// held root, roots in order and each in document order. LoadXmlDefinitions
// calls it itself.
void CollectStructEditLayouts();

// Number of collected layouts, and the layout at index (null beyond).
uint32_t StructEditLayoutCount();
const LayoutElement* StructEditLayoutAt(uint32_t index);

// The first collected layout whose `struct` attribute equals structName
// byte for byte; null for a null name or when none matches. Valid until the
// next load or collect.
const LayoutElement* FindStructEditLayout(const char* structName);

// Parses one definition file's text: the first top-level "varnxmlfile"
// element, copied, or null when the text is not well-formed XML, nests too
// deeply, holds more than kMaxXmlDefinitionOpens '<' or has no such element. Line ends are normalised as on loading.
std::unique_ptr<XmlNode> ParseXmlDefinitionText(const char* data, size_t size);

// The files directly in the folder as "folder/name", in ascending byte order,
// without ".", "..", ".ds_store", "thumbs.db" and "desktop.ini" (any case).
std::vector<std::string> ListXmlDefinitionFiles(const std::string& folder);
