// Set-up for the structure editor tests: the headless window system with
// the synthetic widget font, the fixture definitions of fixture/editor (or
// the shipped ones) in a registry, local tags made in the index, and
// helpers that reach the control of one member and its bytes.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../codex/TagFixture.h"
#include "WidgetTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "tagedit/MemberChangeListener.h"
#include "tagdata/StructDefinition.h"
#include "tagedit/StructEditor.h"
#include "tagdata/StructRegistry.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/TextBox.h"

#include <cmath>

// Counts the emissions of a signal without arguments.
class ChangeCounter : public has_slots<> {
 public:
  void onChanged() { ++count; }
  int count = 0;
};

class StructEditorTest : public tk::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    LoadXmlDefinitions(definitionFolder());
    registry.build();
  }
  void TearDown() override {
    // A local source is freed by its detaching.
    for (TagSource* s : sources_) DetachTagSourceQuietly(s);
    sources_.clear();
    WidgetTest::TearDown();
    UnloadXmlDefinitions();
  }
  virtual const char* definitionFolder() const { return VARN_TEST_FIXTURES "/editor"; }

  // A local tag of the group in the index.
  Tag* addTag(uint32_t group, uint32_t id, const char* name) {
    Tag* tag = GetOrCreateTag(group, id);
    auto* s = MakeLocalTagSource();
    s->priority = kLocalSourcePriority;
    s->fileName = name;
    s->localHeader.group = group;
    s->localHeader.tagId = id;
    SetTagHeaderName(&s->localHeader, name);
    AttachTagSource(tag, s);
    sources_.push_back(s);
    return tag;
  }

  const StructDefinition& def(const char* name) {
    const StructDefinition* d = registry.find(name);
    EXPECT_NE(d, nullptr) << name;
    return *d;
  }
  const StructMember* member(const char* structName, const char* name) {
    const StructMember* m = def(structName).findMember(name);
    EXPECT_NE(m, nullptr) << name;
    return m;
  }

  // A top-level editor; `fill` sets its bytes before the controls are made.
  template <class Fill>
  StructEditor* open(const char* structName, Fill fill) {
    auto* editor = new StructEditor(def(structName), nullptr, nullptr);
    fill(editor);
    EXPECT_TRUE(editor->buildLayout());
    return editor;
  }
  StructEditor* open(const char* structName) {
    return open(structName, [](StructEditor*) {});
  }


 public:
  // The listener of the n-th item that targets the member at the index.
  static MemberChangeListener* listener(StructEditor* e, const char* name, int32_t index = 0, int nth = 0) {
    for (const auto& l : e->listeners())
      if (l->member && l->member->name && *l->member->name == name && l->index == index && nth-- == 0)
        return l.get();
    return nullptr;
  }
  template <class T>
  static T* control(StructEditor* e, const char* name, int32_t index = 0) {
    MemberChangeListener* l = listener(e, name, index);
    return l ? dynamic_cast<T*>(l->control) : nullptr;
  }

  // Element bytes in memory (native order), by member name.
  template <class T>
  static void put(StructEditor* e, const char* name, T value, int32_t index = 0) {
    const StructMember* m = e->findMember(name);
    ASSERT_NE(m, nullptr) << name;
    std::memcpy(e->memberAddress(m, index), &value, sizeof value);
  }
  template <class T>
  static T get(StructEditor* e, const char* name, int32_t index = 0) {
    const StructMember* m = e->findMember(name);
    T value{};
    if (m) std::memcpy(&value, e->memberAddress(m, index), sizeof value);
    return value;
  }

  StructRegistry registry;

 protected:
  std::vector<TagSource*> sources_;
};

// The value a numeric field of the member shows, and typing into it.
inline float Shown(StructEditor* e, const char* name, int32_t index = 0) {
  auto* box = dynamic_cast<TextBox*>(StructEditorTest::listener(e, name, index)->control);
  float v = NAN;
  EXPECT_NE(box, nullptr) << name;
  if (box) {
    EXPECT_TRUE(box->getReal(&v)) << name;
  }
  return v;
}

inline int ShownInt(StructEditor* e, const char* name) {
  auto* box = dynamic_cast<TextBox*>(StructEditorTest::listener(e, name)->control);
  int v = -12345;
  EXPECT_NE(box, nullptr) << name;
  if (box) {
    EXPECT_TRUE(box->getInt(&v)) << name;
  }
  return v;
}

inline void Type(StructEditor* e, const char* name, const char* text) {
  auto* box = dynamic_cast<TextBox*>(StructEditorTest::listener(e, name)->control);
  ASSERT_NE(box, nullptr) << name;
  box->setContents(text);
}


using fixture::kMons;
