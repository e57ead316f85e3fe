// Files by channel number, all inside the station directory.
//
// A name is a plain relative name: back slashes count as slashes, a leading
// one means the root of the station directory, and a name that would leave
// the directory (an absolute path, "..") or holds a control character is a
// bad file name.  Names match without regard to letter case, as they did on
// the PC, so "*.hst" finds TK231745.HST.
//
// A file opened for reading is read whole at the open, and lines and items
// are taken from memory.  A file opened for writing is written under a
// temporary name and put in its place only when it is closed, so a write
// that fails half way (a full disk, a removed directory) leaves the previous
// copy whole; a station that ends with a file still open leaves no
// half-written file behind.  The close waits until the file is safe on the
// disk, except for a log that takes a new name (FsSyncInBackground): that
// one is put in place at once and a thread of its own waits for the disk,
// so the station's receive loop never does.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/internal.h"

namespace {

struct FileChan {
    FileMode mode = FileMode::Input;
    std::string path, tmp;
    std::string data;     // whole file, for reading
    size_t pos = 0;
    int fd = -1;          // for writing
    std::string out;      // written, not yet handed to the system
    bool failed = false;  // a write failed
    int err = 0;
    bool syncLater = false;
};

// Files written whose data the disk has yet to take: a thread of its own
// syncs and closes them in turn.
struct Syncer {
    std::mutex m;
    std::condition_variable cv, done;
    struct Item { int fd; std::string path; };
    std::deque<Item> queue;
    int busy = 0;
    bool stop = false;
    std::thread thread;

    void Add(int fd, std::string path) {
        std::lock_guard<std::mutex> lock(m);
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        queue.push_back({fd, std::move(path)});
        cv.notify_one();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty()) return;
            Item it = std::move(queue.front());
            queue.pop_front();
            busy++;
            lock.unlock();
            if (fsync(it.fd) != 0 && errno != EINVAL)
                std::fprintf(stderr, "kvor: %s may not be safe on the disk: %s\n", it.path.c_str(), std::strerror(errno));
            ::close(it.fd);
            lock.lock();
            busy--;
            done.notify_all();
        }
    }
    // Waits until every file handed over is on the disk.
    void Finish() {
        std::unique_lock<std::mutex> lock(m);
        done.wait(lock, [this] { return queue.empty() && busy == 0; });
    }
    ~Syncer() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_one();
        if (thread.joinable()) thread.join();
    }
};
Syncer gSyncer;

constexpr size_t kWriteBuffer = 64 * 1024;

std::map<int, FileChan> gFiles;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// DOS-style wildcard match without regard to case.
bool Match(std::string_view pat, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || Lower(pat[p]) == Lower(name[n]))) { p++; n++; }
        else if (p < pat.size() && pat[p] == '*') { star = p++; mark = n; }
        else if (star != std::string_view::npos) { p = star + 1; n = ++mark; }
        else return false;
    }
    while (p < pat.size() && pat[p] == '*') p++;
    return p == pat.size();
}

// The relative name inside the station directory, or "" when bad.
std::string Relative(std::string_view name) {
    std::string r(name);
    for (char& c : r) {
        if (c == '\\') c = '/';
        if (static_cast<unsigned char>(c) < 32 || c == 127) return "";
    }
    while (!r.empty() && r.front() == '/') r.erase(r.begin());
    while (!r.empty() && r.back() == ' ') r.pop_back();
    if (r.empty() || r.back() == '/') return "";
    size_t start = 0;
    while (start <= r.size()) {
        size_t end = r.find('/', start);
        if (end == std::string::npos) end = r.size();
        std::string part = r.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return "";
        start = end + 1;
    }
    return r;
}

// Resolves each part of a relative name against what exists, without
// regard to case; parts that do not exist keep their spelling.
std::string Resolve(const std::string& rel) {
    std::string path = G.dir;
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        std::string part = rel.substr(start, end - start);
        std::string exact = path + "/" + part;
        struct stat st;
        if (stat(exact.c_str(), &st) != 0) {
            if (DIR* d = opendir(path.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (SameNoCase(e->d_name, part)) { part = e->d_name; break; }
                }
                closedir(d);
            }
        }
        path += "/" + part;
        start = end + 1;
    }
    return path;
}

