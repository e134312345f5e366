// The structure definitions of the XML definition files. Definitions that
// the layout codec could not describe are refused whole, with a line on the
// "XML Definitions" log channel naming the structure and the reason:
//   - a `count` that is negative, above 65535 or not a number;
//   - a `substruct` without `struct`, naming a structure not defined before
//     it, or with count 0;
//   - a structure of 0 bytes, or of 32768 bytes and more;
//   - sub-structures nested more than 32 deep (the codec's limit).
// Later definitions that name a refused one are refused in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tagdata/StructDefinition.h"

class StructRegistry;
class XmlNode;

// Log channel of the definition loader.
extern const char* const kXmlDefinitionsChannel;

// Makes the member of one child element of a `struct`. Returns null with an
// empty *refusal for an element that is no member (it takes no bytes), and
// null with a reason in *refusal when the whole definition must be refused.
using StructMemberFactory = std::unique_ptr<StructMember> (*)(const XmlNode& element,
                                                              const StructRegistry& registry,
                                                              std::string* refusal);

// The member factory: type from the element name, `count` (1 when absent;
// `color` always 4), `digits` (3 when absent or not a number), the element
// size, the nested definition of a substruct, and the run code.
std::unique_ptr<StructMember> CreateStructMember(const XmlNode& element,
                                                 const StructRegistry& registry,
                                                 std::string* refusal);

class StructRegistry {
 public:
  explicit StructRegistry(StructMemberFactory factory = CreateStructMember) : factory_(factory) {}

  // Appends one definition per named `struct` child of every held root
  // (XmlDefinitionRoot), in load order. Does not clear first.
  void build();

  // Appends the definitions of one root's `struct` children in document
  // order; a `struct` without `name` is skipped.
  void addDefinitions(const XmlNode& root);

  // The first definition, in insertion order, whose name equals `name` byte
  // for byte; null when none (or for a null name).
  const StructDefinition* find(const char* name) const;

  // Definitions in insertion order.
  uint32_t count() const { return uint32_t(definitions_.size()); }
  const StructDefinition* at(uint32_t index) const {
    return index < definitions_.size() ? definitions_[index].get() : nullptr;
  }

  // Deletes every definition and member.
  void clear() {
    firstByName_.clear();
    definitions_.clear();
  }

 private:
  // Builds one definition, or returns null after logging why it is refused.
  std::unique_ptr<StructDefinition> makeDefinition(const XmlNode& element, const std::string& name) const;

  StructMemberFactory factory_;
  std::vector<std::unique_ptr<StructDefinition>> definitions_;
  std::unordered_map<std::string, const StructDefinition*> firstByName_;  // find's index
};

// The process-wide registry used by the structure editors.
StructRegistry& GetStructRegistry();
