/*
 * Defines one record type member by member and derives the layout descriptor the codec reads it
 * with. appendMember places each member at the running byte offset and tracks the size and the
 * deepest substruct nesting. buildLayout writes the size word and one run per member, recursing
 * into substructs so their descriptors sit inline. layoutWords builds the words once, then wraps
 * them in the BigEndianLayout that layout() returns.
 */
#include "tagdata/StructDefinition.h"

#include "tagdata/MemberType.h"

const StructMember* StructDefinition::findMember(const char* name) const {
  if (!name) return nullptr;
  for (const auto& member : members_)
    if (member->name && *member->name == name) return member.get();
  return nullptr;
}

bool StructDefinition::contains(const StructMember* member) const {
  if (!member) return false;
  for (const auto& own : members_)
    if (own.get() == member) return true;
  return false;
}

void StructDefinition::buildLayout(std::vector<uint16_t>& out) const {
  out.push_back(uint16_t(size_));
  for (const auto& member : members_) {
    // A run of no elements would be left unread by the codec's walk, which
    // stops once the record's bytes are covered.
    if (member->count == 0) continue;
    out.push_back(uint16_t(member->count));
    if (member->nested) {
      out.push_back(kRunCodeNested);
      // Example: a 4-byte definition with one run (1, Y) nested once in an 8-byte record after a
      // run (2, X) gives 8, 2, X, 1, nested code, 4, 1, Y.
      member->nested->buildLayout(out);
    } else {
      out.push_back(member->runCode);
    }
  }
}

const std::vector<uint16_t>& StructDefinition::layoutWords() const {
  if (words_.empty()) {
    buildLayout(words_);
    // The layout points into words_, which is never refilled because buildLayout always pushes the
    // size word, so the vector stays non-empty.
    layout_ = BigEndianLayout(words_.data(), words_.size());
  }
  return words_;
}

const BigEndianLayout& StructDefinition::layout() const {
  layoutWords();
  return layout_;
}

void StructDefinition::appendMember(std::unique_ptr<StructMember> member) {
  // A substruct whose definition has depth 0 raises this definition's depth to at least 1.
  if (member->nested && member->nested->depth_ + 1 > depth_) depth_ = member->nested->depth_ + 1;
  // Example: at size 4, three 2-byte elements get offset 4 and the size becomes 10.
  member->offset = size_;
  size_ += member->byteSize();
  members_.push_back(std::move(member));
}
