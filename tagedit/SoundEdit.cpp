/*
 * Shows a sound tag read-only. readBody decodes the body into data_, and the first show builds one
 * list row per named sound plus the two export buttons. List items point at records in rows_,
 * which the columns read field by field. Both buttons collect sound indices; exportIndices asks
 * for a folder, exportSounds writes one WAV per index, and any failures are shown together
 * afterwards.
 */
#include "tagedit/SoundEdit.h"

#include <cstdio>
#include <cstring>

#include "core/PointerArray.h"
#include "core/FileTypes.h"
#include "core/FolderChoice.h"
#include "tagdata/WavWriter.h"
#include "toolkit/Button.h"
#include "toolkit/ListWindow.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

constexpr uint32_t kSoundEditFlags = kWinEditorStyle | kWinVisible | kWinBackground;

// Sizes the button to its text plus 24 pixels of padding, at the standard button height for the
// parent's line height.
Button* MakeButton(Window* parent, const char* text) {
  Button* b = new Button(parent, 0);
  b->setText(text);
  b->setSize(b->textWidth(0, text) + 24, Button::standardHeight(parent->lineHeight()));
  return b;
}

}  // namespace

SoundEdit::SoundEdit(Tag* tag) : TagEdit(tag) { setFlags(kSoundEditFlags); }

SoundEdit::~SoundEdit() = default;

// Below an hour this gives minutes and seconds; from 3600 on it puts hours first. For example, 125
// gives "02:05", 3725 gives "01:02:05", and any negative count gives "--:--".
std::string SoundEdit::DurationText(int64_t s) {
  char text[32];
  if (s < 0)
    std::snprintf(text, sizeof text, "--:--");
  else if (s < 3600)
    std::snprintf(text, sizeof text, "%02d:%02d", int(s / 60 % 60), int(s % 60));
  else
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d", (long long)(s / 3600), int(s / 60 % 60), int(s % 60));
  return text;
}

std::string SoundEdit::ChannelsText(int channels) {
  if (channels == 1) return "1 (mono)";
  if (channels == 2) return "2 (stereo)";
  return std::to_string(channels);
}

bool SoundEdit::readBody(FILE* stream, TagHeader* header) {
  return ReadSoundBody(data_, stream, header) == SoundBodyError::kNone;
}

OpResult SoundEdit::save() { return OpResult::Done(); }

void SoundEdit::show() {
  if (!list_) {
    list_ = new ListWindow(kListColumns | kListMultiSelect | kListHeader, kWinVisible | kWinEnabled | kWinDarkBackground,
                           this);
    // The columns follow SoundListRow's field order (name, duration, bits, channels, sample rate),
    // and each format matches its field's kind.
    list_->addColumn("Name", "%s", kColumnChars, 32, 128, 0, 0);
    list_->addColumn("Duration", "%s", kColumnChars, 32, 96, 0, 0);
    list_->addColumn("Bit Depth", "%d", kColumnUnsigned, 4, 96, 0, 0);
    list_->addColumn("Channels", "%s", kColumnChars, 32, 96, 0, 0);
    list_->addColumn("Sample Rate", "%d Hz", kColumnUnsigned, 4, 96, 0, 0);
    exportAll_ = MakeButton(this, "Export All");
    exportAll_->clicked.connect(this, &SoundEdit::exportAll);
    exportSelected_ = MakeButton(this, "Export Selected");
    exportSelected_->clicked.connect(this, &SoundEdit::exportSelected);
    // Pairs sounds with names: with 5 sounds and 4 names, only 4 rows are made.
    const size_t n = data_.names.size() < data_.sounds.size() ? data_.names.size() : data_.sounds.size();
    // Filled completely before any item is added, because each item keeps a pointer to its row and
    // a later resize would move the rows.
    rows_.assign(n, SoundListRow{});
    for (size_t j = 0; j < n; ++j) {
      const SoundRecord& s = data_.sounds[j];
      SoundListRow& row = rows_[j];
      row.index = uint32_t(j);
      std::snprintf(row.name, sizeof row.name, "%.25s", data_.names[j].name);
      // Keeps the low 16 bits of the depth, zero-extended.
      row.bits = uint32_t(uint16_t(s.bits));
      std::snprintf(row.channels, sizeof row.channels, "%s", ChannelsText(s.channels).c_str());
      row.sampleRate = s.sampleRate();
      std::snprintf(row.duration, sizeof row.duration, "%s", DurationText(s.durationSeconds()).c_str());
    }
    for (SoundListRow& row : rows_) list_->addItem(nullptr, 0, 0, &row, row.name);
    list_->updateScrollRange();
    setSize(544, 256);
    onResized();
  }
  TagEdit::show();
}

void SoundEdit::onResized() {
  if (!list_) return;
  // The list takes the client area less a 48-pixel strip at the bottom. Both buttons sit 40 pixels
  // above the bottom edge, Export Selected first and Export All 8 pixels to its right.
  list_->fillParent();
  const int h = clientHeight();
  list_->setHeight(h - 48);
  if (exportSelected_) exportSelected_->moveTo(8, h - 40);
  if (exportAll_ && exportSelected_) exportAll_->moveTo(8 + exportSelected_->frameWidth() + 8, h - 40);
}

int SoundEdit::exportSounds(const std::string& folder, const std::vector<uint32_t>& indices,
                            std::vector<std::string>* failures) const {
  int written = 0;
  // An empty folder gives bare file names, and a trailing slash is not doubled.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (uint32_t i : indices) {
    // Indices beyond either the sounds or the names are skipped without a failure entry.
    if (i >= data_.sounds.size() || i >= data_.names.size()) continue;
    const std::string path = base + WavFileName(data_.names[i].name);
    const OpResult exported = ExportSoundAsWav(data_.sounds[i], path.c_str());
    written += exported.value();
    if (exported.failed() && failures) failures->push_back(exported.message());
  }
  return written;
}

void SoundEdit::exportIndices(const std::vector<uint32_t>& indices) {
  std::string folder;
  // A cancelled folder choice ends the export before any file is written.
  if (!ChooseFolderOfKind(nullptr, &folder, kFileKindSound)) return;
  std::vector<std::string> failures;
  exportSounds(folder, indices, &failures);
  if (failures.empty()) return;
  // Each file that could not be written, with the reason; the others are written.
  ShowFailureListBox("Some sound files could not be written:", failures);
}

void SoundEdit::exportAll() {
  std::vector<uint32_t> all;
  for (uint32_t i = 0; i < data_.sounds.size(); ++i) all.push_back(i);
  exportIndices(all);
}

void SoundEdit::exportSelected() {
  if (!list_) return;
  PointerArray<void> records;
  list_->getSelection(nullptr, &records);
  std::vector<uint32_t> chosen;
  for (void* record : records)
    if (const SoundListRow* row = static_cast<const SoundListRow*>(record)) chosen.push_back(row->index);
  // With nothing selected, no folder is asked for.
  if (chosen.empty()) return;
  exportIndices(chosen);
}
