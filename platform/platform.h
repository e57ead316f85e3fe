// The platform: the screen, keyboard, serial ports, clock, sound and files
// that the station names in plain words, and the one wait.
//
// The platform knows nothing of the station.  The screen is a 640 x 350
// picture of 16 colours under an 80 x 25 grid of text cells; a shadow grid
// remembers which character was printed into each cell.  Serial ports are
// filled by reader threads in the background; everything else is called on
// the station's one thread.  Operations that can fail return the station's
// error numbers (0 for success) and leave the handling to the caller.
//
// Three presenters show the picture: a real window (SDL, window.cpp), a
// headless one that shows nothing (headless.cpp), and the test platform,
// whose clock, keys and serial traffic a test drives by hand (declared in
// testplatform.h, for tests, benchmarks and fuzz targets only).  The
// sockets and pseudo-terminals of the simulated net and the helper programs
// are in net.h and pty.h, serial devices opened raw in device.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Error numbers.
enum : int {
    ErrSyntax = 2,
    ErrIllegalFunction = 5,
    ErrBadFileNumber = 52,
    ErrFileNotFound = 53,
    ErrDeviceIO = 57,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrBadFileName = 64,
    ErrCommOverflow = 69,
};

// ---------------------------------------------------------------------------
// Screen.
constexpr int ScreenW = 640, ScreenH = 350;
constexpr int TextRows = 25, TextCols = 80;
constexpr int CellW = 8, CellH = 14;
// A circle of radius r is r pixels wide and r * Aspect pixels high, which
// makes it round on a 4:3 picture of 640 x 350 pixels.
constexpr float Aspect = 350.0f / 480.0f;

// Printed text is drawn into the picture when something next looks at or
// draws on the picture (FlushText), so a row printed over and over costs
// only its last drawing.  Read pixels through Point or after FlushText.
struct ScreenState {
    uint8_t Pix[ScreenH][ScreenW];     // colour indices 0..15
    uint8_t Chars[TextRows][TextCols]; // shadow grid of printed characters
    uint8_t CellFg[TextRows][TextCols];
    bool CellPending[TextRows][TextCols] = {};
    std::vector<uint16_t> Pending;     // cells printed but not yet drawn
    // Lines drawn over cells still pending: their pixels, and which pixels
    // of each of the cell's 14 rows they are; drawn over the text when the
    // cell is drawn, forgotten when the cell is printed again.
    bool CellOver[TextRows][TextCols] = {};
    uint8_t OverBits[TextRows][TextCols][CellH];
    uint8_t Over[ScreenH][ScreenW];
    int Row = 1, Col = 1;              // text cursor; Col 81 means a wrap is due
    int Fg = 15;                       // text colour
    int Bg = 0;                        // colour shown for index 0 (the background)
    uint64_t Version = 0;              // grows with every change of the picture
    // The end points of the last line drawn, as they were given; the crash
    // report shows them.
    double LineX1 = 0, LineY1 = 0, LineX2 = 0, LineY2 = 0;
};
extern ScreenState Scr;
// Draws the text printed since the last flush into the picture.
void FlushText();
// Rows first..last move up by one text row; the last of them is left blank.
void ScrollRows(int first, int last);

// The 16 colours of the palette as 0xRRGGBB.
extern const uint32_t kPalette[16];
// Code page 437 glyphs, 14 rows of 8 pixels each, top row first.
extern const uint8_t kFont437[256][14];
// The Unicode character each code page 437 code shows.
extern const char32_t kCp437Unicode[256];

void Cls();
void Color(int fg, int bg = -1);
void Locate(int row, int col);
// Prints text at the cursor; a character past column 80 wraps to the next
// row and a new row past row 25 scrolls the picture up by one text row.
void Print(std::string_view text);
void PrintLn(std::string_view text = "");
// Moves to the start of the next print zone of 14 columns.
void PrintComma();
void NewLine();

// Drawing; coordinates become pixels by rounding half to even, and nothing
// is ever drawn outside the picture.
void PSet(double x, double y, int c);
void Line(double x1, double y1, double x2, double y2, int c);
void Box(double x1, double y1, double x2, double y2, int c);
void FillBox(double x1, double y1, double x2, double y2, int c);
void Circle(double x, double y, double r, int c);
// An arc from angle a1 to a2 in radians, counter-clockwise from the positive
// x direction; a1 > a2 runs through angle 0.
void Arc(double x, double y, double r, int c, double a1, double a2);
// Fills the region around (x, y) with colour c up to pixels of colour border.
void Paint(double x, double y, int c, int border);
int Point(int x, int y);

