// The layout of a structure editor as plain data: the `structedit` elements of
// the definition files turned into a tree of typed elements. The editor's
// table builder walks this tree; nothing here makes windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class XmlNode;

// How a container arranges its children (attribute `layout`).
enum class LayoutArrangement {
  kVertical,    // default: one row per child
  kHorizontal,  // "horizontal": every child in one row
  kTable,       // "table": one row per `row` child, its children are the cells
};

// Position of a cell within its column (attribute `align`).
enum class LayoutAlign { kLeft = 0, kRight = 1, kCenter = 2 };

struct LayoutElement {
  enum Kind {
    kStructEdit,  // top-level layout, or a nested page when below another element
    kFrame,       // nested table, usually with a group frame
    kRow,         // one row of a "table" container
    kLabel,       // one-line static text
    kItem,        // the control of one member
    kOther,       // any other element: takes no cell, but still counts as a
                  // child of a vertical container (which adds a row for it)
  };

  Kind kind = kOther;
  std::string elementName;  // as written in the file

  // Containers (structedit, frame). `structName` is read on structedit only.
  std::optional<std::string> structName;  // attribute `struct`
  std::optional<std::string> caption;     // attribute `caption`
  LayoutArrangement arrangement = LayoutArrangement::kVertical;
  bool stretch = false;        // `stretch` is "true"
  bool alignChildren = false;  // `alignchildren` is "true"
  LayoutAlign align = LayoutAlign::kLeft;

  // Attribute `text`: the frame caption of a container (its presence turns
  // the frame on), the text of a label, the label of a check box or button.
  std::optional<std::string> text;

  // Items. `index` and `bit` keep their defaults when not numeric; the editor
  // must still refuse an index outside the member's count and a bit outside
  // 0..31 for the member's width.
  std::optional<std::string> target;      // `target`
  int32_t index = 0;                      // `index`
  std::optional<int32_t> bit;             // `bit`: present = check box
  std::optional<std::string> textTarget;  // `text_target`
  std::optional<std::string> tag;         // `tag`

  std::vector<LayoutElement> children;  // in document order

  // The frame is drawn when the container has a `text` attribute.
  bool hasFrame() const { return kind != kLabel && kind != kItem && text.has_value(); }
};

// Converts one element (and everything below it) into layout data. The kind
// comes from the element's name; attributes are read as the kind needs them.
LayoutElement ParseLayoutElement(const XmlNode& element);
