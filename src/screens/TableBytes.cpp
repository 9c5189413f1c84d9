/*
 * Reads the table's file into a kind and its bytes. It also holds one process-wide pointer to the
 * reads sink that a recording or a replay installs.
 */
#include "screens/TableBytes.h"

#include <filesystem>
#include <system_error>

#include "platform/files/Stream.h"

TableBytes ReadTableBytes(const std::string& path) {
  TableBytes table;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return table;
  // Past a missing file, any failure leaves the result Unreadable: a status error, a path that is
  // not a regular file, or a file that fails to open.
  table.kind = TableBytes::Kind::Unreadable;
  if (ec || status.type() != std::filesystem::file_type::regular) return table;
  TStreamPtr file = ReadFile(path);
  if (!file) return table;
  const long size = file->Size();
  table.bytes = size > 0 ? file->ReadString(size) : std::string();
  CloseStream(file);
  table.kind = TableBytes::Kind::Readable;
  return table;
}

namespace {

TTableReads*& TableReadsSlot() {
  static TTableReads* reads = nullptr;
  return reads;
}

}  // namespace

void SetTableReads(TTableReads* reads) { TableReadsSlot() = reads; }

TTableReads* TableReads() { return TableReadsSlot(); }
