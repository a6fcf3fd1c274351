// mme's figures, measured side by side in one run: the file formats at growing document
// sizes, the frames written to the terminal, and a hover on a pseudo-terminal against a
// plain echo. Prints tables; the ratios are what to look at, not the absolute times.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/image_save_figures.h"
#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "model/document.h"
#include "pc/disk.h"
#include "pc/scripted_host.h"
#include "shell/main_loop.h"
#include "term/decoder.h"
#include "term/frame_writer.h"
#include "term/terminal_host.h"

// Every allocation this process makes and its bytes, counted for the allocations of a
// hover event and of a read. The benchmark's own code allocates nothing while a count runs.
namespace {
std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> allocatedBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScales[] = {1, 2, 4, 8, 16, 32};

struct QuietReporter final : mme::FormatReporter {
  void fail(const char*) override {}
};

// A document of `scale` times the base: 8 menus of 20 options and 12 macros of 6 keys each,
// options with keys, follow actions and their own mouse states.
std::string documentText(int scale) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  for (int i = 0; i < 12 * scale - 4; ++i) {
    char title[26];
    std::snprintf(title, sizeof title, "Macro %d", i);
    mme::Macro* m = doc.macros.last;
    mme::setTitle(m->title, title);
    m->seq.reserve(24);
    for (int k = 0; k < 6; ++k)
      m->seq.keys[k] = static_cast<mme::KeyCode>(k % 2 ? -59 - k : 'a' + k);
    m->seq.keyCount = 6;
    mme::appendMacro(doc);
  }
  for (int i = 0; i < 8 * scale; ++i) {
    char title[26];
    std::snprintf(title, sizeof title, "Menu %d", i);
    mme::PopupMenu* menu = doc.menus.last;
    mme::setTitle(menu->title, title);
    mme::appendMenu(doc);
    mme::freeOptions(menu->firstOption);
    mme::MenuOption* prev = nullptr;
    for (int o = 0; o <= 20; ++o) {
      mme::MenuOption* option = mme::newOption();
      if (o < 20) {
        std::snprintf(option->title, sizeof option->title, "Option %d", o);
        option->seq.reserve(24);
        option->seq.keys[0] = 'x';
        option->seq.keys[1] = 13;
        option->seq.keyCount = 2;
        option->followTarget = mme::macroAt(doc, o % 4);
        option->followKind = mme::kKindMacro;
      } else {
        *option = mme::MenuOption{};
      }
      option->prev = prev;
      (prev ? prev->next : menu->firstOption) = option;
      prev = option;
    }
    menu->optionCount = 20;
  }
  mme::layoutImage(doc);
  return mme::menuTextBytes(doc);
}

// A text file read as Load reads it and laid out as Save lays it out.
void loadText(mme::MenuData& doc, mme::EditorState& state, const std::string& text,
              QuietReporter& reporter) {
  mme::initDocument(doc, state);
  mme::readMenuText(doc, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                    reporter);
  mme::layoutImage(doc);
}

// Read, lay out, write the image and the text again: the work of one load and one save.
void roundTrip(const std::string& text, size_t& imageBytes) {
  mme::MenuData doc;
  mme::EditorState state;
  QuietReporter reporter;
  loadText(doc, state, text, reporter);
  mme::MemorySink image;
  uint8_t tooLarge = 0xFF;
  const bool written = mme::writeImage(doc, image, reporter, tooLarge) == 0;
  mme::MemorySink out;
  mme::writeMenuText(doc, out);
  imageBytes = written ? image.data.size() : 0;
}

// Export then import, as mmetool does them: the text file read and laid out, its source
// written; the source read, laid out and written as a text file again.
void sourceRoundTrip(const std::string& text, size_t& sourceBytes) {
  mme::MenuData doc;
  mme::EditorState state;
  QuietReporter reporter;
  loadText(doc, state, text, reporter);
  const std::string source = mme::menuSourceText(doc);
  mme::MenuData back;
  mme::initDocument(back, state);
  mme::readMenuSource(source, back);
  mme::layoutImage(back);
  mme::MemorySink out;
  mme::writeMenuText(back, out);
  sourceBytes = source.size();
}

