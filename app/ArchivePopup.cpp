/*
 * Builds the archive dialog, checks its typed fields and fills an ArchiveBuildRequest for the
 * archive commands. RunArchivePopup creates the popup, runs it modally and reports
 * request->accepted. The constructor sets that flag to 0, and only accept() sets it to 1, once
 * CheckArchiveFields finds nothing invalid and any overwrite question is answered with Overwrite.
 * CheckArchiveFields writes each value it parses into the request even when another field fails.
 */
#include "app/ArchivePopup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "codex/Archive.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"

namespace {

constexpr int kContentWidth = 448;
// Labels are 64 wide at x 4 and the fields start 4 past them; a label wider
// than 64 in the program's font ("Checksum:") widens the column and moves
// the fields right, so that no label touches its field.
constexpr int kLabelLeft = 4;
constexpr int kLabelWidth = 64;
constexpr int kLabelGap = 4;

// A whole decimal int32 (optional '-'); false for empty or other text.
bool ParseDecimal(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || end == text.c_str() || v < INT32_MIN || v > INT32_MAX) return false;
  // strtoll skips a leading space and accepts '+', so these are refused here: " 7" and "+7" fail,
  // while "-5" gives -5.
  if (text[0] == ' ' || text[0] == '+') return false;
  *out = int32_t(v);
  return true;
}

// A name that stays a file of the plugins folder: no folder separator, and
// not one of the names of a folder itself ("my..addon" is a plain name).
bool IsPlainFileName(const std::string& name) {
  return name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// The checksum box: hex digits with an optional "0x" (or "0X") prefix.
bool ParseArchiveChecksum(const std::string& text, uint32_t* out) {
  size_t start = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) start = 2;
  const size_t digits = text.size() - start;
  // At most eight digits fit a uint32, so the shift below loses no bits; "0x" alone has zero
  // digits and fails, while "0" alone gives 0.
  if (digits == 0 || digits > 8) return false;
  uint32_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
    else return false;
    // Each digit shifts the value left by four bits: "0x1A" gives 1, then 1<<4|10 = 26.
    value = value << 4 | d;
  }
  *out = value;
  return true;
}

}  // namespace

std::string CheckArchiveFields(const ArchiveFieldTexts& fields, ArchiveBuildRequest* request) {
  std::string invalid;
  request->name = fields.name;
  request->url = fields.url;
  if (fields.name.empty() || !IsPlainFileName(fields.name)) invalid += " name";
  if (fields.url.empty()) invalid += " url";
  const bool typeOk = ParseDecimal(fields.type, &request->type) && request->type >= 1 && request->type <= 7;
  if (!typeOk) invalid += " type";
  bool versionOk = ParseDecimal(fields.version, &request->version);
  // The add-on range applies only when the type itself parsed and is in range; with an invalid
  // type the wider 0..65535 range is used. For example, type 6 with version 1 reports " version".
  if (versionOk) {
    if (typeOk && request->type == kArchiveAddOn)
      versionOk = request->version >= 2 && request->version <= 32767;
    else
      versionOk = request->version >= 0 && request->version <= 65535;
  }
  if (!versionOk) invalid += " version";
  if (!ParseArchiveChecksum(fields.checksum, &request->checksum)) invalid += " checksum";
  return invalid;
}

