// mme's figures, measured side by side in one run: the file formats at growing document
// sizes. Prints a table; the ratios are what to look at, not the absolute times.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "model/document.h"
#include "pc/scripted_host.h"
#include "shell/main_loop.h"
#include "term/frame_writer.h"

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
    std::printf("%5dx %10zu %10zu %12.1f %12.2f\n", scale, text.size(), sourceBytes,
                seconds * 1e6, seconds * 1e9 / static_cast<double>(text.size()));
  }
  std::printf("8x / 1x time: %.2f (linear growth gives about 8); 32x / 1x: %.2f (about 32)\n",
              eighth / first, last / first);
}

}  // namespace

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

void outputFigures() {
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
  const auto mode = term::ColourMode::TrueColour;
  auto diff = [&](int from, int to) {
    return term::writeFrame(&s.frames[from], s.frames[to], mode).size();
  };
  auto full = [&](int to) { return term::writeFrame(nullptr, s.frames[to], mode).size(); };
  std::printf("\nOutput: bytes written to the terminal (24-bit colour)\n");
  std::printf("%-36s %10s %14s\n", "step", "bytes", "full redraw");
  std::printf("%-36s %10zu %14zu\n", "first frame", full(0), full(0));
  std::printf("%-36s %10zu %14zu\n", "hover: highlight to the next slot", diff(1, 2), full(2));
  std::printf("%-36s %10zu %14zu\n", "open the File box", diff(3, 4), full(4));
  std::printf("%-36s %10zu %14zu\n", "close the File box", diff(4, 5), full(5));
  std::printf("%-36s %10zu %14zu\n", "one key typed in the key recorder", diff(6, 7), full(7));
}

// mme on a pseudo-terminal, answering nothing but reading all it writes.
struct Pty {
  int master = -1;
  pid_t pid = -1;
  explicit Pty(std::vector<std::string> args) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &ws);
    pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(master);
      char term[] = "TERM=xterm-256color";
      char colour[] = "COLORTERM=truecolor";
      char* envp[] = {term, colour, nullptr};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execve(argv[0], argv.data(), envp);
      _exit(127);
    }
    close(slave);
  }
  ~Pty() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
  }
  // Reads what is there, waiting up to `ms` for the first byte; the byte count.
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
  void send(const std::string& bytes) { (void)!write(master, bytes.data(), bytes.size()); }
  // Sends each of `reports` as fast as mme takes them, reading what it writes meanwhile.
  void flood(const std::vector<std::string>& reports) {
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    for (size_t i = 0; i < reports.size();) {
      if (write(master, reports[i].data(), reports[i].size()) > 0) ++i;
      pollfd p{master, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 1000) > 0 && (p.revents & POLLIN)) drain(0);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) & ~O_NONBLOCK);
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
};

// Answers the start-up queries the way a plain xterm does, then lets mme settle.
void settle(Pty& pty) {
  pty.drain(2000);
  pty.send("\x1b[?62;22c");
  while (pty.drain(300) > 0) {
  }
}

void idleAndLatencyFigures(const std::string& mme) {
  Pty pty({mme});
  settle(pty);
  const double before = pty.cpuSeconds();
  sleep(10);
  const double idle = pty.cpuSeconds() - before;
  pty.drain(0);
  std::vector<double> latencies;
  for (int i = 0; i < 1000; ++i) {
    const int col = 2 + 11 * (i % 2);  // between two macro slots: the highlight moves
    const std::string report = "\x1b[<35;" + std::to_string(col + 1) + ";17M";
    const auto start = Clock::now();
    pty.send(report);
    if (pty.drain(5000) == 0) break;
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("\nIdle and latency: mme on a pseudo-terminal\n");
  std::printf("CPU time over 10 s of idle: %.3f s (clock tick %.3f s)\n", idle,
              1.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
  if (!latencies.empty())
    std::printf("hover to highlight bytes, %zu events: median %.3f ms, 99th percentile %.3f ms\n",
                latencies.size(), latencies[latencies.size() / 2],
                latencies[latencies.size() * 99 / 100]);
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
  Pty pty(args);
  settle(pty);
  const double before = pty.cpuSeconds();
  pty.flood(flood);
  while (pty.drain(500) > 0) {
  }
  return pty.cpuSeconds() - before;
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

// With an argument, only that figure: files, source, output, idle or flood.
int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "mme_bench";
  const std::string mme = self.substr(0, self.rfind('/') + 1) + "mme";
  const std::string only = argc > 1 ? argv[1] : "";
  const auto wanted = [&](const char* figure) { return only.empty() || only == figure; };
  if (wanted("files")) fileFigures();
  if (wanted("source")) sourceFigures();
  if (wanted("output")) outputFigures();
  if (wanted("idle")) idleAndLatencyFigures(mme);
  if (wanted("flood")) floodFigures(mme);
  return 0;
}
