// Files by channel number, all inside the station directory.
//
// A name is a plain relative name: back slashes count as slashes, a leading
// one means the root of the station directory, and a name that would leave
// the directory (an absolute path, "..") or holds a control character is a
// bad file name.  Names match without regard to letter case, as they did on
// the PC, so "*.hst" finds TK231745.HST.
//
// A file opened for reading is read whole at the open, and lines and items
// are taken from memory.  Only a regular file inside the directory is read:
// the open never blocks (a FIFO under the name would hold it for good), a
// FIFO, a device or a directory is not found, and a symbolic link whose
// file lies outside the directory is a bad name.
//
// A file opened for writing is written under a temporary name (NAME.kvor-tmp,
// made afresh, never through a link) and put in its place only when it is
// closed, so a write that fails half way (a full disk, a removed directory)
// leaves the previous copy whole; a station that ends with a file still open
// leaves no half-written file behind, and what a kill leaves is removed at
// the next start.  The copy a file replaces can be kept under a second name
// (one generation): it is linked there, or copied, before the new one is
// put in place, so the name always holds one whole copy or the other.
//
// The close waits until the file is safe on the disk, except for a log
// (FsSyncInBackground): that one is put in place at once and a thread of its
// own waits for the disk, so the station's receive loop never does.
//
// New names (FsCreateNew) are found without a look at the directory, which
// on a station that has run for months holds hundreds of thousands of logs:
// each name tried is made by an exclusive create, and the first that could
// be made is the one.  A file opened for appending takes what is written in
// one write at its close; a write that fails is cut off again, so the file
// is left as it was.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/internal.h"

namespace {

constexpr const char* kTmpSuffix = ".kvor-tmp";

struct FileChan {
    FileMode mode = FileMode::Input;
    std::string path, tmp;
    std::string keep;     // where the replaced copy goes, for writing
    std::string data;     // whole file, for reading
    size_t pos = 0;
    int fd = -1;          // for writing
    std::string out;      // written, not yet handed to the system
    bool failed = false;  // a write failed
    int err = 0;
    bool syncLater = false;
    off_t lengthAtOpen = 0;   // for appending: where this open's text begins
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

// A plain name at the root of the station directory, as it is spelled:
// without the look through the directory that finding it without regard to
// case takes when it is not there.  "" for a bad name or one in a folder.
std::string RootPath(std::string_view name) {
    const std::string rel = Relative(name);
    if (rel.empty() || rel.find('/') != std::string::npos) return "";
    return G.dir + "/" + rel;
}

std::string LowerCase(std::string s) {
    for (char& c : s) c = Lower(c);
    return s;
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

// A write that failed: a disk that is full, a quota or a limit on the size
// of files reached, is error 61; anything else a device error.
int WriteError(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT ? ErrDiskFull : ErrDeviceIO; }

// The station directory as the system resolves it, links and all.
std::string RealDir() {
    static std::string dir, real;
    if (dir != G.dir || real.empty()) {
        dir = G.dir;
        char* r = ::realpath(dir.c_str(), nullptr);
        real = r ? r : dir;
        std::free(r);
    }
    return real;
}

// Whether a path, resolved, lies inside the station directory.
bool Inside(const std::string& path) {
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return false;
    std::string real = r;
    std::free(r);
    const std::string d = RealDir();
    return real == d || (real.size() > d.size() && real.compare(0, d.size(), d) == 0 && real[d.size()] == '/');
}

std::string Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A new file under a temporary name: whatever had the name (a copy left by
// a kill, a link planted there) goes first, and the file is made afresh.
int CreateFresh(const std::string& tmp, int& fd) {
    ::unlink(tmp.c_str());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return 0;
    return errno == ENOSPC || errno == EDQUOT ? ErrDiskFull : errno == ENOENT ? ErrFileNotFound : ErrDeviceIO;
}

// The file at path, as it is now, is kept under keep: linked there, or
// where links cannot be made, copied.  A copy that cannot be kept leaves
// the older one under keep.
void KeepCopy(const std::string& path, const std::string& keep) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const std::string tmp = keep + kTmpSuffix;
    ::unlink(tmp.c_str());
    if (::link(path.c_str(), tmp.c_str()) != 0) {
        int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int out = -1;
        bool ok = in >= 0 && CreateFresh(tmp, out) == 0;
        char buf[65536];
        while (ok) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = WriteAll(out, std::string_view(buf, size_t(n)));
        }
        if (ok) ok = ::fsync(out) == 0 || errno == EINVAL;
        if (in >= 0) ::close(in);
        if (out >= 0 && ::close(out) != 0) ok = false;
        if (!ok) {
            ::unlink(tmp.c_str());
            return;
        }
    }
    if (std::rename(tmp.c_str(), keep.c_str()) != 0) ::unlink(tmp.c_str());
}

// Hands what is buffered to the system; false when that failed.
bool Drain(FileChan& f) {
    if (f.failed) return false;
    if (!f.out.empty() && !WriteAll(f.fd, f.out)) {
        f.failed = true;
        f.err = WriteError(errno);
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

std::string FsCreateNew(std::string_view stem, std::initializer_list<std::string_view> extensions, int& err,
                        long first) {
    err = 0;
    // Each try costs a system call or two: far fewer than a station leaves
    // in a minute of any one kind, far more than it ever needs.
    constexpr long kTries = 10000;
    first = std::max(1L, first);
    for (long n = first; n < first + kTries; n++) {
        const std::string s = n == 1 ? std::string(stem) : std::string(stem) + "_" + std::to_string(n);
        std::vector<std::string> made;
        bool taken = false;
        for (std::string_view e : extensions) {
            const std::string name = s + std::string(e);
            const std::string path = RootPath(name), lower = RootPath(LowerCase(name));
            if (path.empty() || lower.empty()) {
                err = ErrBadFileName;
                break;
            }
            // The station matches names without regard to case: the name
            // in small letters, as a program that keeps the case of names
            // would have made it, is taken too.
            struct stat st;
            if (lower != path && ::lstat(lower.c_str(), &st) == 0) {
                taken = true;
                break;
            }
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) taken = true;
                else err = errno == ENOSPC || errno == EDQUOT ? ErrDiskFull : errno == ENOENT ? ErrFileNotFound : ErrDeviceIO;
                break;
            }
            ::close(fd);
            made.push_back(path);
        }
        if (!taken && !err) return s;
        for (const std::string& p : made) ::unlink(p.c_str());
        if (err) return "";
    }
    err = ErrBadFileName;
    return "";
}

bool FsStamp(std::string_view name, FileStamp& stamp) {
    const std::string path = RootPath(name);
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp = FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size)};
    return true;
}

