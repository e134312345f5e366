// The root menu's archive tools: "Build Generic Archive" (every local tag),
// "Build Regular Add-on" (the local tags of the groups an add-on may carry)
// and "Build Dtex Add-on" (the local detail maps with every detail texture
// they use). Each asks for the fields in the ArchivePopup and writes the
// archive into the game folder's plugins folder.
#pragma once

#include <string>
#include <vector>

struct Tag;

void BuildGenericArchive();
void BuildRegularAddOn();
void BuildDtexAddOn();
// Runs the popup in add-on mode and builds an add-on (type 6, the priority
// as version, checksum 0) of the tags.
void BuildAddOn(std::vector<Tag*>* tags);

// The tags of the dtex add-on: every local detail map, then the detail
// textures their used slots name, in ascending id order (from any source).
// False when a map cannot be read or names a texture that does not exist,
// with *error the text of the "Error" box; an empty list and true when
// there is no local detail map.
bool CollectDtexAddOnTags(std::vector<Tag*>* out, std::string* error);
