/*
 * Writes one kept file atomically by building a one-entry SaveSet and committing it.
 */
#include "platform/AtomicFile.h"

#include "platform/SaveSet.h"

namespace zantor {

void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes) {
    SaveSet set;
    set.Add(target, bytes);
    set.Commit();
}

} // namespace zantor