bool FsExists(std::string_view name) {
    std::string p = StationPath(name);
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Inside(p);
}

std::string FsNotRegular(std::string_view name) {
    const std::string p = StationPath(name);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

int FsOpen(int channel, std::string_view name, FileMode mode) {
    if (channel < 1 || channel > 255 || gFiles.count(channel)) return ErrBadFileNumber;
    std::string path = StationPath(name);
    if (path.empty()) return ErrBadFileName;
    FileChan f;
    f.mode = mode;
    f.path = path;
    if (mode == FileMode::Input) {
        // Without blocking: a FIFO with no writer would hold the open for
        // good, a device until it answers.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ErrFileNotFound : ErrBadFileName;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return ErrFileNotFound;
        }
        if (!Inside(path)) {
            ::close(fd);
            return ErrBadFileName;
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
    } else {
        // The folder the file goes into must be the station's own.
        struct stat st;
        if (::stat(Parent(path).c_str(), &st) == 0 && !Inside(Parent(path))) return ErrBadFileName;
        if (mode == FileMode::Output) {
            f.tmp = path + kTmpSuffix;
            if (int err = CreateFresh(f.tmp, f.fd)) return err;
        } else {
            f.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (f.fd < 0) return errno == ENOSPC || errno == EDQUOT ? ErrDiskFull : errno == ELOOP ? ErrBadFileName : ErrDeviceIO;
            if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(f.fd);
                return ErrBadFileName;
            }
            f.lengthAtOpen = st.st_size;
        }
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
    if (f.mode == FileMode::Append) {
        // What this open added goes whole or not at all: a write cut short
        // (a full disk) is cut off again, and the lines before stay as they
        // were.
        if (err && ::ftruncate(f.fd, f.lengthAtOpen) != 0)
            std::fprintf(stderr, "kvor: %s keeps a line cut short: %s\n", f.path.c_str(), std::strerror(errno));
        if (!err && f.syncLater) {
            gSyncer.Add(f.fd, f.path);
            return 0;
        }
    }
    if (f.syncLater && f.mode == FileMode::Output) {
        // A log under a name of its own: in place now, on the disk soon.
        if (!err && !f.keep.empty()) KeepCopy(f.path, f.keep);
        if (!err && std::rename(f.tmp.c_str(), f.path.c_str()) != 0) err = ErrDeviceIO;
        if (err) {
            ::close(f.fd);
            ::unlink(f.tmp.c_str());
            return err;
        }
        gSyncer.Add(f.fd, f.path);
        return 0;
    }
    if (!err && fsync(f.fd) != 0 && errno != EINVAL) err = WriteError(errno);
    if (::close(f.fd) != 0 && !err) err = WriteError(errno);
    if (f.mode == FileMode::Output) {
        if (!err && !f.keep.empty()) KeepCopy(f.path, f.keep);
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

int FsKeepPrevious(int channel, std::string_view previous) {
    auto it = gFiles.find(channel);
    if (it == gFiles.end() || it->second.mode != FileMode::Output) return ErrBadFileNumber;
    std::string keep = StationPath(previous);
    if (keep.empty()) return ErrBadFileName;
    it->second.keep = keep;
    return 0;
}

size_t FsLength(int channel) {
    auto it = gFiles.find(channel);
    return it == gFiles.end() ? 0 : it->second.data.size();
}

void FsRemoveStale() {
    DIR* d = opendir(G.dir.c_str());
    if (!d) return;
    const std::string suffix = kTmpSuffix;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            stale.push_back(G.dir + "/" + n);
    }
    closedir(d);
    for (const std::string& p : stale) {
        struct stat st;
        if (::lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(p.c_str());
    }
}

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
    // An append goes to the system in one write, at the close.
    if (f.mode == FileMode::Output && f.out.size() >= kWriteBuffer && !Drain(f)) return f.err;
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
            if (n == "." || n == ".." || n.find(kTmpSuffix) != std::string::npos) continue;
            if (Match(rel, n)) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? ErrFileNotFound : 0;
}
