// vostrel-xprobe: measures a program's window from outside, through the X server, as a user
// sees it: starts the program, finds its window by its process id, reads the window's pixels
// back from the screen until they settle, sends keys as a keyboard does (XTEST), and pings the
// window as a window manager does (_NET_WM_PING), so that a window that stops answering shows.
//
// Usage: vostrel-xprobe [KEY...] -- PROGRAM [ARG...]
//   KEY  a key to press once the window has settled, as ctrl+b or F3; each in turn, the next
//        once the window has settled again.
// Prints one line: the ms from the start to the first painted window, then for each key the ms
// from the key to the last change of the window's pixels and the longest ping in ms, then the
// program's peak resident set in kB (from wait4, once it has been ended with SIGTERM).
//
// The window has settled when its pixels have not changed for 300 ms and the process has used
// less than a tenth of a processor meanwhile: a command still working on a thread of its own
// behind a busy sign keeps it from settling. A change no more than 3 pixels wide (a blinking
// text cursor) does not count.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Processor time the process has used, in ms (every thread, from /proc).
double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t paren = text.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream fields(text.substr(paren + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
    if (i == 15) break;
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class TProbe {
 public:
  explicit TProbe(Display* display) : D(display), Root(DefaultRootWindow(display)) {
    ClientList = XInternAtom(D, "_NET_CLIENT_LIST", False);
    WmPid = XInternAtom(D, "_NET_WM_PID", False);
    Protocols = XInternAtom(D, "WM_PROTOCOLS", False);
    Ping = XInternAtom(D, "_NET_WM_PING", False);
    // Pongs come back to the root window, for those who select its structure's changes.
    XSelectInput(D, Root, StructureNotifyMask);
  }
  ~TProbe() { DropImage(); }

  // The process's viewable top-level window, or 0.
  Window FindWindow(pid_t pid) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(D, Root, ClientList, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      const auto* windows = reinterpret_cast<const unsigned long*>(data);
      // A dialog of the program's own stands beside its main window: take the largest.
      long largest = 0;
      for (unsigned long i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (PidOf(windows[i]) != pid || !XGetWindowAttributes(D, windows[i], &attributes) ||
            attributes.map_state != IsViewable)
          continue;
        const long area = static_cast<long>(attributes.width) * attributes.height;
        if (area > largest) largest = area, found = windows[i];
      }
      XFree(data);
    }
    return found;
  }

  // Waits until the window's pixels settle; the ms of their last change, counted from start
  // (without needChange, the ms of the first look when nothing changed). Pings the window
  // meanwhile; LongestPing is the longest answer.
  double AwaitSettled(Window window, pid_t pid, TClock::time_point start, bool needChange) {
    LongestPing = 0;
    double lastChange = 0;
    bool changed = false;
    Grab(window);
    if (!needChange) lastChange = MsSince(start);
    std::vector<uint32_t> before = Pixels;
    double quietSince = MsSince(start);
    double cpuAtQuiet = CpuMs(pid);
    while (MsSince(start) < 180000) {
      PingWindow(window);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (!Grab(window)) {
        if (!Viewable(window)) break;
        continue;
      }
      const double now = MsSince(start);
      if (WideChange(before)) {
        changed = true;
        lastChange = now;
        quietSince = now;
        cpuAtQuiet = CpuMs(pid);
      }
      before.swap(Pixels);
      if (now - quietSince >= 300 && (changed || !needChange)) {
        if (CpuMs(pid) - cpuAtQuiet < 0.1 * (now - quietSince)) break;
        quietSince = now;
        cpuAtQuiet = CpuMs(pid);
      }
    }
    if (PingOut) LongestPing = std::max(LongestPing, MsSince(PingSentAt));
    return lastChange;
  }

  void PressKey(Window window, const std::string& key) {
    XRaiseWindow(D, window);
    XSetInputFocus(D, window, RevertToParent, CurrentTime);
    std::vector<KeyCode> codes;
    std::stringstream parts(key);
    for (std::string part; std::getline(parts, part, '+');) {
      std::string name = part == "ctrl"    ? "Control_L"
                         : part == "shift" ? "Shift_L"
                         : part == "alt"   ? "Alt_L"
                                           : part;
      codes.push_back(XKeysymToKeycode(D, XStringToKeysym(name.c_str())));
    }
    for (KeyCode code : codes) XTestFakeKeyEvent(D, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      XTestFakeKeyEvent(D, *it, False, CurrentTime);
    XFlush(D);
  }

  double LongestPing = 0;

 private:
  pid_t PidOf(Window window) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(D, window, WmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      if (count == 1) pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
      XFree(data);
    }
    return pid;
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(D, window, &attributes) && attributes.map_state == IsViewable;
  }

  // Reads what the screen shows of the window into Pixels, from the root window through
  // shared memory: a window that reaches past the screen's edge cannot be read itself.
  bool Grab(Window window) {
    XWindowAttributes attributes, screen;
    int x = 0, y = 0;
    Window child;
    if (!XGetWindowAttributes(D, window, &attributes) || attributes.map_state != IsViewable ||
        !XGetWindowAttributes(D, Root, &screen) ||
        !XTranslateCoordinates(D, window, Root, 0, 0, &x, &y, &child))
      return false;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int width = std::min(x + attributes.width, screen.width) - left;
    const int height = std::min(y + attributes.height, screen.height) - top;
    if (width <= 0 || height <= 0) return false;
    if (!Image || Image->width != width || Image->height != height) {
      DropImage();
      Image =
          XShmCreateImage(D, screen.visual, static_cast<unsigned>(screen.depth), ZPixmap, nullptr,
                          &Shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
      Shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(Image->bytes_per_line) * Image->height,
                         IPC_CREAT | 0600);
      Shm.shmaddr = Image->data = static_cast<char*>(shmat(Shm.shmid, nullptr, 0));
      Shm.readOnly = False;
      XShmAttach(D, &Shm);
      shmctl(Shm.shmid, IPC_RMID, nullptr);
    }
    if (!XShmGetImage(D, Root, Image, left, top, AllPlanes)) return false;
    const size_t words = static_cast<size_t>(Image->bytes_per_line) / 4 * Image->height;
    Pixels.resize(words);
    std::memcpy(Pixels.data(), Image->data, words * 4);
    return true;
  }

  void DropImage() {
    if (!Image) return;
    XShmDetach(D, &Shm);
    XDestroyImage(Image);
    shmdt(Shm.shmaddr);
    Image = nullptr;
  }

  // Whether Pixels differ from before by more than a text cursor's blink.
  bool WideChange(const std::vector<uint32_t>& before) const {
    if (before.size() != Pixels.size()) return true;
    const size_t stride = static_cast<size_t>(Image->bytes_per_line) / 4;
    size_t left = stride, right = 0;
    for (size_t row = 0; row < static_cast<size_t>(Image->height); ++row) {
      const uint32_t* a = before.data() + row * stride;
      const uint32_t* b = Pixels.data() + row * stride;
      if (std::memcmp(a, b, stride * 4) == 0) continue;
      for (size_t x = 0; x < stride; ++x)
        if (a[x] != b[x]) left = std::min(left, x), right = std::max(right, x);
      if (right >= left + 3) return true;
    }
    return false;
  }

  // Sends a ping when none is out, and takes in the answers.
  void PingWindow(Window window) {
    while (XPending(D)) {
      XEvent event;
      XNextEvent(D, &event);
      if (event.type == ClientMessage && event.xclient.message_type == Protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == Ping &&
          event.xclient.data.l[1] == PingSerial) {
        LongestPing = std::max(LongestPing, MsSince(PingSentAt));
        PingOut = false;
      }
    }
    if (PingOut) return;
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = window;
    ping.xclient.message_type = Protocols;
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = static_cast<long>(Ping);
    ping.xclient.data.l[1] = ++PingSerial;
    ping.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(D, window, False, NoEventMask, &ping);
    XFlush(D);
    PingSentAt = TClock::now();
    PingOut = true;
  }

  Display* D;
  Window Root;
  Atom ClientList, WmPid, Protocols, Ping;
  XImage* Image = nullptr;
  XShmSegmentInfo Shm{};
  std::vector<uint32_t> Pixels;
  long PingSerial = 0;
  TClock::time_point PingSentAt;
  bool PingOut = false;
};

// Errors of reading the window (BadMatch while it moves) are expected; the call reports them.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  int split = 1;
  while (split < argc && std::strcmp(argv[split], "--") != 0) ++split;
  if (split + 1 >= argc) {
    std::fprintf(stderr, "Usage: vostrel-xprobe [KEY...] -- PROGRAM [ARG...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "vostrel-xprobe: no X display\n");
    return 2;
  }
  std::unique_ptr<Display, int (*)(Display*)> closer(display, XCloseDisplay);
  XSetErrorHandler(IgnoreError);
  TProbe probe(display);
  const TClock::time_point start = TClock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(argv[split + 1], argv + split + 1);
    _exit(127);
  }
  Window window = 0;
  while (!window && MsSince(start) < 60000) {
    window = probe.FindWindow(pid);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int status = 0;
  if (!window) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    std::fprintf(stderr, "vostrel-xprobe: %s showed no window\n", argv[split + 1]);
    return 1;
  }
  std::printf("%.1f", probe.AwaitSettled(window, pid, start, false));
  for (int i = 1; i < split; ++i) {
    const TClock::time_point pressed = TClock::now();
    probe.PressKey(window, argv[i]);
    const double ms = probe.AwaitSettled(window, pid, pressed, true);
    if (ms <= 0) {
      std::fprintf(stderr, "\nvostrel-xprobe: nothing changed after %s\n", argv[i]);
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      return 1;
    }
    std::printf(" %.1f %.1f", ms, probe.LongestPing);
  }
  kill(pid, SIGTERM);
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::printf(" %ld\n", usage.ru_maxrss);
  return 0;
}