bool WriteAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        s.remove_prefix(size_t(n));
    }
    return true;
}

// Hands what is buffered to the system; false when that failed.
bool Drain(FileChan& f) {
    if (f.failed) return false;
    if (!f.out.empty() && !WriteAll(f.fd, f.out)) {
        f.failed = true;
        f.err = errno == ENOSPC ? ErrDiskFull : ErrDeviceIO;
        return false;
    }
    f.out.clear();
    return true;
}

void SkipBlanks(FileChan& f) {
    while (f.pos < f.data.size() && (f.data[f.pos] == ' ' || f.data[f.pos] == '\t')) f.pos++;
}

bool AtLineEnd(const FileChan& f) {
    return f.pos >= f.data.size() || f.data[f.pos] == '\r' || f.data[f.pos] == '\n';
}

void SkipLineEnd(FileChan& f) {
    if (f.pos < f.data.size() && f.data[f.pos] == '\r') f.pos++;
    if (f.pos < f.data.size() && f.data[f.pos] == '\n') f.pos++;
}

bool DataEnd(const FileChan& f) {
    // A DOS end-of-file mark ends the data too.
    return f.pos >= f.data.size() || (f.data[f.pos] == 26 && f.pos + 1 == f.data.size());
}

}  // namespace

const std::string& StationDir() { return G.dir; }

std::string StationPath(std::string_view name) {
    std::string rel = Relative(name);
    return rel.empty() ? "" : Resolve(rel);
}

bool FsExists(std::string_view name) {
    std::string p = StationPath(name);
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int FsOpen(int channel, std::string_view name, FileMode mode) {
    if (channel < 1 || channel > 255 || gFiles.count(channel)) return ErrBadFileNumber;
    std::string path = StationPath(name);
    if (path.empty()) return ErrBadFileName;
    FileChan f;
    f.mode = mode;
    f.path = path;
    if (mode == FileMode::Input) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ErrFileNotFound : ErrBadFileName;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return ErrFileNotFound;
        }
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) { ::close(fd); return ErrDeviceIO; }
            if (n == 0) break;
            f.data.append(buf, size_t(n));
        }
        ::close(fd);
    } else if (mode == FileMode::Output) {
        f.tmp = path + ".kvor-tmp";
        f.fd = ::open(f.tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (f.fd < 0) return errno == ENOSPC ? ErrDiskFull : errno == ENOENT ? ErrFileNotFound : ErrDeviceIO;
    } else {
        f.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (f.fd < 0) return errno == ENOSPC ? ErrDiskFull : ErrDeviceIO;
    }
    gFiles[channel] = std::move(f);
    return 0;
}

int FsClose(int channel) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end()) return 0;
    FileChan f = std::move(it->second);
    gFiles.erase(it);
    if (f.fd < 0) return 0;
    Drain(f);
    int err = f.failed ? f.err : 0;
    if (f.syncLater && !err && f.mode == FileMode::Output) {
        if (std::rename(f.tmp.c_str(), f.path.c_str()) != 0) {
            ::close(f.fd);
            ::unlink(f.tmp.c_str());
            return ErrDeviceIO;
        }
        gSyncer.Add(f.fd, f.path);
        return 0;
    }
    if (!err && fsync(f.fd) != 0 && errno != EINVAL) err = errno == ENOSPC ? ErrDiskFull : ErrDeviceIO;
    if (::close(f.fd) != 0 && !err) err = ErrDeviceIO;
    if (f.mode == FileMode::Output) {
        if (!err && std::rename(f.tmp.c_str(), f.path.c_str()) != 0) err = ErrDeviceIO;
        if (err) ::unlink(f.tmp.c_str());
    }
    return err;
}

void FsSyncInBackground(int channel) {
    auto it = gFiles.find(channel);
    if (it != gFiles.end()) it->second.syncLater = true;
}

void FsFinishSyncs() { gSyncer.Finish(); }