// The text of row r (1..25) as the shadow grid holds it, 80 characters.
std::string ScreenRow(int r);
// Writes the picture as a PNG of the 16 palette colours and the text rows
// (trailing blanks removed, UTF-8) as a text file.  Returns an error number.
int WriteScreenPng(const std::string& path);
int WriteScreenText(const std::string& path);
// Writes SCddhhmm.PNG and SCddhhmm.TXT into the station directory; a dump
// never takes the place of an earlier one: when SCddhhmm is taken (a second
// dump in the same minute), the dump is SCddhhmm_2, SCddhhmm_3, ...
void DumpScreen();

// ---------------------------------------------------------------------------
// Keyboard.  A key is "" when none waits, one character for ordinary and
// control keys, or character 0 and a scan code for extended keys.  The
// Backspace key is the extended key Scan::Backspace, apart from ctrl-H
// (character 8): what it means is the reader's (line entry erases with
// both, talk mode sends character 8 for both).
//
// InKey drops the mouse events queued before the key it returns: a click
// means nothing to a prompt.  Only the command dispatcher takes them, with
// TakeMouse, before it asks for a key.
std::string InKey();
bool KeyWaiting();
void PushKey(std::string key);
// Whether any key can still arrive (false for a headless station whose input
// has ended).
bool KeysPossible();

namespace Scan {
constexpr int AltQ = 16, AltW = 17, AltE = 18, AltR = 19, AltT = 20, AltY = 21, AltU = 22,
              AltI = 23, AltO = 24, AltP = 25, AltA = 30, AltS = 31, AltD = 32, AltF = 33,
              AltG = 34, AltH = 35, AltJ = 36, AltK = 37, AltL = 38, AltZ = 44, AltX = 45,
              AltC = 46, AltV = 47, AltB = 48, AltN = 49, AltM = 50;
constexpr int F1 = 59, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
              End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83, ShiftF1 = 84,
              CtrlF1 = 94, AltF1 = 104, CtrlPrtSc = 114, CtrlLeft = 115, CtrlRight = 116,
              CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132, F11 = 133, F12 = 134;
constexpr int Backspace = 14;
}
std::string ExtKey(int scan);
// The Backspace key or ctrl-H: the two keys that erase in line entry.
bool IsErase(const std::string& key);

// ---------------------------------------------------------------------------
// Mouse.  The window presenter delivers what the mouse does over the
// picture, in order with the keys: a press of a button, the second press
// of a double click (which follows the first press's Click), and steps of
// the wheel.  Positions are pixels of the 640 x 350 picture.  What they
// mean is the station's to decide; the keys do everything the mouse does.
enum class MouseKind { Click, DoubleClick, Wheel };
struct MouseEvent {
    MouseKind kind = MouseKind::Click;
    int x = 0, y = 0;   // the picture's pixel under the mouse
    int button = 1;     // Click, DoubleClick: 1 left, 2 middle, 3 right
    int steps = 0;      // Wheel: steps away from the user positive, toward negative
};
void PushMouse(const MouseEvent& e);
// Takes the mouse event that comes next in the input, before any key;
// false when a key comes first or nothing waits.
bool TakeMouse(MouseEvent& e);
// Whether a mouse event waits (before or after a key).
bool MouseWaiting();

