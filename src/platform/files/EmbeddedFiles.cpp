/*
 * Keeps one table per process from names to embedded byte ranges. Entries are found by bare name,
 * or by a path that begins with INCBIN_PREFIX.
 */
#include "platform/files/EmbeddedFiles.h"

#include <map>

namespace {
std::map<std::string, EmbeddedFile>& Registry() {
  // Built on the first call, so additions made during other static initialisation find it ready.
  static std::map<std::string, EmbeddedFile> registry;
  return registry;
}
}  // namespace

void AddEmbeddedFile(const std::string& name, const unsigned char* data, std::size_t size) {
  // A name added again takes the later data.
  Registry()[name] = EmbeddedFile{data, size};
}

const EmbeddedFile* FindEmbeddedFile(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

const EmbeddedFile* FindEmbeddedPath(const std::string& path) {
  if (path.compare(0, INCBIN_PREFIX.size(), INCBIN_PREFIX) != 0) return nullptr;
  return FindEmbeddedFile(path.substr(INCBIN_PREFIX.size()));
}

void ClearEmbeddedFiles() { Registry().clear(); }
