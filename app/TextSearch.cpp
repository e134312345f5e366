/*
 * Finds text in tags of the text-bearing groups and reports every match to the search's log
 * channel. RunTextSearch asks for the text and the case mode, then hands them to SearchTextTags.
 * SearchTextTags walks every listed tag, skips the groups IsTextGroup rejects, and reads each copy
 * of the rest through ReadSourceBody into one reused buffer. It logs a line per matching copy and
 * gathers the copies' locations, which it prints last.
 */
#include "app/TextSearch.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "codex/TagReader.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

// The five groups whose tags are searched; any other group is skipped before its copies are read.
bool IsTextGroup(uint32_t group) {
  for (uint32_t code : {MakeFourCC("ditl"), MakeFourCC("scri"), MakeFourCC("stli"), MakeFourCC("temp"),
                        MakeFourCC("text")})
    if (group == code) return true;
  return false;
}

// The body of one copy followed by a zero byte; false when the copy does not
// open or holds fewer bytes than its header says.
bool ReadSourceBody(Tag* tag, TagSource* source, TagHeader* header, std::vector<char>* body) {
  TagReader reader(tag, source, header);
  if (!reader.isOpen()) return false;
  // Reads nothing when the stream holds fewer bytes than the header's size, so a short copy is
  // passed over rather than searched in part.
  bool ok = StreamBytesLeft(reader.stream()) >= int64_t(header->size);
  if (ok) {
    // One byte more than the size, all zero: after reading size bytes the last byte is still zero.
    // For example, size 10 gives 11 bytes with body[10] == 0, so the string search stops inside
    // the buffer.
    body->assign(size_t(header->size) + 1, '\0');
    ok = reader.read(body->data(), header->size);
  }
  return ok;
}

}  // namespace

void RunTextSearch() {
  std::string text;
  const int button =
      ShowPromptBox("Input text string to search", &text, "Search", "Search (case sensitive)", "Cancel", nullptr);
  // Button 0 ("Search") ignores case and button 1 is case sensitive; "Cancel" or any other result
  // searches nothing.
  if (button == 0 || button == 1) SearchTextTags(text, button == 0);
}

void SearchTextTags(const std::string& text, bool ignoreCase) {
  // A set, so a location matched by several copies is listed once, in sorted order.
  std::set<std::string> locations;
  std::vector<Tag*> tags;
  ListTags(&tags, true);
  std::vector<char> body;
  for (Tag* tag : tags) {
    TagHeader tagHeader;
    // Group and id come from the tag's own header, while the name printed later comes from the
    // header of the copy that matched.
    GetTagHeader(tag, &tagHeader);
    if (!IsTextGroup(tagHeader.group)) continue;
    std::vector<TagSource*> sources;
    ListTagSources(tag, &sources);
    for (TagSource* source : sources) {
      TagHeader header;
      if (!ReadSourceBody(tag, source, &header, &body)) continue;
      // On the case-sensitive path an empty text matches every copy that was read, since strstr
      // finds an empty needle at the start.
      const bool found = ignoreCase ? FindNoCase(body.data(), text.c_str()) != nullptr
                                    : std::strstr(body.data(), text.c_str()) != nullptr;
      if (!found) continue;
      const char* location = SourceLocationName(tag, source);
      locations.insert(location);
      // The header's name field need not end in a zero byte. It is copied into a zeroed buffer one
      // byte longer so it prints as a string.
      char name[sizeof header.name + 1] = {};
      std::memcpy(name, header.name, sizeof header.name);
      LogToChannel(kLogInfo, kTextSearchChannel, "%s | %s | %s | %s\n", FourCCToText(tagHeader.group).c_str(),
                   FourCCToText(tagHeader.tagId).c_str(), name, location);
    }
  }
  LogToChannel(kLogInfo, kTextSearchChannel, "List of unique match locations ------------------\n");
  for (const std::string& location : locations) LogToChannel(kLogInfo, kTextSearchChannel, "%s\n", location.c_str());
}