// ---------------------------------------------------------------------------
// Serial ports.  COM1 and COM2 are names; what each stands for is set before
// the station opens it: a device path, "tcp:HOST:PORT", gpsd (below), "fd:N" (an open
// descriptor, used for the simulated net), "served:N" (below), "none", or
// "test" (the test platform's port that a test feeds and reads).  A channel is the station's
// number for an open port (1 for the TNC, 2 for the navigation port).
void SetComEndpoint(int com, std::string endpoint);
// Whether an endpoint is gpsd's: "gpsd", "gpsd:HOST" or "gpsd:HOST:PORT"
// (an IPv6 address in brackets); target gets its HOST:PORT, the default
// localhost:2947.  The port then gives the NMEA sentences of gpsd's
// receivers as their serial line would.
bool GpsdEndpoint(const std::string& endpoint, std::string* target = nullptr);
std::string ComEndpoint(int com);
// What a full receive buffer does.  Overflows: what does not fit is lost and
// the next look reports error 69, as a receiver read now and then wants
// (a GPS, a weather station: only their newest sentences count).
// WaitsInDevice: the port stops reading and the device (the tty's queue, the
// socket's buffer) holds the rest until the station reads, as the TNC's port
// wants, where no line may be lost; error 69 comes only when the device can
// hold no more either.
enum class FullBuffer { Overflows, WaitsInDevice };
// settings: "COM1:9600,N,8,1,CS0,DS0,CD0"; the receive buffer holds bufsize
// characters.  Returns an error number.
int SerialOpen(int channel, std::string_view settings, int bufsize, FullBuffer full = FullBuffer::Overflows);
void SerialClose(int channel);
bool SerialIsOpen(int channel);
// Characters waiting; err gets 69 once after an overflow, 57 once after the
// device failed.
int SerialWaiting(int channel, int& err);
int SerialRead(int channel, int n, std::string& out);
// A pause on the line: characters that arrive after it had been quiet for
// this long begin a new run.
constexpr double PausedSeconds = 0.05;
// Reads at most n waiting characters of one run: never the start of the
// next run with them.  afterPause tells whether the first of them began a
// run after a pause (or was the first to arrive since the port opened).
int SerialReadRun(int channel, int n, std::string& out, bool& afterPause);
// A device that takes no bytes makes a write wait a second at most; after
// that it counts as stalled and writes give up at once (error 57) until it
// takes bytes again.
int SerialWrite(int channel, std::string_view bytes);
// True once after the port's device came back: a serial device or TCP
// connection opened again, or the device behind an endpoint that this
// process serves itself back again.  A TNC that went away may have lost its
// settings.
bool SerialTakeReturned(int channel);
// For the endpoints this process serves itself behind "fd:N" (a TNC inside
// the station, with its device or server beyond): that device went away, so
// the port reports error 57 once, as a device that fails does; or it came
// back (SerialTakeReturned).  Safe from any thread.
void SerialFarEndDown(const std::string& endpoint);
void SerialFarEndBack(const std::string& endpoint);
// Endpoints a thread of this process serves itself ("served:N": the
// station's own TNC on a KISS TNC or a feed): no descriptor and no reader
// thread between it and the port.  The serving thread puts its bytes
// straight into the receive buffer of the port open on the endpoint and
// takes what the station wrote to it; SerialFarEndDown and SerialFarEndBack
// pass on the events of the device beyond.  Safe from any thread.
// A new one: its number, and its name for SetComEndpoint in endpoint (0
// when none could be made).
int ServedCreate(std::string& endpoint);
// The endpoint goes; a port open on it reads as empty from then on.
void ServedRemove(int served);
// Puts as much of bytes into the port's receive buffer as it has room for
// (nothing while no port is open on the endpoint) and returns how much.
size_t ServedPut(int served, std::string_view bytes);
// What the station wrote to the port since the last take.
std::string ServedTake(int served);
// A descriptor that becomes readable when the station wrote to the port,
// when the port opened, and when the station made room in a buffer that a
// put found full: the serving thread waits on it beside its device, and
// calls ServedWoken before it looks at what changed.
int ServedWakeFd(int served);
void ServedWoken(int served);
// True once after the port's device went away for good (a pseudo-terminal
// that closed, a descriptor whose far end closed): it is not opened again.
bool SerialTakeGone(int channel);
// What is wrong with an endpoint for COM1 or COM2 as the platform takes
// them ("none", "tcp:HOST:PORT", "fd:N", a character device), or "" when
// nothing is.  A name that is not there yet is taken: a serial adapter may
// be plugged in later.
std::string SerialEndpointProblem(const std::string& endpoint);
// Everything written to a channel so far (kept for every port).
const std::string& SerialSent(int channel);
void SerialClearSent(int channel);

// ---------------------------------------------------------------------------
// The terminal the program was started from: a line for the person or the
// supervisor that started it ("kvor: " and the text).  The test platform
// keeps the lines instead (TestPlatform::TerminalLines).
void TerminalLine(std::string_view text);

// ---------------------------------------------------------------------------
// Secrets in memory (the feed's passcode).  While the process holds one it
// is made non-dumpable: the system writes no core file of it and no other
// process of the user may read its memory.  A secret's copies are wiped
// before their memory is given back.
// Makes the process dumpable or not; false when the system refused.
bool SetDumpable(bool dumpable);
// Whether the process is dumpable, as the system says.
bool Dumpable();
// Overwrites n bytes at p with zeros, writes the compiler keeps.
void WipeMemory(void* p, size_t n);
// Overwrites all of a text's buffer, its spare room included, and empties
// it; the buffer stays the text's.
void WipeText(std::string& s);

// ---------------------------------------------------------------------------
// Clock: seconds since midnight in whole hundredths, advancing in steps of
// 5 or 6 hundredths (18.2 steps a second).
constexpr double TicksPerDay = 1573040.0;
float Timer();
int TimerHundredths();
std::string DateText();   // mm-dd-yyyy
std::string TimeText();   // hh:mm:ss
// The current time group DDHHMM.
std::string ClockTimeGroup();

// ---------------------------------------------------------------------------
// Sound: tones play in the background.
void Tone(int hz, float ticks);
void Beep();