void FsCloseAll() {
    // Ending with files open: what was being written is dropped, never left
    // half-written under its name.
    for (auto& [ch, f] : gFiles) {
        if (f.fd >= 0) ::close(f.fd);
        if (f.mode == FileMode::Output) ::unlink(f.tmp.c_str());
    }
    gFiles.clear();
}

int FsLineInput(int channel, std::string& line) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end() || it->second.mode != FileMode::Input) return ErrBadFileNumber;
    FileChan& f = it->second;
    if (DataEnd(f)) return ErrInputPastEnd;
    size_t start = f.pos;
    while (!AtLineEnd(f)) f.pos++;
    line = f.data.substr(start, f.pos - start);
    if (!line.empty() && line.back() == 26 && f.pos == f.data.size()) line.pop_back();
    SkipLineEnd(f);
    return 0;
}

int FsInputItem(int channel, std::string& item) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end() || it->second.mode != FileMode::Input) return ErrBadFileNumber;
    FileChan& f = it->second;
    // Leading blanks and empty line ends are passed over.
    for (;;) {
        SkipBlanks(f);
        if (f.pos < f.data.size() && (f.data[f.pos] == '\r' || f.data[f.pos] == '\n')) {
            SkipLineEnd(f);
            continue;
        }
        break;
    }
    if (DataEnd(f)) return ErrInputPastEnd;
    item.clear();
    if (f.data[f.pos] == '"') {
        f.pos++;
        while (f.pos < f.data.size() && f.data[f.pos] != '"' && !AtLineEnd(f)) item += f.data[f.pos++];
        if (f.pos < f.data.size() && f.data[f.pos] == '"') f.pos++;
        SkipBlanks(f);
    } else {
        while (!AtLineEnd(f) && f.data[f.pos] != ',') item += f.data[f.pos++];
        while (!item.empty() && item.back() == ' ') item.pop_back();
    }
    if (f.pos < f.data.size() && f.data[f.pos] == ',') f.pos++;
    else SkipLineEnd(f);
    return 0;
}

int FsInputNumber(int channel, std::string& text) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end() || it->second.mode != FileMode::Input) return ErrBadFileNumber;
    FileChan& f = it->second;
    for (;;) {
        SkipBlanks(f);
        if (f.pos < f.data.size() && (f.data[f.pos] == '\r' || f.data[f.pos] == '\n')) {
            SkipLineEnd(f);
            continue;
        }
        break;
    }
    if (DataEnd(f)) return ErrInputPastEnd;
    text.clear();
    while (!AtLineEnd(f) && f.data[f.pos] != ',' && f.data[f.pos] != ' ' && f.data[f.pos] != '\t')
        text += f.data[f.pos++];
    SkipBlanks(f);
    if (f.pos < f.data.size() && f.data[f.pos] == ',') f.pos++;
    else if (AtLineEnd(f)) SkipLineEnd(f);
    return 0;
}

bool FsEof(int channel) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end() || it->second.mode != FileMode::Input) return true;
    return DataEnd(it->second);
}

int FsWrite(int channel, std::string_view text) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end() || it->second.fd < 0) return ErrBadFileNumber;
    FileChan& f = it->second;
    if (f.failed) return f.err;
    f.out.append(text);
    if (f.out.size() >= kWriteBuffer && !Drain(f)) return f.err;
    return 0;
}

int FsKill(std::string_view name) {
    std::string path = StationPath(name);
    if (path.empty()) return ErrBadFileName;
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? ErrFileNotFound : ErrDeviceIO;
    return 0;
}

int FsList(std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    std::string rel(pattern);
    for (char& c : rel)
        if (c == '\\') c = '/';
    std::string dir = G.dir;
    size_t slash = rel.rfind('/');
    if (slash != std::string::npos) {
        std::string sub = Relative(rel.substr(0, slash) + "/x");
        if (sub.empty()) return ErrBadFileName;
        dir = Resolve(sub.substr(0, sub.size() - 2));
        rel = rel.substr(slash + 1);
    }
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == ".." || n.find(".kvor-tmp") != std::string::npos) continue;
            if (Match(rel, n)) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? ErrFileNotFound : 0;
}
