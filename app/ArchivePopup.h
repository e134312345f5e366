// The dialog that asks for an archive's fields before "Build Generic
// Archive", "Build Regular Add-on" or "Build Dtex Add-on" packs tags: name,
// URL, version (an add-on's priority), type and checksum, with a help text.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/DialogWindow.h"

class TextBox;

// What the dialog answers; used only when accepted is 1.
struct ArchiveBuildRequest {
  int32_t accepted = 0;
  std::string name;
  std::string url;
  int32_t version = 0;  // the priority of an add-on
  int32_t type = 0;     // ArchiveType, 1..7
  uint32_t checksum = 0;
};

// The five fields as typed.
struct ArchiveFieldTexts {
  std::string name, url, version, type, checksum;
};

// Reads the fields into the request and returns the words of the invalid
// ones in the order " name", " url", " type", " version", " checksum";
// empty when all are valid. Besides empty boxes: a name that is no plain
// file name (a '/', a '\\' or ".."), a type outside 1..7, a version outside
// 0..65535 (2..32767 for an add-on, type 6), a checksum that is not 1 to 8
// hex digits after an optional "0x".
std::string CheckArchiveFields(const ArchiveFieldTexts& fields, ArchiveBuildRequest* request);

class ArchivePopup : public DialogWindow {
 public:
  static constexpr const char* kArchiveHelp =
      "Generic Archive Building:\n\nType Field:\n1:Plugin\n2:Patch\n3:Foundation\n4:Cache\n5:Interface\n6:AddOn\n"
      "7:Metaserver\n\nVersion Field: Value interpretation depends on archive type. (TODO: add more info)\n\n"
      "Checksum Field: Essential for patches.\nPatch 1.8 Interface = 0xc0dfcc8d\n";
  static constexpr const char* kAddOnHelp =
      "The priority field of an add-on plugin defines its load ordering compared to other add-ons.\n\n"
      "An add-on with a high priority will load after (and so override) an add-on with a low priority.\n\n"
      "If you are not explicitly trying to override or not override some other add-on, you should not change "
      "this number from the default value of 100.";

  // Builds the dialog in archive or add-on mode; request->accepted becomes 0.
  ArchivePopup(ArchiveBuildRequest* request, bool addOnMode);

  // The typed fields.
  ArchiveFieldTexts fieldTexts() const;

  // Validates and fills the request; asks before replacing an archive of the
  // same name in the plugins folder. True closes the dialog with OK.
  bool accept() override;

  TextBox* nameBox = nullptr;
  TextBox* urlBox = nullptr;
  TextBox* versionBox = nullptr;
  TextBox* typeBox = nullptr;
  TextBox* checksumBox = nullptr;
  TextBox* helpBox = nullptr;
  TextBox* versionLabel = nullptr;

 private:
  ArchiveBuildRequest* request_;
};

// Centres the popup, runs it modally and closes it; true when accepted.
bool RunArchivePopup(ArchiveBuildRequest* request, bool addOnMode);
