// Times a program's start from its exec to the first screenshot that shows
// what a user waits for, on the X display in DISPLAY (a bare Xvfb: no window
// manager, so top-level windows are children of the root).
//
//   startup_probe window TITLE -- PROGRAM [ARGUMENTS...]
//     until a viewable top-level window whose title contains TITLE is
//     painted (the display's root must be black, as with Xvfb -br);
//   startup_probe tiles TITLE -- PROGRAM [ARGUMENTS...]
//     until that window shows at least a 64 x 64 pixel area of map tiles in
//     the benchmark map's colours (saturated magenta, which no control uses).
//
// Prints the milliseconds from just before the exec and, after a space, the
// processor milliseconds the program had used by then (all its threads, user
// and system; not its child processes), then ends the program with SIGTERM
// (SIGKILL after five seconds). The program's own output goes to standard
// error. Exits 1 when nothing showed within 60 seconds or the program ended
// first. With STARTUP_PROBE_KEEP set to a file name, the frame that ended the
// wait is kept there as a PPM picture.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

enum class Until { Window, Tiles };

bool titleContains(Display *display, Window window, const std::string &title)
{
    XTextProperty property;
    if (!XGetWMName(display, window, &property) || !property.value)
        return false;
    const std::string name(reinterpret_cast<const char *>(property.value), property.nitems);
    XFree(property.value);
    return name.find(title) != std::string::npos;
}

bool isTileColour(unsigned long pixel)
{
    const unsigned red = (pixel >> 16) & 0xff;
    const unsigned green = (pixel >> 8) & 0xff;
    const unsigned blue = pixel & 0xff;
    return red > 180 && green < 60 && blue > 90;
}

/// Writes @p image to @p fileName as a binary PPM picture.
void keep(XImage *image, const char *fileName)
{
    FILE *file = std::fopen(fileName, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                          static_cast<unsigned char>(pixel)};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    std::fclose(file);
}

/// A window's rectangle on the root.
struct Rect
{
    int x, y, width, height;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

/**
 * Whether the picture of @p window shows what @p until waits for. Its
 * pixels where @p others lie (a splash screen, a dialog) are left out: above
 * the window they are the other window's, and below it they are too until the
 * window paints there, as nothing clears a new window.
 */
bool shows(Display *display, Window window, const XWindowAttributes &attributes, const std::vector<Rect> &others,
           Until until)
{
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const auto visible = [&](int x, int y) {
        for (const Rect &rect : others) {
            if (rect.contains(attributes.x + x, attributes.y + y))
                return false;
        }
        return true;
    };
    bool result = false;
    if (until == Until::Window) {
        // Sampled on a coarse grid. Nothing clears a new window: until the
        // program paints, it shows the black root beneath it.
        long sampled = 0;
        long painted = 0;
        for (int y = 0; y < attributes.height; y += 3) {
            for (int x = 0; x < attributes.width; x += 3) {
                if (!visible(x, y))
                    continue;
                ++sampled;
                painted += (XGetPixel(image, x, y) & 0xffffff) != 0 ? 1 : 0;
            }
        }
        result = sampled > 0 && painted * 10 >= sampled * 9;
    } else {
        long tilePixels = 0;
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x)
                tilePixels += visible(x, y) && isTileColour(XGetPixel(image, x, y)) ? 1 : 0;
        }
        result = tilePixels >= 64 * 64;
    }
    if (result && std::getenv("STARTUP_PROBE_KEEP"))
        keep(image, std::getenv("STARTUP_PROBE_KEEP"));
    XDestroyImage(image);
    return result;
}

bool anyWindowShows(Display *display, const std::string &title, Until until)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    std::vector<Rect> rects(count);
    std::vector<bool> viewable(count);
    std::vector<XWindowAttributes> attributes(count);
    for (unsigned i = 0; i < count; ++i) {
        viewable[i] = XGetWindowAttributes(display, children[i], &attributes[i]) && attributes[i].map_state == IsViewable;
        const int border = viewable[i] ? attributes[i].border_width : 0;
        rects[i] = {attributes[i].x, attributes[i].y, attributes[i].width + 2 * border, attributes[i].height + 2 * border};
    }
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (!viewable[i] || !titleContains(display, children[i], title))
            continue;
        std::vector<Rect> others;
        for (unsigned j = 0; j < count; ++j) {
            if (viewable[j] && j != i)
                others.push_back(rects[j]);
        }
        found = shows(display, children[i], attributes[i], others, until);
    }
    if (children)
        XFree(children);
    return found;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    // Windows come and go while we look at them.
    return 0;
}

/// Processor milliseconds used so far by the process @p pid, all its threads; -1 when unknown.
double processorMilliseconds(pid_t pid)
{
    FILE *file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file)
        return -1;
    char buffer[4096];
    const size_t size = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[size] = '\0';
    // The fields after the command name, which may hold spaces: state is
    // field 3, user time 14 and system time 15.
    const char *rest = std::strrchr(buffer, ')');
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return -1;
    return (user + system) * 1000.0 / sysconf(_SC_CLK_TCK);
}

void endProgram(pid_t child)
{
    kill(child, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0
        || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "tiles") != 0)) {
        std::fprintf(stderr, "usage: %s window|tiles TITLE -- PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const Until until = std::strcmp(argv[1], "tiles") == 0 ? Until::Tiles : Until::Window;
    const std::string title = argv[2];
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(&ignoreErrors);

    const Clock::time_point started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Our standard output carries the figures alone.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[4], argv + 4);
        _exit(127);
    }

    while (Clock::now() - started < std::chrono::seconds(60)) {
        if (anyWindowShows(display, title, until)) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
            std::printf("%.1f %.0f\n", elapsed.count() / 1000.0, processorMilliseconds(child));
            endProgram(child);
            XCloseDisplay(display);
            return 0;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before it showed anything\n", argv[4]);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "%s showed nothing within 60 s\n", argv[4]);
    endProgram(child);
    XCloseDisplay(display);
    return 1;
}