ArchivePopup::ArchivePopup(ArchiveBuildRequest* request, bool addOnMode) : request_(request) {
  request_->accepted = 0;
  setFlags(kWinDialogStyle);
  SkinPainter* skin = GetSkinPainter();
  // One row is a line of text plus a thin border above and below; without a skin painter each
  // border counts as 1.
  const int row = 2 * (skin ? skin->thinBorderWidth() : 1) + lineHeight();
  // Six rows start 4 apart, and the help box in row 5 spans 8 rows, so the content ends at 4 +
  // 5*(row+4) + 8*row + 4 = 13*row + 28.
  setContentSize(kContentWidth, 13 * row + 28);
  setText(addOnMode ? "Build Add-on plugin" : "Build Archive");

  const Rect content = contentRect();
  const char* labels[6] = {"Name:", "URL:", addOnMode ? "Priority:" : "Version", "Type:", "Checksum:", "Help:"};
  TextBox** fields[6] = {&nameBox, &urlBox, &versionBox, &typeBox, &checksumBox, &helpBox};
  const TextBoxType types[6] = {kTextStringField, kTextStringField, kTextIntegerField, kTextIntegerField,
                        kTextStringField, kTextSelectable};
  int labelWidth = kLabelWidth;
  // textWidth measures every label, so the widest one sets the column for all six rows.
  for (const char* text : labels) labelWidth = std::max(labelWidth, textWidth(0, text));
  const int fieldLeft = content.left + kLabelLeft + labelWidth + kLabelGap;
  for (int i = 0; i < 6; ++i) {
    const int y = content.top + 4 + i * (row + 4);
    TextBox* label = CreateLabel(this, labels[i]);
    label->setBounds(content.left + kLabelLeft, y, labelWidth, row);
    if (i == 2) versionLabel = label;
    TextBox* field = new TextBox(types[i], this);
    field->addFlags(kWinThinBorder | kWinDarkBackground);
    // Every field ends 76 pixels left of the content's right edge; only the help box is taller
    // than one row.
    field->setBounds(fieldLeft, y, (content.right - 76) - fieldLeft, i == 5 ? 8 * row : row);
    *fields[i] = field;
  }
  nameBox->setMaxLength(31);
  urlBox->setMaxLength(63);
  nameBox->setContents(addOnMode ? "<addon name>" : "<archive name>");
  urlBox->setContents(addOnMode ? "<addon url>" : "<archive url>");
  versionBox->setInt(addOnMode ? 100 : 0);
  typeBox->setInt(addOnMode ? kArchiveAddOn : kArchivePlugin);
  checksumBox->setContents("0x00000000");
  // The type and checksum boxes keep their defaults and cannot be edited, so in add-on mode
  // CheckArchiveFields sees the add-on type and a zero checksum.
  if (addOnMode) {
    typeBox->setEnabled(false);
    checksumBox->setEnabled(false);
  }
  helpBox->setContents(addOnMode ? kAddOnHelp : kArchiveHelp);
  nameBox->setTabNext(urlBox);
  urlBox->setTabNext(versionBox);
  versionBox->setTabNext(typeBox);
  typeBox->setTabNext(checksumBox);
  // The help box stays out of the tab chain; tabbing on from the checksum box goes to the dialog's
  // buttons.
  insertButtonsInTabOrder(checksumBox);
}

ArchiveFieldTexts ArchivePopup::fieldTexts() const {
  ArchiveFieldTexts t;
  nameBox->getContents(&t.name);
  urlBox->getContents(&t.url);
  versionBox->getContents(&t.version);
  typeBox->getContents(&t.type);
  checksumBox->getContents(&t.checksum);
  return t;
}

bool ArchivePopup::accept() {
  // Reset first, so a failed check or a declined overwrite never leaves an earlier acceptance in
  // the request.
  request_->accepted = 0;
  const std::string invalid = CheckArchiveFields(fieldTexts(), request_);
  if (!invalid.empty()) {
    const std::string text = "The following fields are invalid: " + invalid;
    ShowMessageBox("Error", text.c_str(), "OK", nullptr);
    return false;
  }
  // Only the first button, Overwrite, returns 0; any other answer keeps the dialog open so the
  // name can be changed.
  if (PluginArchiveExists(request_->name.c_str()) &&
      ShowMessageBox("Overwrite Archive?",
                     "Another archive with the same name exists in the plugins folder. Do you want to replace it?",
                     "Overwrite", "Don't Overwrite", nullptr) != 0)
    return false;
  request_->accepted = 1;
  return true;
}

bool RunArchivePopup(ArchiveBuildRequest* request, bool addOnMode) {
  ArchivePopup* popup = new ArchivePopup(request, addOnMode);
  popup->centerInParent();
  popup->runModal(kModalKeysToWindow | kModalDim, nullptr);
  popup->close();
  // This is 1 only when accept() succeeded; closing the dialog any other way leaves the 0 that the
  // constructor set.
  return request->accepted == 1;
}
