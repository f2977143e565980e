/*
 * Replaces a file atomically from a list of byte runs. It creates a hidden temporary with a random
 * name in the target's folder, writes the runs to it with writev, syncs its data, closes it and
 * renames it over the target. Any failure removes the temporary and throws AppError with the path
 * and the system's reason.
 */
#include "platform/AtomicRuns.h"

#include "platform/AppError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace zantor {

namespace {

// Writes every run to fd, in batches the kernel accepts; returns the errno of a failure.
int WriteAll(int fd, std::span<const std::string_view> runs) {
    // One writev call takes at most IOV_MAX entries, so the runs go out in batches of that size.
    constexpr std::size_t kBatch = IOV_MAX;
    std::vector<iovec> batch;
    batch.reserve(std::min(runs.size(), kBatch));
    std::size_t next = 0;
    while (next < runs.size() || !batch.empty()) {
        while (batch.size() < kBatch && next < runs.size()) {
            std::string_view run = runs[next++];
            if (!run.empty()) batch.push_back({const_cast<char*>(run.data()), run.size()});
        }
        if (batch.empty()) break;
        ssize_t n = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A short write leaves the rest of the batch for the next call.
        auto written = static_cast<std::size_t>(n);
        std::size_t done = 0;
        // Entries written in full are dropped, and the one partly written moves past its written
        // bytes: with lengths 10 and 5 and n = 12, the first is dropped and the second is left at
        // offset 2 with length 3.
        while (done < batch.size() && written >= batch[done].iov_len)
            written -= batch[done++].iov_len;
        if (done < batch.size()) {
            batch[done].iov_base = static_cast<char*>(batch[done].iov_base) + written;
            batch[done].iov_len -= written;
        }
        batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(done));
    }
    return 0;
}

} // namespace

void WriteRunsAtomic(const std::filesystem::path& target, std::span<const std::string_view> runs) {
    auto fail = [&target](int err) {
        throw AppError(FormatMessage("Cannot create file \"%s\". %s", {target.string(), std::strerror(err)}));
    };
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device rd;
    std::filesystem::path temp;
    int fd = -1;
    // Up to eight random names are tried; only a name clash (EEXIST) retries, and any other open
    // error stops at once.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp";
        name += std::to_string(rd());
        temp = folder / name;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(errno);
    int err = WriteAll(fd, runs);
    if (err == 0 && ::fdatasync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    // The rename comes only after the data is on disk and the descriptor is closed, so the target
    // never names a partly written file.
    if (err == 0 && std::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        fail(err);
    }
}

} // namespace zantor
