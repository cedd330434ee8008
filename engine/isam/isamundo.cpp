// The undo file NAME.JNL: a write over bytes of NAME.TRX that hold a record (a rewrite in
// place, a length word across two sectors) first keeps the bytes it replaces there. The disk
// writes a file 512 bytes at a time, so a power cut in the middle of such a write can leave
// a mix of the old record and the new one; the next program to open the database for
// writing puts the old bytes back from the undo file, and the record is as it was.
//
// The file: "UNDO", the position and the count of the bytes (32 bits each, low byte first),
// the bytes, and a check sum over all of it. It holds something only between the write and
// the sync that puts the write on the disk; then its first bytes are zeroed. It is made when
// first needed, with room for the largest slot, and removed when the database is closed.
#include "engine/isam/isamint.h"
#include "platform/fileio.h"

#include <cerrno>
#include <cstring>

using namespace isamimpl;

namespace {

constexpr char undoMagic[4] = {'U', 'N', 'D', 'O'};
constexpr int64_t undoHead = 12;
// The largest range ever kept: a slot of the largest size with its length word.
constexpr int64_t undoRoom = undoHead + 2 + slotMax + 4;

void putle32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getle32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t checksum(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// The directory part of a Linux path, for syncing the entry of a file made in it.
std::string directoryof(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens the undo file, making it (with its room taken and its entry on the disk) when it is
// not there yet. ENOSPC in errno when the disk has no room for it.
bool undoopen(IsamDb* db) {
    if (db->undoHandle >= 0) return true;
    int fd = platform::fileopen(db->undoPath.c_str(), platform::FileMode::ReadWrite);
    if (fd < 0) fd = platform::filecreate(db->undoPath.c_str());
    if (fd < 0) return false;
    const bool room = platform::filereserve(fd, 0, undoRoom) == 0;
    const int saved = errno;
    if (!room || platform::filesyncdir(directoryof(db->undoPath).c_str()) != 0) {
        platform::fileclose(fd);
        platform::fileremove(db->undoPath.c_str());
        errno = room ? EIO : saved;
        return false;
    }
    db->undoHandle = fd;
    return true;
}

// Zeroes the head of the undo file and forces that to the disk: nothing is to be undone.
bool undoforget(int fd) {
    const uint8_t zero[undoHead] = {};
    return platform::filewrite(fd, 0, zero, sizeof zero) == static_cast<long>(sizeof zero) &&
           platform::filesync(fd) == 0;
}

// Keeps the n bytes of NAME.TRX at pos in the undo file, on the disk.
bool undosave(IsamDb* db, int64_t pos, size_t n) {
    if (!undoopen(db)) return false;
    std::vector<uint8_t> out(static_cast<size_t>(undoHead) + n + 4);
    std::memcpy(out.data(), undoMagic, 4);
    putle32(out.data() + 4, static_cast<uint32_t>(pos));
    putle32(out.data() + 8, static_cast<uint32_t>(n));
    if (platform::fileread(db->handle, pos, out.data() + undoHead, n) != static_cast<long>(n))
        return false;
    putle32(out.data() + undoHead + n, checksum(out.data(), undoHead + n));
    return platform::filewrite(db->undoHandle, 0, out.data(), out.size()) ==
               static_cast<long>(out.size()) &&
           platform::filesync(db->undoHandle) == 0;
}

} // namespace

namespace isamimpl {

bool undoready(IsamDb* db) {
    return undoopen(db);
}

bool writeundoable(IsamDb* db, int64_t pos, const void* data, size_t n) {
    if (db->writesFailed) return false;
    if (!undosave(db, pos, n)) {
        stopwriting(db);
        return false;
    }
    if (!writedata(db, pos, data, n)) return false;
    if (!syncdata(db) || !undoforget(db->undoHandle)) {
        stopwriting(db);
        return false;
    }
    return true;
}

bool undoreplay(IsamDb* db) {
    const int fd = platform::fileopen(db->undoPath.c_str(), platform::FileMode::ReadWrite);
    if (fd < 0) return true;
    uint8_t head[undoHead] = {};
    bool ok = true;
    if (platform::fileread(fd, 0, head, sizeof head) == static_cast<long>(sizeof head) &&
        std::memcmp(head, undoMagic, 4) == 0) {
        const int64_t pos = getle32(head + 4);
        const int64_t n = getle32(head + 8);
        std::vector<uint8_t> all(static_cast<size_t>(undoHead + n + 4));
        // Only a whole, unspoilt copy is put back: one torn on its way to the disk was
        // never followed by the write it guards.
        if (n > 0 && n <= undoRoom - undoHead - 4 && pos >= db->firstSlot &&
            pos + n <= db->dataEnd &&
            platform::fileread(fd, 0, all.data(), all.size()) == static_cast<long>(all.size()) &&
            getle32(all.data() + undoHead + n) == checksum(all.data(), undoHead + n)) {
            ok = platform::filewrite(db->handle, pos, all.data() + undoHead,
                                     static_cast<size_t>(n)) == n &&
                 platform::filesync(db->handle) == 0;
        }
        ok = ok && undoforget(fd);
    }
    platform::fileclose(fd);
    if (ok) platform::fileremove(db->undoPath.c_str());
    return ok;
}

void undoclose(IsamDb* db) {
    if (db->undoHandle < 0) return;
    platform::fileclose(db->undoHandle);
    db->undoHandle = -1;
    // Left in place after a failed write: it may still hold what the next opening must undo.
    if (!db->writesFailed) platform::fileremove(db->undoPath.c_str());
}

} // namespace isamimpl