// ---------------------------------------------------------------------------
// Files, by channel number, all in the station directory.  Names are plain
// relative names; "\NAME" means NAME at the root of the station directory.
// Names are matched without regard to letter case, as on the PC.  A file
// is read only when it is a regular file inside the directory: a FIFO, a
// device or a directory is not found (53), and a symbolic link that leads
// out of the directory is a bad name (64).  An open never blocks.
// A file opened to append to takes what is written in one write, at its
// close; a write that fails there (a full disk) is cut off again, so the
// file is left as it was.
enum class FileMode { Input, Output, Append };
int FsOpen(int channel, std::string_view name, FileMode mode);
// For a file opened for writing: when it is put in place, the copy it
// replaces is kept under the name previous (one generation).
int FsKeepPrevious(int channel, std::string_view previous);
// The length of a file opened for reading.
size_t FsLength(int channel);
// Removes what writes cut short left behind (temporary copies).
void FsRemoveStale();
// Closes the channel; a file written is put in place only now, under its
// name, so a failed write never destroys the previous copy.  Returns an
// error number for a write that failed: 61 when the disk is full (or a
// limit on the size of files was reached), 57 for any other failure.
int FsClose(int channel);
// A file opened for output or appending on channel that is a log: its close
// puts it in place at once and leaves waiting for the disk to a background
// thread, so the caller does not stall on it.
void FsSyncInBackground(int channel);
// Waits until the files of FsSyncInBackground are safe on the disk.
void FsFinishSyncs();
void FsCloseAll();
int FsLineInput(int channel, std::string& line);        // a whole line
int FsInputItem(int channel, std::string& item);        // up to a comma or the line end
// The text of a number item, which ends at a blank, a comma or the line end;
// whether it is a number is the caller's to judge.
int FsInputNumber(int channel, std::string& text);
bool FsEof(int channel);
int FsWrite(int channel, std::string_view text);        // no line end added
int FsKill(std::string_view name);
int FsList(std::string_view pattern, std::vector<std::string>& names);
bool FsExists(std::string_view name);
// What stands under the name when it is there but is no regular file ("a
// FIFO", "a directory", "a device", "a socket"); "" when the name is free
// or a regular file.  An open for reading finds such a name not found
// (error 53); this tells the operator why.
std::string FsNotRegular(std::string_view name);
// Makes a new, empty file under a name of its own that takes the place of
// none, for each e of extensions: stem + e, else stem + "_2" + e, "_3", ...
// (from first on), the first number for which every one of them could be
// made by an exclusive create ("BL221200_2" for a beacon log whose plain
// name another program has taken, "SC221407_2" for a second screen dump).
// A name in small letters counts as taken too.  Never a look at the whole
// directory.  Returns the stem taken, or "" with err set when none could be
// made.  The caller writes the files (FsOpen for output puts the whole copy
// in the place of the empty one) or removes them.
std::string FsCreateNew(std::string_view stem, std::initializer_list<std::string_view> extensions, int& err,
                        long first = 1);
// A file as it is now, to know it again: its device, its inode and its
// length.
struct FileStamp {
    uint64_t device = 0, inode = 0, length = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of a regular file at the root of the station directory; false
// when there is none.
bool FsStamp(std::string_view name, FileStamp& stamp);
// The full path of a station file, or "" for a bad name.
std::string StationPath(std::string_view name);
const std::string& StationDir();

// ---------------------------------------------------------------------------
// The one wait: sleeps until a key, a serial byte or the next clock step
// arrives, presents the picture when it has changed, and returns.
void Wait();
// The one wait without its sleep, for a station that has work waiting: the
// quit and the dump a signal asked for, the present and the keys are served
// as Wait serves them, and it returns at once.
void WaitWithoutSleep();
// Wakes a Wait in progress (safe from any thread).
void WakeMain();

// Thrown by Wait when the owner closed the window or a SIGTERM or SIGINT
// arrived: the station then takes its quiet way out.
struct QuitRequest {};

enum class PresenterKind { Window, Headless, Test };
struct PlatformOptions {
    std::string dir = ".";
    PresenterKind presenter = PresenterKind::Window;
    std::string com1 = "/dev/ttyS0", com2 = "/dev/ttyS1";
    bool timing = false;   // report the time to the first frames (see TimingMark)
};
// The first picture worth timing is complete ("the map", "the first
// question"): with timing on, the first frame presented after this (for a
// headless station, its first wait) is reported with the time since the
// program started, beside the first frame of all.
void TimingMark(std::string_view what);
// Starts the platform; returns an error text, empty on success.
std::string PlatformStart(const PlatformOptions& opt);
void PlatformStop();
PresenterKind Presenter();
[[noreturn]] void EndProgram(int code);
