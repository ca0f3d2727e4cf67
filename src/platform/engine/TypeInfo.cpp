/*
 * Keeps a table from class names to type descriptions and answers lookups on them. TypeRegistrar
 * fills the table during static initialisation; FindField and FindOperation then climb the base_
 * chain, so the entry nearest the derived class wins.
 */
#include "platform/engine/TypeInfo.h"

#include <map>

#include "platform/engine/Component.h"

namespace hollow {
namespace {
// The map lives inside the function because registrars in different source files run in no fixed
// order; the first one to arrive builds it.
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> types;
  return types;
}
}  // namespace

std::unique_ptr<Component> TypeInfo::Create() const {
  return create_ ? create_() : nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& op : t->operations_)
      if (op.name == name) return &op;
  return nullptr;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, type] : Registry()) out.push_back(type);
  return out;
}

TypeRegistrar::TypeRegistrar(const TypeInfo& (*type)()) {
  const TypeInfo& t = type();
  // emplace leaves an existing entry alone, so the first type registered under a name stays.
  Registry().emplace(t.name(), &t);
}

}  // namespace hollow