template <class Work>
double medianSeconds(Work work) {
  std::vector<double> runs;
  for (int i = 0; i < 41; ++i) {
    const auto start = Clock::now();
    work();
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::nth_element(runs.begin(), runs.begin() + 20, runs.end());
  return runs[20];
}

void fileFigures() {
  std::printf("Files: read + layout + image + text write, median of 41 runs\n");
  std::printf("%6s %10s %10s %12s %12s\n", "size", "text B", "image B", "us/doc", "ns/byte");
  double first = 0, eighth = 0, last = 0;
  for (int scale : kScales) {
    const std::string text = documentText(scale);
    size_t imageBytes = 0;
    const double seconds = medianSeconds([&] { roundTrip(text, imageBytes); });
    const double perByte = seconds * 1e9 / static_cast<double>(text.size());
    if (scale == 1) first = seconds;
    if (scale == 8) eighth = seconds;
    last = seconds;
    std::printf("%5dx %10zu %10zu %12.1f %12.2f%s\n", scale, text.size(), imageBytes, seconds * 1e6,
                perByte, imageBytes == 0 ? "  (image refused)" : "");
  }
  std::printf("8x / 1x time: %.2f (linear growth gives about 8); 32x / 1x: %.2f (about 32)\n",
              eighth / first, last / first);
  std::printf("16x and 32x pass the 64K image limit: their image is refused, the text read.\n");
}

// One save's two files put on the disk as the editor saves them, and the part of its time
// that the syncs take, each sync timed from the step before it (the commit hook).
struct SaveTimes {
  double total = 0, syncs = 0;
};

SaveTimes timedSave(pc::Disk& disk, const std::string& image, const std::string& text) {
  SaveTimes times;
  auto last = Clock::now();
  disk.onCommitStep([&](const pc::CommitStep& step) {
    const auto now = Clock::now();
    if (step.kind == pc::CommitStep::Kind::SyncFile ||
        step.kind == pc::CommitStep::Kind::SyncDirectory)
      times.syncs += std::chrono::duration<double>(now - last).count();
    last = now;
  });
  const auto start = Clock::now();
  const int handles[] = {disk.createReplacement("BENCH.TMU"), disk.createReplacement("BENCH.TMT")};
  disk.write(handles[0], image.data(), static_cast<int>(image.size()));
  disk.write(handles[1], text.data(), static_cast<int>(text.size()));
  disk.close(handles[0]);
  disk.close(handles[1]);
  last = Clock::now();
  disk.commitReplacements(handles);
  times.total = std::chrono::duration<double>(Clock::now() - start).count();
  return times;
}

// What the syncs of a save cost: saves into a folder beside the working directory (a real
// disk, not a memory file system), the median of 21.
void saveFigures() {
  char folder[] = "mme-bench-save-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return;
  std::printf("Save: both files written and put in place, synced, median of 21, in ./%s\n", folder);
  std::printf("%6s %10s %10s %10s %10s %10s %8s\n", "size", "text B", "image B", "save ms",
              "syncs ms", "the rest", "syncs %");
  pc::Disk disk;
  disk.mapDrive(2, std::filesystem::absolute(folder));
  for (int scale : {1, 4, 8}) {
    mme::MenuData doc;
    mme::EditorState state;
    QuietReporter reporter;
    loadText(doc, state, documentText(scale), reporter);
    mme::MemorySink image, text;
    uint8_t tooLarge = 0xFF;
    mme::writeImage(doc, image, reporter, tooLarge);
    mme::writeMenuText(doc, text);
    const std::string imageBytes(image.data.begin(), image.data.end());
    const std::string textBytes(text.data.begin(), text.data.end());
    std::vector<double> totals, syncs, rest;
    for (int i = 0; i < 21; ++i) {
      const SaveTimes t = timedSave(disk, imageBytes, textBytes);
      totals.push_back(t.total);
      syncs.push_back(t.syncs);
      rest.push_back(t.total - t.syncs);
    }
    for (auto* runs : {&totals, &syncs, &rest}) std::sort(runs->begin(), runs->end());
    std::printf("%5dx %10zu %10zu %10.2f %10.2f %10.2f %7.0f%%\n", scale, textBytes.size(),
                imageBytes.size(), totals[10] * 1e3, syncs[10] * 1e3, rest[10] * 1e3,
                totals[10] > 0 ? 100 * syncs[10] / totals[10] : 0.0);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The allocations and their bytes while `work` runs.
struct Allocations {
  uint64_t count = 0;
  uint64_t bytes = 0;
};
template <class Work>
Allocations allocationsOf(Work work) {
  const uint64_t count = allocationCount.load(), bytes = allocatedBytes.load();
  work();
  return {allocationCount.load() - count, allocatedBytes.load() - bytes};
}

// The document of a text file read from its source, as mmetool import reads it.
void importSource(const std::string& source) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  mme::readMenuSource(source, doc);
}

// The document read from its text file, as mmetool compile reads it.
void compileText(const std::string& text) {
  mme::MenuData doc;
  mme::EditorState state;
  QuietReporter reporter;
  mme::initDocument(doc, state);
  mme::readMenuText(doc, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                    reporter);
}

// The source of a document's text file, as mmetool export writes it.
std::string sourceOf(const std::string& text) {
  mme::MenuData doc;
  mme::EditorState state;
  QuietReporter reporter;
  loadText(doc, state, text, reporter);
  return mme::menuSourceText(doc);
}

void sourceFigures() {
  std::printf("\nSource: export + import (text read, source written, source read, text written)\n");
  std::printf("%6s %10s %10s %12s %12s\n", "size", "text B", "source B", "us/doc", "ns/byte");
  double first = 0, eighth = 0, last = 0;
  for (int scale : kScales) {
    const std::string text = documentText(scale);
    size_t sourceBytes = 0;
    const double seconds = medianSeconds([&] { sourceRoundTrip(text, sourceBytes); });
    if (scale == 1) first = seconds;
    if (scale == 8) eighth = seconds;
    last = seconds;
    std::printf("%5dx %10zu %10zu %12.1f %12.2f\n", scale, text.size(), sourceBytes, seconds * 1e6,
                seconds * 1e9 / static_cast<double>(text.size()));
  }
  std::printf("8x / 1x time: %.2f (linear growth gives about 8); 32x / 1x: %.2f (about 32)\n",
              eighth / first, last / first);

  std::printf(
      "\nReaders: import (the source read) against compile (the text file read), in turn\n");
  std::printf("%6s %12s %12s %8s %14s %14s %12s %12s\n", "size", "import ns/B", "compile ns/B",
              "ratio", "import allocs", "compile allocs", "import /KB", "compile /KB");
  for (int scale : kScales) {
    const std::string text = documentText(scale);
    const std::string source = sourceOf(text);
    const double perTextByte = 1e9 / static_cast<double>(text.size());
    // Interleaved, so that both see the same state of the machine.
    double import = 0, compile = 0;
    for (int round = 0; round < 3; ++round) {
      import += medianSeconds([&] { importSource(source);
    });
    compile += medianSeconds([&] { compileText(text); });
  }
  const Allocations imported = allocationsOf([&] { importSource(source); });
  const Allocations compiled = allocationsOf([&] { compileText(text); });
  std::printf("%5dx %12.2f %12.2f %8.2f %14llu %14llu %12.1f %12.1f\n", scale,
              import / 3 * perTextByte, compile / 3 * perTextByte, import / compile,
              static_cast<unsigned long long>(imported.count),
              static_cast<unsigned long long>(compiled.count),
              static_cast<double>(imported.count) * 1024 / static_cast<double>(source.size()),
              static_cast<double>(compiled.count) * 1024 / static_cast<double>(text.size()));
  if (scale == kScales[std::size(kScales) - 1])
    std::printf(
        "%dx: import allocates %.1f MB for a %zu-byte source, compile %.1f MB for a "
        "%zu-byte text file\n",
        scale, static_cast<double>(imported.bytes) / 1e6, source.size(),
        static_cast<double>(compiled.bytes) / 1e6, text.size());
}
std::printf("ns per byte of the document's text file for both; allocations per KB read.\n");
}  // namespace

// Load of a text file of about 1 MB, as Load reads it and Save lays it out.
void largeLoadFigures() {
  const std::string text = documentText(150);
  const double seconds = medianSeconds([&] {
    mme::MenuData doc;
    mme::EditorState state;
    QuietReporter reporter;
    loadText(doc, state, text, reporter);
  });
  const Allocations load = allocationsOf([&] { compileText(text); });
  std::printf(
      "\nLoad of a %zu-byte text file (read + layout): %.2f ms; the read makes %llu "
      "allocations (%.1f per KB)\n",
      text.size(), seconds * 1e3, static_cast<unsigned long long>(load.count),
      static_cast<double>(load.count) * 1024 / static_cast<double>(text.size()));
}

}  // namespace

namespace {

// What ncurses sends for a 10-cell highlight move, the anchor of its row: measured once
// outside this benchmark, which does not link libncurses.
constexpr size_t kNcursesHighlightBytes16 = 65;
constexpr size_t kNcursesHighlightBytesDirect = 118;  // TERM=xterm-direct

// The hover reports that move the highlight between two macro slots, and back.
const std::string kHoverReports[2] = {"\x1b[<35;3;17M", "\x1b[<35;14;17M"};

// The frames of a scripted session at each checkpoint.
struct Session {
  pc::ScriptedHost host;
  pc::Machine machine{host};
  std::vector<pc::Frame> frames;
  void snap() {
    host.check([this](pc::Machine& m) { frames.push_back(m.frame()); });
  }
  void run() {
    mme::Editor ed(machine);
    try {
      if (mme::startUp(ed)) mme::runMainLoop(ed);
    } catch (const pc::PowerOff&) {
    }
  }
};

// Seconds per call of `work`, the median of 41 runs of `repeats` calls.
template <class Work>
double secondsPerCall(int repeats, Work work) {
  return medianSeconds([&] {
           for (int i = 0; i < repeats; ++i) work();
         }) /
         repeats;
}

const char* modeName(term::ColourMode mode) {
  return mode == term::ColourMode::TrueColour ? "truecolor" : "16 colours";
}

// The bytes of a kept writer at each step of the session, as the terminal host writes them.
std::vector<size_t> stepBytes(const Session& s, term::ColourMode mode) {
  term::FrameWriter w(mode);
  std::vector<size_t> bytes{w.write(nullptr, s.frames[0]).size()};
  for (size_t i = 1; i < s.frames.size(); ++i)
    bytes.push_back(w.write(&s.frames[i - 1], s.frames[i]).size());
  return bytes;
}

void frameFigures() {
  Session s;
  s.snap();                              // 0: start-up
  s.host.move(2, 16);                    // hover the first macro
  s.snap();                              // 1
  s.host.move(2, 18);                    // and the next
  s.snap();                              // 2
  s.host.move(58, 1);                    // hover File
  s.snap();                              // 3
  s.host.click(pc::Button::Left);        // open the File box
  s.snap();                              // 4
  s.host.click(pc::Button::Right);       // close it
  s.snap();                              // 5
  s.host.clickAt(2, 16).clickAt(9, 18);  // "Up": Modify, the key recorder
  s.snap();                              // 6
  s.host.type("a");                      // one key typed
  s.snap();                              // 7
  s.run();
  using term::ColourMode;
  const pc::Frame& start = s.frames[0];

  std::printf("\nFrames, in-process: the first frame written whole, median of 41 runs of 200\n");
  std::printf("%-12s %8s %10s %14s %12s\n", "mode", "bytes", "us/frame", "memcpy us", "x memcpy");
  double fullSeconds[2] = {};
  for (ColourMode mode : {ColourMode::Ansi16, ColourMode::TrueColour}) {
    term::FrameWriter w(mode);
    const std::string bytes(w.write(nullptr, start));
    const double seconds = secondsPerCall(200, [&] { (void)w.write(nullptr, start).size(); });
    std::string copy(bytes.size(), '\0');
    const double copySeconds = secondsPerCall(200, [&] {
      std::memcpy(copy.data(), bytes.data(), bytes.size());
      asm volatile("" : : "r"(copy.data()) : "memory");
    });
    fullSeconds[mode == ColourMode::TrueColour] = seconds;
    std::printf("%-12s %8zu %10.1f %14.3f %12.0f\n", modeName(mode), bytes.size(), seconds * 1e6,
                copySeconds * 1e6, seconds / copySeconds);
  }
  std::printf("truecolor / 16 colours: %.2f (goal <= 1.3; both goal <= 40 us)\n",
              fullSeconds[1] / fullSeconds[0]);

  // The host's present when nothing changed: the machine's frame taken and compared.
  term::FrameWriter w(ColourMode::TrueColour);
  pc::Frame shown = s.machine.frame();
  w.write(nullptr, shown);
  size_t written = 0;
  const double unchanged = secondsPerCall(20000, [&] {
    const pc::Frame f = s.machine.frame();
    written += w.write(&shown, f).size();
    shown = f;
  });
  std::printf(
      "unchanged frame (taken from the machine, compared): %.0f ns (goal well under "
      "1000 ns)%s\n",
      unchanged * 1e9, written ? "  (wrote bytes!)" : "");
  // A hover's frame, and back, as the host writes them: the time and the allocations.
  int turn = 0;
  auto hoverFrame = [&] {
    pc::Frame f = s.machine.frame();
    f = s.frames[2 - turn];
    written += w.write(&s.frames[1 + turn], f).size();
    turn ^= 1;
  };
  const double hover = secondsPerCall(20000, hoverFrame);
  const uint64_t allocationsBefore = allocationCount.load();
  for (int i = 0; i < 10000; ++i) hoverFrame();
  std::printf(
      "hover frame taken and written (truecolor, kept writer): %.0f ns; heap "
      "allocations in 10000 of them: %llu\n",
      hover * 1e9, static_cast<unsigned long long>(allocationCount.load() - allocationsBefore));
  // The input side: a hover report decoded as the host decodes it, into a vector it keeps.
  std::vector<term::InputEvent> events;
  events.reserve(64);
  size_t decoded = 0;
  int report = 0;
  auto decodeHover = [&] {
    events.clear();
    decoded += term::decodeInput(kHoverReports[report ^= 1], false, false, events).consumed;
  };
  const double decode = secondsPerCall(100000, decodeHover);
  const uint64_t decodeAllocationsBefore = allocationCount.load();
  for (int i = 0; i < 10000; ++i) decodeHover();
  std::printf(
      "hover report decoded (kept event vector): %.0f ns; heap allocations in 10000 of them: "
      "%llu (goal 0)%s\n",
      decode * 1e9,
      static_cast<unsigned long long>(allocationCount.load() - decodeAllocationsBefore),
      decoded ? "" : "  (decoded nothing!)");

  std::printf("\nBytes: a 10-cell highlight move alone (the status row left as it was)\n");
  pc::Frame moved = s.frames[2];
  for (int col = 0; col < pc::kColumns; ++col) moved.at(col, 24) = s.frames[1].at(col, 24);
  for (ColourMode mode : {ColourMode::Ansi16, ColourMode::TrueColour}) {
    term::FrameWriter kept(mode);
    kept.write(nullptr, s.frames[0]);
    kept.write(&s.frames[0], s.frames[1]);
    const size_t bytes = kept.write(&s.frames[1], moved).size();
    const size_t anchor =
        mode == ColourMode::TrueColour ? kNcursesHighlightBytesDirect : kNcursesHighlightBytes16;
    std::printf("%-12s %4zu B; ncurses %3zu B: %.2f x (goal <= 1)\n", modeName(mode), bytes, anchor,
                static_cast<double>(bytes) / static_cast<double>(anchor));
  }

  const std::vector<size_t> colour = stepBytes(s, ColourMode::TrueColour);
  const std::vector<size_t> ansi = stepBytes(s, ColourMode::Ansi16);
  auto full = [&](int to) {
    return term::writeFrame(nullptr, s.frames[to], ColourMode::TrueColour).size();
  };
  std::printf("\nOutput: bytes written to the terminal, one writer kept through the session\n");
  std::printf("%-36s %10s %10s %14s\n", "step", "truecolor", "16 colours", "full redraw");
  const struct {
    const char* name;
    int step;
  } kSteps[] = {{"first frame", 0},
                {"hover: highlight to the next slot", 2},
                {"open the File box", 4},
                {"close the File box", 5},
                {"one key typed in the key recorder", 7}};
  for (const auto& step : kSteps)
    std::printf("%-36s %10zu %10zu %14zu\n", step.name, colour[step.step], ansi[step.step],
                full(step.step));
}

// A pseudo-terminal, 80 x 25.
struct PtyPair {
  int master = -1, slave = -1;
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &ws);
  }
  ~PtyPair() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Reads what is there, waiting up to `ms` for the first byte; the byte count. Allocates
  // nothing.
  size_t drain(int ms) {
    size_t total = 0;
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      char buf[16384];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      total += static_cast<size_t>(n);
      ms = 0;
    }
    return total;
  }
  void send(std::string_view bytes) { (void)!write(master, bytes.data(), bytes.size()); }
  // Sends each of `reports` as fast as the program takes them, reading what it writes
  // meanwhile.
  void flood(const std::vector<std::string>& reports) {
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    for (size_t i = 0; i < reports.size();) {
      if (write(master, reports[i].data(), reports[i].size()) > 0) ++i;
      pollfd p{master, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 1000) > 0 && (p.revents & POLLIN)) drain(0);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) & ~O_NONBLOCK);
  }
  // Sends `bytes` in pieces as fast as the program takes them, reading what it writes
  // meanwhile.
  void floodBytes(std::string_view bytes) {
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    constexpr size_t kPiece = 4096;
    while (!bytes.empty()) {
      const ssize_t n = write(master, bytes.data(), std::min(kPiece, bytes.size()));
      if (n > 0) bytes.remove_prefix(static_cast<size_t>(n));
      pollfd p{master, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 1000) > 0 && (p.revents & POLLIN)) drain(0);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) & ~O_NONBLOCK);
  }
  // Lets a start-up settle, answering the device-attributes query as a plain xterm does.
  void settle() {
    drain(2000);
    send("\x1b[?62;22c");
    while (drain(300) > 0) {
    }
  }
};

