// SoundEdit: the viewer of sound tags ('soun'). Lists the tag's sounds with
// duration, bit depth, channels and sample rate, and exports all or the
// selected ones as WAV files into a folder the user chooses. It never changes
// the tag: it is never dirty and its save writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tagdata/SoundTagData.h"
#include "tagedit/TagEdit.h"

class Button;
class ListWindow;

// The record of one list row; the columns read its fields in order.
struct SoundListRow {
  char name[32];
  char duration[32];
  uint32_t bits;
  char channels[32];
  uint32_t sampleRate;
  uint32_t index;  // the sound's index (not shown)
};

class SoundEdit : public TagEdit {
 public:
  // Window flags 0x1DEF.
  explicit SoundEdit(Tag* tag);
  ~SoundEdit() override;

  const SoundTagData& data() const { return data_; }
  const std::vector<SoundListRow>& rows() const { return rows_; }
  ListWindow* list() const { return list_; }
  Button* exportAllButton() const { return exportAll_; }
  Button* exportSelectedButton() const { return exportSelected_; }

  // Writes "<folder>/<name>.wav" for each sound index, in order (the name
  // made safe for a file name); returns the number of files written.
  // failures (when given) receives, for each file that could not be
  // written, its name and the reason.
  int exportSounds(const std::string& folder, const std::vector<uint32_t>& indices,
                   std::vector<std::string>* failures = nullptr) const;
  // Slots of the buttons: a folder choice, then every sound or the selected
  // rows' sounds in selection order ("Export Selected" with nothing
  // selected asks nothing).
  void exportAll();
  void exportSelected();

  // The row texts: "mm:ss" (or "hh:mm:ss" from an hour on; "--:--" when the
  // rate is 0) and "1 (mono)", "2 (stereo)" or the count.
  static std::string DurationText(int64_t seconds);
  static std::string ChannelsText(int channels);

  const char* className() const override { return "SoundEdit"; }
  void onResized() override;
  // Decodes the body (ReadSoundBody).
  bool readBody(FILE* stream, TagHeader* header) override;
  // A viewer: writes nothing, touches no file, succeeds.
  OpResult save() override;
  // Builds the list and the buttons, sizes the window 544 x 256, then shows it.
  void show() override;

 private:
  void exportIndices(const std::vector<uint32_t>& indices);

  SoundTagData data_;
  std::vector<SoundListRow> rows_;
  ListWindow* list_ = nullptr;
  Button* exportAll_ = nullptr;
  Button* exportSelected_ = nullptr;
};
