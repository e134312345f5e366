/*
 * Gathers tags for three archive builds and hands them to BuildArchive: every local tag, the local
 * tags of ten add-on groups, or the local detail maps with the detail textures their used slots
 * name. Each path stops with a message box when it finds nothing. It then runs the ArchivePopup
 * for the name, URL and version, plus the type and checksum for a generic archive.
 * ShowArchiveBuildResult reports the outcome. Both add-on builds go through BuildAddOn, which
 * fixes the add-on type and a zero checksum.
 */
#include "app/ArchiveCommands.h"

#include <set>

#include "app/ArchivePopup.h"
#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "codex/TagReader.h"
#include "core/StringUtil.h"
#include "terrain/DetailMap.h"
#include "terrain/DtexTag.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

// True only for the ten group codes listed; BuildRegularAddOn keeps a local tag exactly when its
// header's group is one of them.
bool IsAddOnGroup(uint32_t group) {
  for (uint32_t code : {MakeFourCC("ditl"), MakeFourCC("form"), MakeFourCC("obpc"), MakeFourCC("reco"),
                        MakeFourCC("save"), MakeFourCC("soli"), MakeFourCC("soun"), MakeFourCC("stli"),
                        MakeFourCC("temp"), MakeFourCC("text")})
    if (group == code) return true;
  return false;
}

// The game's bullet (0xA5 of its character set) starts each reason.
const char kBuildFailedFormat[] =
    "The %s could not be created. Possible reasons include:\n\xA5Tags from the destination file are open in "
    "Varn.\n\xA5The destination file is open in another program.\n\xA5Some tags from the local folder were "
    "corrupt or unreadable.";

// The box texts of the dtex add-on are cut at 255 characters.
std::string Cut255(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

// "Success" or "Error" box for a build of the kind ("archive", "addon").
void ShowArchiveBuildResult(const OpResult& built, const std::string& name, const char* kind) {
  // On success the message names the file as typed in the popup; on failure ShowResult gets the
  // OpResult together with the list of reasons for this kind.
  if (built) {
    const std::string text = FormatString("The %s has been written to the plugins folder as '%s'", kind, name.c_str());
    ShowMessageBox("Success", text.c_str(), "OK", nullptr);
  } else {
    ShowResult(built, FormatString(kBuildFailedFormat, kind).c_str());
  }
}

}  // namespace

void BuildGenericArchive() {
  std::vector<Tag*> tags;
  ListLocalTags(&tags);
  // Checked before the popup, so an empty local folder never asks for fields.
  if (tags.empty()) {
    ShowMessageBox("Message", "No files were found in the local folder - Nothing to do!", "OK", nullptr);
    return;
  }
  ArchiveBuildRequest request;
  if (!RunArchivePopup(&request, false)) return;
  // The popup has already range-checked type (1..7) and version (0..65535), so the casts to 16
  // bits keep their values.
  const OpResult built = BuildArchive(&tags, uint16_t(request.type), request.name.c_str(), request.url.c_str(),
                                  uint16_t(request.version), request.checksum);
  ShowArchiveBuildResult(built, request.name, "archive");
}

void BuildAddOn(std::vector<Tag*>* tags) {
  ArchiveBuildRequest request;
  if (!RunArchivePopup(&request, true)) return;
  // The request's type and checksum are not used here, even though the popup validated them.
  const OpResult built = BuildArchive(tags, kArchiveAddOn, request.name.c_str(), request.url.c_str(),
                                  uint16_t(request.version), 0);
  ShowArchiveBuildResult(built, request.name, "addon");
}

void BuildRegularAddOn() {
  std::vector<Tag*> local, tags;
  ListLocalTags(&local);
  for (Tag* tag : local) {
    TagHeader header;
    GetTagHeader(tag, &header);
    // Tags of other groups in the local folder are left out without any message.
    if (IsAddOnGroup(header.group)) tags.push_back(tag);
  }
  if (tags.empty()) {
    ShowMessageBox("Message", "No addon-allowed files were found in the local folder - Nothing to do!", "OK",
                   nullptr);
    return;
  }
  BuildAddOn(&tags);
}

bool CollectDtexAddOnTags(std::vector<Tag*>* out, std::string* error) {
  out->clear();
  std::vector<Tag*> maps;
  ListGroupTags(&maps, kDetailMapGroup);
  std::set<uint32_t> textureIds;
  for (Tag* candidate : maps) {
    if (!TagHasLocalFile(candidate)) continue;
    TagHeader header;
    GetTagHeader(candidate, &header);
    const std::string name = TagHeaderName(header);
    const std::string id = FourCCToText(header.tagId).c_str();
    // The map is looked up again by group and id, and the tag found this way is the one that gets
    // read and added.
    Tag* tag = FindTag(kDetailMapGroup, header.tagId);
    TagReader reader(tag, &header);  // opens nothing for a null tag
    DetailMap map;
    const bool read = reader.isOpen() && map.read(reader.stream(), header);
    reader.close();
    if (!read) {
      *error = Cut255(FormatString("The detail map '%s' ('%s') could not be read. Aborting.", name.c_str(), id.c_str()));
      return false;
    }
    // One flag per slot: a slot counts only when some vertex or triangle layer value refers to it,
    // so entries in unused slots never pull a texture into the add-on.
    bool used[kDetailMapSlots] = {};
    // Layer values of 128 or more have no slot; the reader already made them 0.
    for (uint8_t v : map.vertexLayer)
      if (v < kDetailMapSlots) used[v] = true;
    for (uint8_t v : map.triangleLayer)
      if (v < kDetailMapSlots) used[v] = true;
    for (int slot = 0; slot < kDetailMapSlots; ++slot) {
      const uint32_t textureId = map.entries[slot].tagId;
      // kNoTagId marks an empty slot, which needs no texture even when it is used.
      if (!used[slot] || textureId == kNoTagId) continue;
      if (!FindTag(kDtexGroup, textureId)) {
        *error = Cut255(FormatString(
            "The detail map '%s' (%s) referenced a detail texture ('%s') which could not be found. Aborting.",
            name.c_str(), id.c_str(), FourCCToText(textureId).c_str()));
        out->clear();
        return false;
      }
      // The set drops duplicates, so two maps that name the same texture add it once, and
      // iterating the set gives ascending id order.
      textureIds.insert(textureId);
    }
    out->push_back(tag);
  }
  if (out->empty()) return true;
  for (uint32_t textureId : textureIds) out->push_back(FindTag(kDtexGroup, textureId));
  return true;
}

void BuildDtexAddOn() {
  std::vector<Tag*> tags;
  std::string error;
  if (!CollectDtexAddOnTags(&tags, &error)) {
    ShowMessageBox("Error", error.c_str(), "Ok", nullptr);
    return;
  }
  if (tags.empty()) {
    ShowMessageBox("Message", "No dmaps detected in the local folder - nothing to do!", "OK", nullptr);
    return;
  }
  BuildAddOn(&tags);
}