// A program on a pseudo-terminal of its own, reading all it writes.
struct PtyProcess {
  PtyPair pty;
  pid_t pid = -1;
  // With `raw`, the terminal is put in raw mode first, as a program that does not do it
  // itself needs.
  PtyProcess(std::vector<std::string> args, std::vector<std::string> env, bool raw) {
    if (raw) {
      termios t{};
      tcgetattr(pty.slave, &t);
      cfmakeraw(&t);
      tcsetattr(pty.slave, TCSANOW, &t);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(pty.slave, TIOCSCTTY, 0);
      dup2(pty.slave, 0);
      dup2(pty.slave, 1);
      dup2(pty.slave, 2);
      close(pty.master);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pty.slave);
    pty.slave = -1;
  }
  ~PtyProcess() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The most memory the program has had resident, in bytes (VmHWM).
  double peakResident() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
  }
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream in(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // The read and write system calls the program has made so far (poll is not counted);
  // zeros where the system keeps no such account.
  struct Calls {
    uint64_t reads = 0, writes = 0;
  };
  Calls calls() const {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    Calls c;
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value) {
      if (name == "syscr:") c.reads = value;
      if (name == "syscw:") c.writes = value;
    }
    return c;
  }
};

PtyProcess startMme(const std::string& mme, bool trueColour) {
  std::vector<std::string> env{"TERM=xterm-256color"};
  if (trueColour) env.emplace_back("COLORTERM=truecolor");
  return PtyProcess({mme}, env, false);
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void idleAndLatencyFigures(const std::string& mme) {
  PtyProcess colour = startMme(mme, true);
  PtyProcess ansi = startMme(mme, false);
  PtyProcess echo({"/bin/cat"}, {}, true);
  colour.pty.settle();
  ansi.pty.settle();
  const double before = colour.cpuSeconds();
  sleep(10);
  const double idle = colour.cpuSeconds() - before;
  colour.pty.drain(0);
  ansi.pty.drain(0);

  // One hover report to each in turn, timed to its answer read back.
  constexpr int kEvents = 2000;
  std::vector<double> times[3];
  PtyPair* const ptys[3] = {&echo.pty, &colour.pty, &ansi.pty};
  const PtyProcess* const processes[3] = {&echo, &colour, &ansi};
  PtyProcess::Calls callsBefore[3];
  for (int k = 0; k < 3; ++k) callsBefore[k] = processes[k]->calls();
  for (int i = 0; i < kEvents; ++i)
    for (int k = 0; k < 3; ++k) {
      const int which = (i + k) % 3;  // each goes first, second and third in turn
      const auto start = Clock::now();
      ptys[which]->send(kHoverReports[i % 2]);
      if (ptys[which]->drain(5000) == 0) continue;
      times[which].push_back(
          std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  PtyProcess::Calls calls[3];
  for (int k = 0; k < 3; ++k) {
    calls[k] = processes[k]->calls();
    calls[k].reads -= callsBefore[k].reads;
    calls[k].writes -= callsBefore[k].writes;
  }
  std::printf("\nIdle and latency: mme on a pseudo-terminal\n");
  std::printf("CPU time over 10 s of idle: %.3f s (clock tick %.3f s)\n", idle,
              1.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
  const char* kNames[3] = {"raw pty echo (cat)", "hover to highlight, truecolor",
                           "hover to highlight, 16 colours"};
  const double anchor = times[0].empty() ? 0 : median(times[0]);
  std::printf("%-32s %8s %10s %12s %8s %8s %8s\n", "interleaved, 2000 events each", "events",
              "median us", "99th pct us", "x echo", "reads", "writes");
  for (int k = 0; k < 3; ++k) {
    if (times[k].empty()) continue;
    std::vector<double> sorted = times[k];
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-32s %8zu %10.1f %12.1f %8.2f %8.2f %8.2f\n", kNames[k], sorted.size(),
                sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100],
                sorted[sorted.size() / 2] / anchor, static_cast<double>(calls[k].reads) / kEvents,
                static_cast<double>(calls[k].writes) / kEvents);
  }
  std::printf("goal: hover <= 1.1 x echo in both modes; reads and writes: system calls an event\n");
}

// The editor with its terminal host in this process, on a pseudo-terminal: the heap
// allocations of the whole hover path, from the report read to the frame written.
void allocationFigures() {
  PtyPair pty;
  std::thread editor([&pty] {
    term::TerminalHost host(pty.slave, pty.slave, term::ColourMode::TrueColour);
    pc::Machine machine(host);
    mme::Editor ed(machine);
    try {
      if (mme::startUp(ed)) mme::runMainLoop(ed);
    } catch (const pc::PowerOff&) {
    }
  });
  pty.settle();
  constexpr int kWarmUp = 50, kEvents = 1000;
  int answered = 0;
  for (int i = 0; i < kWarmUp; ++i) {
    pty.send(kHoverReports[i % 2]);
    pty.drain(5000);
  }
  const uint64_t before = allocationCount.load();
  for (int i = 0; i < kEvents; ++i) {
    pty.send(kHoverReports[i % 2]);
    answered += pty.drain(5000) > 0;
  }
  const uint64_t allocations = allocationCount.load() - before;
  // Hanging the terminal up powers the machine off.
  close(pty.master);
  pty.master = -1;
  editor.join();
  std::printf(
      "\nHeap allocations per hover event (in-process host, truecolor, %d of %d "
      "answered): %.2f (goal 0)\n",
      answered, kEvents, static_cast<double>(allocations) / kEvents);
}

// An image whose motion slots send Left and Right at every mickey, the most a flood can fire.
std::string motionImage() {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  mme::Macro* left = doc.macros.first->next->next;
  doc.globalMouseState.targets[mme::Lt_Active] = mme::Target(left);
  doc.globalMouseState.targets[mme::Rt_Active] = mme::Target(left->next);
  doc.globalMouseState.xSensitivity = 1;
  mme::layoutImage(doc);
  QuietReporter reporter;
  mme::MemorySink image;
  uint8_t tooLarge = 0xFF;
  mme::writeImage(doc, image, reporter, tooLarge);
  return {image.data.begin(), image.data.end()};
}

// CPU seconds mme spends on `flood`, from when it has settled until its output goes quiet.
double floodSeconds(const std::vector<std::string>& args, const std::vector<std::string>& flood) {
  PtyProcess mme(args, {"TERM=xterm-256color", "COLORTERM=truecolor"}, false);
  mme.pty.settle();
  const double before = mme.cpuSeconds();
  mme.pty.flood(flood);
  while (mme.pty.drain(500) > 0) {
  }
  return mme.cpuSeconds() - before;
}

// The same flood of mouse reports into the editor and into the try-out with a log: the
// middle button (which neither uses here) pressed at one side of the screen and released at
// the other, so that no report is folded into the next and every one moves the pointer
// across the screen. What the flood costs the try-out beside the editor.
void floodFigures(const std::string& mme) {
  constexpr int kReports = 20000;
  std::vector<std::string> flood;
  size_t floodBytes = 0;
  for (int i = 0; i < kReports; ++i) {
    flood.push_back(i % 2 ? "\x1b[<1;1;12m" : "\x1b[<1;80;12M");
    floodBytes += flood.back().size();
  }
  char dir[] = "/tmp/mme-bench-XXXXXX";
  if (!mkdtemp(dir)) return;
  const std::string image = std::string(dir) + "/MOTION.TMU", log = std::string(dir) + "/try.log";
  std::ofstream(image, std::ios::binary) << motionImage();
  const double editor = floodSeconds({mme}, flood);
  const double unlogged = floodSeconds({mme, "--try", image}, flood);
  const double tryOut = floodSeconds({mme, "--try", image, "--try-log", log}, flood);
  std::ifstream logFile(log, std::ios::binary | std::ios::ate);
  const auto logBytes = static_cast<long long>(logFile.tellg());
  std::remove(image.c_str());
  std::remove(log.c_str());
  rmdir(dir);
  std::printf("\nFlood: %d mouse reports (%zu bytes), the middle button across the screen\n",
              kReports, floodBytes);
  std::printf("CPU: editor %.2f s, try-out %.2f s, with its log %.2f s\n", editor, unlogged,
              tryOut);
  std::printf("try-out with its log / editor: %.2f\n", editor > 0 ? tryOut / editor : 0.0);
  std::printf("log written: %lld bytes\n", logBytes);
}

struct FloodCost {
  double cpu = 0;     // CPU seconds from the flood's first byte until the program is idle
  double settle = 0;  // seconds from the last byte written until it was idle
  double growth = 0;  // bytes of peak resident memory the flood added
};

// What `flood` costs the program `args` runs: it is idle once it has written nothing and
// used no CPU for half a second.
FloodCost floodCost(const std::vector<std::string>& args, const std::string& flood) {
  PtyProcess mme(args, {"TERM=xterm-256color", "COLORTERM=truecolor"}, false);
  mme.pty.settle();
  FloodCost f;
  const double before = mme.cpuSeconds(), residentBefore = mme.peakResident();
  mme.pty.floodBytes(flood);
  const auto sent = Clock::now();
  auto idleSince = sent;
  for (double cpu = mme.cpuSeconds(); Clock::now() - idleSince < std::chrono::milliseconds(500);) {
    const bool wrote = mme.pty.drain(50) > 0;
    const double now = mme.cpuSeconds();
    if (wrote || now != cpu) idleSince = Clock::now();
    cpu = now;
  }
  f.settle = std::chrono::duration<double>(idleSince - sent).count();
  f.cpu = mme.cpuSeconds() - before;
  f.growth = mme.peakResident() - residentBefore;
  return f;
}

// SGR mouse reports at random cells from a fixed seed: motion, and presses and releases of
// the buttons `buttons` names (SGR codes), until `bytes` are made.
std::string randomReports(size_t bytes, const std::vector<int>& buttons) {
  std::string out;
  out.reserve(bytes + 32);
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  char report[32];
  while (out.size() < bytes) {
    const uint32_t what = next(3);
    const int button = buttons[next(static_cast<uint32_t>(buttons.size()))];
    const int code = what == 0 ? 35 : button;
    const int n = std::snprintf(report, sizeof report, "\x1b[<%d;%u;%u%c", code, next(80) + 1,
                                next(25) + 1, what == 2 ? 'm' : 'M');
    out.append(report, static_cast<size_t>(n));
  }
  return out;
}

void printFloodCost(const char* who, const FloodCost& f) {
  constexpr double kMiB = 1 << 20;
  std::printf("%-34s %8.2f %10.2f %14.2f\n", who, f.cpu, f.settle, f.growth / kMiB);
}

// Mouse reports faster than any program takes them. The mouse driver keeps the presses its
// queue holds and drops the rest with the bell, so that memory stays flat and the flood is
// over soon after its last byte, in the editor and in the try-out alike. The middle button
// does nothing in either; the try-out, which no mouse report ends, takes every button too.
void clickFloodFigures(const std::string& mme) {
  constexpr size_t kBytes = 16 << 20;
  const std::string click = "\x1b[<1;40;12M\x1b[<1;40;12m";
  std::string clicks;
  clicks.reserve(kBytes + click.size());
  while (clicks.size() < kBytes) clicks += click;
  const std::string middle = randomReports(kBytes, {1});
  const std::string every = randomReports(kBytes, {0, 1, 2});
  char dir[] = "/tmp/mme-bench-XXXXXX";
  if (!mkdtemp(dir)) return;
  const std::string image = std::string(dir) + "/MOTION.TMU";
  std::ofstream(image, std::ios::binary) << motionImage();
  const std::vector<std::string> editor{mme}, tryOut{mme, "--try", image};
  const FloodCost editorClicks = floodCost(editor, clicks);
  const FloodCost tryClicks = floodCost(tryOut, clicks);
  const FloodCost editorRandom = floodCost(editor, middle);
  const FloodCost tryRandom = floodCost(tryOut, middle);
  const FloodCost tryEvery = floodCost(tryOut, every);
  std::remove(image.c_str());
  rmdir(dir);
  std::printf("\nMouse floods of %d MiB: the cost until the program is idle again\n",
              static_cast<int>(kBytes >> 20));
  std::printf("%-34s %8s %10s %14s\n", "", "CPU s", "settled s", "resident +MiB");
  printFloodCost("middle clicks, one cell: editor", editorClicks);
  printFloodCost("middle clicks, one cell: try-out", tryClicks);
  printFloodCost("random, middle button: editor", editorRandom);
  printFloodCost("random, middle button: try-out", tryRandom);
  printFloodCost("random, every button: try-out", tryEvery);
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("try-out / editor CPU: clicks %.2f, random %.2f, every button %.2f\n",
              ratio(tryClicks.cpu, editorClicks.cpu), ratio(tryRandom.cpu, editorRandom.cpu),
              ratio(tryEvery.cpu, editorRandom.cpu));
}

}  // namespace

// With an argument, only that figure: files, save, source, load, frames, allocations, idle,
// flood, clicks or images.
int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "mme_bench";
  const std::string mme = self.substr(0, self.rfind('/') + 1) + "mme";
  const std::string only = argc > 1 ? argv[1] : "";
  const auto wanted = [&](const char* figure) { return only.empty() || only == figure; };
  if (wanted("files")) fileFigures();
  if (wanted("save")) saveFigures();
  if (wanted("source")) sourceFigures();
  if (wanted("load")) largeLoadFigures();
  if (wanted("frames")) frameFigures();
  if (wanted("allocations")) allocationFigures();
  if (wanted("idle")) idleAndLatencyFigures(mme);
  if (wanted("flood")) floodFigures(mme);
  if (wanted("clicks")) clickFloodFigures(mme);
  if (wanted("images")) bench::imageSaveFigures();
  return 0;
}
