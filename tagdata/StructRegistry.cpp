/*
 * Loads structure definitions from every XML definition root. addDefinitions hands each named
 * `struct` element to makeDefinition. makeDefinition asks the factory for one member per child,
 * sums their bytes, and refuses the whole definition when a member is refused or the size is 0 or
 * reaches the limit. CreateStructMember derives the type, count, digits, element size, nested
 * definition and run code. A substruct is resolved with find while its parent is being built, so
 * only definitions registered earlier can be nested. A name registered twice keeps its first
 * definition in find, though both stay in the list.
 */
#include "tagdata/StructRegistry.h"

#include "core/Log.h"
#include "tagdata/MemberType.h"
#include "tagdata/XmlDefinitions.h"
#include "tagdata/XmlNode.h"

const char* const kXmlDefinitionsChannel = "XML Definitions";

namespace {

// "the short member "min"" or "an unnamed short member", for messages.
std::string Describe(const XmlNode& element) {
  const char* name = element.attribute("name");
  if (name) return "the " + element.name() + " member \"" + name + "\"";
  return "an unnamed " + element.name() + " member";
}

std::unique_ptr<VyrmStructMember> MakeOfClass(MemberClass memberClass) {
  switch (memberClass) {
    case MemberClass::kTag: return std::make_unique<TagMember>();
    case MemberClass::kEnum: return std::make_unique<EnumMember>();
    case MemberClass::kPlain: break;
  }
  return std::make_unique<VyrmStructMember>();
}

}  // namespace

std::unique_ptr<StructMember> CreateStructMember(const XmlNode& element,
                                                 const StructRegistry& registry,
                                                 std::string* refusal) {
  refusal->clear();
  const MemberTypeInfo* type = FindMemberType(element.name().c_str());
  // An unknown element name returns null with the refusal cleared, so makeDefinition skips it as a
  // non-member.
  if (!type) return nullptr;

  uint32_t count = 1;
  // A color member always has four elements; its `count` attribute is not read.
  if (type->code == kMemberColor) {
    count = 4;
  } else {
    int32_t value = 0;
    XmlInt result = element.queryInt("count", &value);
    if (result != XmlInt::kAbsent) {
      // Example: "-1", "70000" or "abc" refuse the definition, while an absent count keeps 1.
      if (result != XmlInt::kOk || value < 0 || uint32_t(value) > kMaxMemberCount) {
        *refusal = Describe(element) + " has count \"" + element.attribute("count") +
                   "\"; a count must be a whole number from 0 to 65535";
        return nullptr;
      }
      count = uint32_t(value);
    }
  }
  int32_t digits = 3;
  element.queryInt("digits", &digits);

  uint32_t elementSize = type->elementSize;
  const StructDefinition* nested = nullptr;
  if (type->code == kMemberSubstruct) {
    const char* structName = element.attribute("struct");
    if (!structName) {
      *refusal = Describe(element) + " names no structure";
      return nullptr;
    }
    nested = registry.find(structName);
    if (!nested) {
      *refusal = Describe(element) + " names the structure \"" + structName +
                 "\", which is not defined before it";
      return nullptr;
    }
    // Plain members may have count 0: they take no bytes and get no layout run, but a substruct
    // needs an element.
    if (count == 0) {
      *refusal = Describe(element) + " has count 0; a sub-structure needs at least one element";
      return nullptr;
    }
    // A nested definition already at kMaxLayoutDepth would push this one past the codec's limit.
    if (nested->nestingDepth() + 1 > kMaxLayoutDepth) {
      *refusal = Describe(element) + " nests sub-structures more than 32 deep";
      return nullptr;
    }
    elementSize = nested->size();
  }

  std::unique_ptr<VyrmStructMember> member = MakeOfClass(type->memberClass);
  // The parse result is ignored, so a bad `group` or enum choice does not refuse the member.
  member->parseXml(element);
  member->count = count;
  member->elementSize = elementSize;
  member->type = type->code;
  member->digits = digits;
  member->nested = nested;
  // The run code follows the type and the element size, which for a substruct is its definition's
  // size.
  member->runCode = MemberRunCode(type->code, elementSize);
  return member;
}

std::unique_ptr<StructDefinition> StructRegistry::makeDefinition(const XmlNode& element,
                                                                 const std::string& name) const {
  auto definition = std::make_unique<StructDefinition>(name);
  // A 64-bit sum cannot wrap even at 65535 elements of a large substruct, so the limit check is
  // exact.
  uint64_t size = 0;
  std::string refusal;
  for (const auto& child : element.children()) {
    std::unique_ptr<StructMember> member = factory_(*child, *this, &refusal);
    if (!member) {
      if (refusal.empty()) continue;
      LogToChannel(kLogError, kXmlDefinitionsChannel, "Structure \"%s\" refused: %s.\n",
                   name.c_str(), refusal.c_str());
      return nullptr;
    }
    size += uint64_t(member->elementSize) * member->count;
    // The check comes before appendMember, so an accepted definition's size always stays below
    // kStructSizeLimit.
    if (size >= kStructSizeLimit) {
      LogToChannel(kLogError, kXmlDefinitionsChannel,
                   "Structure \"%s\" refused: it reaches %llu bytes; a structure must be "
                   "smaller than 32768 bytes.\n",
                   name.c_str(), static_cast<unsigned long long>(size));
      return nullptr;
    }
    definition->appendMember(std::move(member));
  }
  // A struct with no members, or only count-0 members, is refused here.
  if (size == 0) {
    LogToChannel(kLogError, kXmlDefinitionsChannel, "Structure \"%s\" refused: it has no bytes.\n",
                 name.c_str());
    return nullptr;
  }
  return definition;
}

void StructRegistry::addDefinitions(const XmlNode& root) {
  for (const auto& child : root.children()) {
    if (child->name() != "struct") continue;
    const char* name = child->attribute("name");
    if (!name) continue;
    if (auto definition = makeDefinition(*child, name)) {
      // emplace leaves an existing entry alone, so find keeps returning the first definition of a
      // name.
      firstByName_.emplace(definition->name(), definition.get());
      definitions_.push_back(std::move(definition));
    }
  }
}

void StructRegistry::build() {
  // Nothing is cleared, so calling build twice appends every definition again.
  for (uint32_t i = 0; i < XmlDefinitionCount(); ++i) addDefinitions(*XmlDefinitionRoot(i));
}

const StructDefinition* StructRegistry::find(const char* name) const {
  if (!name) return nullptr;
  auto it = firstByName_.find(name);
  return it == firstByName_.end() ? nullptr : it->second;
}

StructRegistry& GetStructRegistry() {
  // Created on first call with the default member factory.
  static StructRegistry registry;
  return registry;
}
